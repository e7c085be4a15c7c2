#pragma once
// The device's keychain: a few secrets that outlive the game's own data. It
// is one file of mode 0600 in the state folder (Paths::statePath), so
// resetting the data folder keeps it, written whole through a temporary.
// A file that does not read is logged and read as empty.
#include <cstddef>
#include <optional>
#include <string>

namespace sdk {

class Keychain {
public:
    static constexpr std::size_t MaxFileBytes = 64u << 10;
    static constexpr std::size_t MaxKeyBytes = 128;
    static constexpr std::size_t MaxValueBytes = 4096;
    static constexpr const char* FileName = "keychain";

    // Empty without a state folder; then nothing is read or written.
    static std::string Path();
    static std::optional<std::string> Get(const std::string& key);
    // False (logged) for a key or value past its cap, or when the file cannot be written.
    static bool Set(const std::string& key, const std::string& value);
    static bool Delete(const std::string& key);
};

}  // namespace sdk
