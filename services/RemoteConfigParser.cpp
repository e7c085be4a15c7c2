#include "services/RemoteConfigParser.h"

#include <nlohmann/json.hpp>

namespace {
void SetError(std::string* error, std::string text) {
    if (error != nullptr) *error = std::move(text);
}
}  // namespace

std::optional<RemoteConfigParser::Values> RemoteConfigParser::Parse(std::string_view bytes, std::string* error) {
    if (bytes.size() > MaxBytes) {
        SetError(error, "remote configuration larger than " + std::to_string(MaxBytes) + " bytes");
        return std::nullopt;
    }
    const nlohmann::json root = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        SetError(error, "remote configuration is not a JSON object");
        return std::nullopt;
    }
    if (root.size() > MaxKeys) {
        SetError(error, "remote configuration has more than " + std::to_string(MaxKeys) + " keys");
        return std::nullopt;
    }
    Values values;
    for (const auto& [key, value] : root.items()) {
        values[key] = value.is_string() ? value.get<std::string>() : value.dump();
    }
    return values;
}
