/*
 * Maps a resource name to an existing file under the resources folder: a name that could lead out
 * of it is refused, the exact name is tried next, then the name with the extensions of its kind in
 * list order, and the first regular file found wins.
 */
#include "content/ResourceFinder.h"

#include "platform/engine/Paths.h"

#include <array>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 4> kTextExtensions = {".bytes", ".txt", ".json", ".csv"};
constexpr std::array<std::string_view, 4> kAudioExtensions = {".mp3", ".ogg", ".wav", ".flac"};

// Names come from stage lists and saves: keep them inside the resources folder.
bool StaysInside(const fs::path& relative) {
    if (relative.empty() || relative.is_absolute() || relative.has_root_name()) return false;
    for (const fs::path& part : relative) {
        if (part == "..") return false;
    }
    return true;
}

bool IsRegularFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

}  // namespace

std::string ResourceFinder::Find(std::string_view name, ResourceKind kind) {
    const fs::path relative(name);
    if (!StaysInside(relative)) return {};
    const fs::path exact = fs::path(engine::Paths::resourcesPath()) / relative;
    if (IsRegularFile(exact)) return exact.string();
    const auto& extensions = kind == ResourceKind::Audio ? kAudioExtensions : kTextExtensions;
    for (const std::string_view extension : extensions) {
        fs::path candidate = exact;
        // Appends to the whole name where replace_extension would cut at the last dot: "a.b" is
        // tried as "a.b.mp3", not "a.mp3".
        candidate += std::string(extension);
        if (IsRegularFile(candidate)) return candidate.string();
    }
    return {};
}
