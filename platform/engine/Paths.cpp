/*
 * Answers where content is read and files are kept, from one process-wide state of four strings in
 * which empty means unset. An unset data or resources folder is worked out on first read and
 * stored, so it stays until set again or reset. The cache and state paths are worked out at each
 * call instead, so they follow a data folder set later. No folder is created here.
 */
#include "platform/engine/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace engine {
namespace {

namespace fs = std::filesystem;

struct PathState {
    std::string persistent;
    std::string resources;
    std::string cache;
    std::string state;
};

PathState& State() {
    static PathState state;
    return state;
}

// With an error code the check doesn't throw: a missing or unreadable path counts as no folder.
bool IsFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

}  // namespace

const std::string& Paths::persistentDataPath() {
    PathState& s = State();
    // Until the app sets one, keep files out of the working tree.
    if (s.persistent.empty()) s.persistent = temporaryPath() + "/data";
    return s.persistent;
}

void Paths::SetPersistentDataPath(std::string path) { State().persistent = std::move(path); }

// The defaults follow the data folder, which tests set after a first read.
std::string Paths::cachePath() {
    const PathState& s = State();
    return s.cache.empty() ? persistentDataPath() : s.cache;
}

void Paths::SetCachePath(std::string path) { State().cache = std::move(path); }

std::string Paths::statePath() {
    const PathState& s = State();
    if (!s.state.empty()) return s.state;
    // With data in /a/data/ the slash goes first, giving /a/data.state; left on, it would give
    // /a/data/.state, inside the folder it has to outlive.
    std::string data = persistentDataPath();
    while (data.size() > 1 && data.back() == '/') data.pop_back();
    return data + ".state";
}

void Paths::SetStatePath(std::string path) { State().state = std::move(path); }

const std::string& Paths::resourcesPath() {
    PathState& s = State();
    if (s.resources.empty()) s.resources = FindResources(programFolder());
    return s.resources;
}

void Paths::SetResourcesPath(std::string path) { State().resources = std::move(path); }

std::string Paths::FindResources(const std::string& programFolder) {
    const char* variable = std::getenv(ResourcesVariable);
    // A variable set to nothing counts as unset; other values are taken without checking that the
    // folder exists.
    if (variable && *variable) return variable;
    const fs::path beside = fs::path(programFolder) / "resources";
    const fs::path installed = fs::path(programFolder) / ".." / "share" / "velora" / "resources";
    if (IsFolder(beside)) return beside.string();
    // From /opt/bin the joined path /opt/bin/../share/velora/resources comes out as
    // /opt/share/velora/resources.
    if (IsFolder(installed)) return installed.lexically_normal().string();
    return beside.string();
}

std::string Paths::programFolder() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    // Without /proc the temporary folder still keeps the working folder out.
    return error ? temporaryPath() : program.parent_path().string();
}

std::string Paths::temporaryPath() {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    return ((error ? std::filesystem::path("/tmp") : base) / "velora").string();
}

void Paths::Reset() { State() = PathState{}; }

}  // namespace engine
