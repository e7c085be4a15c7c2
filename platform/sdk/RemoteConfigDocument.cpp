/*
 * Works from the whole to the parts: JsonBytes gets the byte and depth caps, Parse then checks the
 * top-level type and the key count, and after that each entry passes IsValidKey and TextOf on its
 * own. A failure in the first stages ends Parse with no document, while a failed entry costs only
 * itself.
 */
#include "platform/sdk/RemoteConfigDocument.h"

#include "platform/store/JsonBytes.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

namespace sdk {
namespace {

void SetError(std::string* error, std::string text) {
    if (error != nullptr) *error = std::move(text);
}

bool IsKeyStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsKeyChar(char c) { return IsKeyStart(c) || (c >= '0' && c <= '9'); }

// The entry's text, or why it is left out.
std::optional<std::string> TextOf(const nlohmann::json& value, std::string& why) {
    if (value.is_null()) {
        why = "null value";
        return std::nullopt;
    }
    // Compact form, so [1, 2] becomes "[1,2]". The replace handler substitutes invalid UTF-8,
    // where the default one would make dump throw.
    std::string text = value.is_string() ? value.get<std::string>()
                                         : value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // Measured after conversion, so brackets, quotes and commas of an array or object count too.
    if (text.size() > RemoteConfigDocument::MaxValueBytes) {
        why = fmt::format("value larger than {} bytes", RemoteConfigDocument::MaxValueBytes);
        return std::nullopt;
    }
    return text;
}

}  // namespace

bool RemoteConfigDocument::IsValidKey(std::string_view key) {
    if (key.empty() || key.size() > MaxKeyBytes || !IsKeyStart(key.front())) return false;
    for (const char c : key)
        if (!IsKeyChar(c)) return false;
    return true;
}

std::optional<RemoteConfigDocument> RemoteConfigDocument::Parse(std::string_view bytes, std::string* error) {
    std::string why;
    const nlohmann::json root = engine::JsonBytes::Parse(bytes, MaxBytes, &why, MaxDepth);
    if (root.is_discarded()) {
        SetError(error, "remote configuration: " + why);
        return std::nullopt;
    }
    if (!root.is_object()) {
        SetError(error, "remote configuration is not a JSON object");
        return std::nullopt;
    }
    if (root.size() > MaxKeys) {
        SetError(error, fmt::format("remote configuration has more than {} keys", MaxKeys));
        return std::nullopt;
    }
    RemoteConfigDocument document;
    for (const auto& [key, value] : root.items()) {
        // Stands unless TextOf runs and overwrites it: {"a b": 1} is listed as "a b: key is not a
        // name", {"a": null} as "a: null value". The listed key is cut to 64 bytes because a
        // refused key may be very long.
        std::string why = "key is not a name";
        const std::optional<std::string> text = IsValidKey(key) ? TextOf(value, why) : std::nullopt;
        if (text) document.values.emplace(key, *text);
        else document.skipped.push_back(fmt::format("{}: {}", key.substr(0, 64), why));
    }
    return document;
}

}  // namespace sdk
