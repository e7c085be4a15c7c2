#pragma once
// Whole-file writes that never leave a half-written file behind: the bytes go
// to "<path>.tmp", are flushed to disk, and only then replace the old file.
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
    static std::optional<std::string> Read(const std::string& path, std::size_t maxBytes,
                                           std::string* error = nullptr);
};

}  // namespace engine
