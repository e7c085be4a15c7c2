#pragma once
// Files and folders for the game's data folder. Nothing here throws: failures
// answer false, nullopt or empty.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class FileSystem {
public:
    static bool Exists(const std::string& path);
    static bool IsDirectory(const std::string& path);
    // True when the folder exists afterwards (also when it already did).
    // Folders it makes are the player's alone (0700), whatever the umask:
    // the data folder holds ids and keys. One that already exists is left as it is.
    static bool CreateDirectories(const std::string& path, std::string* error = nullptr);
    // Size of a regular file; nullopt for folders and missing files.
    static std::optional<std::uint64_t> Size(const std::string& path);
    // The whole file, or nullopt when it is missing, unreadable or larger than maxBytes.
    static std::optional<std::string> ReadAll(const std::string& path, std::size_t maxBytes,
                                              std::string* error = nullptr);
    // As ReadAll, but only a regular file under that very name: a link (even
    // to a file of the data folder), a folder or a pipe is refused.
    static std::optional<std::string> ReadPlainFile(const std::string& path, std::size_t maxBytes,
                                                    std::string* error = nullptr);
    // Whether the name itself is a symbolic link (dangling or not).
    static bool IsLink(const std::string& path);
    // Replaces `to` if it exists.
    static bool Rename(const std::string& from, const std::string& to);
    // base when nothing holds that name, else the first of "base.1",
    // "base.2", ... that is free: a file set aside never replaces another.
    static std::string FreeName(const std::string& base);
    // Entry names (not paths) of a folder, sorted; empty when it is not a folder.
    static std::vector<std::string> List(const std::string& dir);
    // Deletes a file or folder tree only when it lies strictly inside root
    // (the folder holding it resolved, links and ".." included); a relative
    // path is taken relative to root. A link is removed itself, never what it
    // points at. True when something was deleted.
    static bool DeleteInside(const std::string& root, const std::string& path);
    // The name itself when it is a safe single file name (letters, digits, "_",
    // "-", "." and no ".."), otherwise empty.
    static std::string SanitizeFileName(std::string_view name);

    static constexpr std::size_t maxFileNameLength = 255;
    // The modes of what the game makes in its data folder, which holds ids
    // and keys: the player's alone. The umask can only narrow them.
    static constexpr mode_t FileMode = 0600;
    static constexpr mode_t FolderMode = 0700;
};

}  // namespace engine
