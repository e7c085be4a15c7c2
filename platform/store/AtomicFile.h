#pragma once
// Whole-file writes that never leave a half-written file behind: the bytes go
// to a temporary "<path>.<pid>-<n>.tmp", are flushed to disk, and only then
// replace the old file.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class AtomicFile {
public:
    // On failure the previous content of `path` is untouched and `error` says why.
    static bool Write(const std::string& path, std::string_view bytes, std::string* error = nullptr);
    // Refuses files larger than maxBytes instead of reading them.
    // A fresh temporary name beside path.
    static std::string TemporaryName(const std::string& path);
    // Whether fileName is a temporary of baseName (both bare names), as a
    // write cut short by a kill leaves it.
    static bool IsTemporaryOf(std::string_view fileName, std::string_view baseName);
    static std::optional<std::string> Read(const std::string& path, std::size_t maxBytes,
                                           std::string* error = nullptr);
};

}  // namespace engine
