#pragma once
// Whole-file writes that never leave a half-written file behind: the bytes go
// to a temporary "<path>.<pid>-<n>.tmp", are flushed to disk, and only then
// replace the old file. The temporary is always made new (never opened
// through a link or a file already there), so nothing outside the folder is
// ever written through it. Every file it writes is the player's alone.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AtomicFile {
public:
    // On failure the previous content of `path` is untouched and `error` says why.
    static bool Write(const std::string& path, std::string_view bytes, std::string* error = nullptr);
    struct Replacement {
        std::string path;
        std::string_view bytes;
    };
    // Each file replaced as Write does, the disk waited for together: every
    // temporary is on its way before the first flush, and each folder is
    // flushed once after all the renames. One error per file, empty where
    // the file landed.
    static std::vector<std::string> WriteAll(std::span<const Replacement> files);
    // The same replace without waiting for the disk, for files that can be
    // made again: after a power cut the old file, the new one or none.
    static bool WriteCache(const std::string& path, std::string_view bytes, std::string* error = nullptr);
    // A fresh temporary name beside path.
    static std::string TemporaryName(const std::string& path);
    // Whether fileName is a temporary of baseName (both bare names), as a
    // write cut short by a kill leaves it.
    static bool IsTemporaryOf(std::string_view fileName, std::string_view baseName);
    // Whether fileName has the form of a temporary of any file.
    static bool IsTemporary(std::string_view fileName);
    // Refuses files larger than maxBytes instead of reading them.
    static std::optional<std::string> Read(const std::string& path, std::size_t maxBytes,
                                           std::string* error = nullptr);
};

}  // namespace engine
