#pragma once
// The JSON loads of FileExtend, apart so that only their users pay for the
// JSON library. T converts with nlohmann's to_json / from_json.
#include "content/FileExtend.h"

#include "platform/engine/LogLine.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/JsonBytes.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <optional>
#include <string_view>
#include <stdexcept>
#include <string>
#include <vector>

template <class T>
engine::Routine FileExtend::DODownloadJson(JsonCallback<T> callback, std::string url) {
    AnswerOnce<T, FileStatus> answer(std::move(callback));
    std::string text;
    FileStatus status = FileStatus::Fail;
    co_await DODownloadText(
        [&](std::string body, FileStatus result) {
            text = std::move(body);
            status = result;
        },
        url);
    if (status != FileStatus::Success || text.empty()) {
        answer(T{}, FileStatus::Fail);
        co_return;
    }
    std::string error;
    std::optional<T> value = ReadJson<T>(text, &error);
    if (!value) {
        engine::log_line::Error(LogTag, "DODownloadJson: " + error);
        answer(T{}, FileStatus::Exception);
        co_return;
    }
    answer(std::move(*value), FileStatus::Success);
}

namespace FileExtendJson {

// A fraction or exponent too large for an int has no defined conversion to
// one, and no record the game downloads holds such a number: the first one
// found, or "" when there is none.
inline std::string OutOfRangeNumber(const nlohmann::json& root) {
    constexpr double limit = 2147483647.0;
    std::vector<const nlohmann::json*> pending{&root};
    while (!pending.empty()) {
        const nlohmann::json& value = *pending.back();
        pending.pop_back();
        if (value.is_number_float()) {
            const double number = value.get<double>();
            if (!(number >= -limit - 1.0 && number <= limit)) return value.dump();
        } else if (value.is_structured()) {
            for (const nlohmann::json& child : value) pending.push_back(&child);
        }
    }
    return {};
}

}  // namespace FileExtendJson

template <class T>
std::optional<T> FileExtend::ReadJson(std::string_view text, std::string* error) {
    const auto fail = [error](std::string why) {
        if (error != nullptr) *error = std::move(why);
        return std::nullopt;
    };
    if (text.size() > MaxJsonBytes) return fail("JSON larger than " + std::to_string(MaxJsonBytes) + " bytes");
    std::string why;
    const nlohmann::json root = engine::JsonBytes::Parse(text, MaxJsonBytes, &why);
    if (root.is_discarded()) return fail(why);
    if (const std::string number = FileExtendJson::OutOfRangeNumber(root); !number.empty())
        return fail("number out of range: " + number);
    try {
        return root.get<T>();
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}

template <class T>
void FileExtend::SaveItemJson(const T& data, const std::string& path) {
    const nlohmann::json json = data;
    std::string error;
    if (!engine::AtomicFile::Write(path, json.dump(4), &error)) throw std::runtime_error(error);
    engine::log_line::Info("", "File created: " + path);
}
