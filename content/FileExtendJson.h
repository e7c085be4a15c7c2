#pragma once
// The JSON loads of FileExtend, apart so that only their users pay for the
// JSON library. T converts with nlohmann's to_json / from_json.
#include "content/FileExtend.h"

#include "platform/store/AtomicFile.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <stdexcept>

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
    try {
        T value = nlohmann::json::parse(text).get<T>();
        answer(std::move(value), FileStatus::Success);
    } catch (const std::exception& e) {
        engine::Log::Error(LogTag, std::string("DODownloadJson: ") + e.what());
        answer(T{}, FileStatus::Exception);
    }
}

template <class T>
void FileExtend::SaveItemJson(const T& data, const std::string& path) {
    const nlohmann::json json = data;
    std::string error;
    if (!engine::AtomicFile::Write(path, json.dump(4), &error)) throw std::runtime_error(error);
    engine::Log::Info("", "File created: " + path);
}
