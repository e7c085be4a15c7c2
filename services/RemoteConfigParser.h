#pragma once
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// Reads remote-configuration values from outside bytes: one JSON object of
// key to value. Texts are kept as they are; numbers and booleans become
// their JSON text, anything else its JSON form.
class RemoteConfigParser {
public:
    using Values = std::map<std::string, std::string>;

    // Nothing (with the reason in error) for oversized input, bad JSON or a
    // top level that is not an object.
    static std::optional<Values> Parse(std::string_view bytes, std::string* error = nullptr);

    static constexpr std::size_t MaxBytes = 1024 * 1024;
    static constexpr std::size_t MaxKeys = 4096;
};
