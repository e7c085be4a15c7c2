/*
 * Hands documents to the services' parser and turns single values into numbers, refusing a text
 * that is not used up to its last character.
 */
#include "services/RemoteConfigParser.h"

#include <charconv>
#include <cmath>
#include <limits>

std::optional<RemoteConfigParser::Values> RemoteConfigParser::Parse(std::string_view bytes, std::string* error) {
    auto document = sdk::RemoteConfigDocument::Parse(bytes, error);
    if (!document) return std::nullopt;
    return std::move(document->values);
}

std::optional<std::int32_t> RemoteConfigParser::ParseWhole(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // Reading into 64 bits first lets this test see the true value: 4294967301 arrives whole and
    // is refused, where a bare cast would give 5.
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::optional<float> RemoteConfigParser::ParseFraction(std::string_view text) {
    int digits = 0;
    int points = 0;
    // from_chars alone would also take "-1", "1e5" or "inf"; this scan refuses them, while ".5"
    // and "5." pass.
    for (const char c : text) {
        if (c == '.') ++points;
        else if (c >= '0' && c <= '9') ++digits;
        else return std::nullopt;
    }
    if (digits == 0 || points > 1) return std::nullopt;
    float value = 0.0f;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}
