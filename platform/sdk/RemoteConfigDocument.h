#pragma once
// Reads a remote-configuration document from outside bytes: one JSON object
// of key to value. Texts are kept as they are; numbers and booleans become
// their JSON text, arrays and objects their compact JSON. The whole
// document, the number of keys and the nesting depth are capped (a document
// past a cap is refused); an entry with a bad key, a null value or a value
// past its cap is left out and named in `skipped`.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sdk {

struct RemoteConfigDocument {
    std::map<std::string, std::string> values;
    std::vector<std::string> skipped;

    // Nothing (with the reason in error) for a document past a cap, bad
    // JSON or a top level that is not an object.
    static std::optional<RemoteConfigDocument> Parse(std::string_view bytes, std::string* error = nullptr);
    // Letters, digits and "_", not starting with a digit, at most MaxKeyBytes.
    static bool IsValidKey(std::string_view key);

    static constexpr std::size_t MaxBytes = 1024 * 1024;
    static constexpr std::size_t MaxKeys = 1024;
    static constexpr std::size_t MaxKeyBytes = 256;
    static constexpr std::size_t MaxValueBytes = 256 * 1024;
    static constexpr std::size_t MaxDepth = 32;
};

}  // namespace sdk
