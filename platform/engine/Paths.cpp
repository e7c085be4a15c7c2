#include "platform/engine/Paths.h"

#include <filesystem>
#include <system_error>

namespace engine {
namespace {

struct PathState {
    std::string persistent;
    std::string resources = "resources";
};

PathState& State() {
    static PathState state;
    return state;
}

}  // namespace

const std::string& Paths::persistentDataPath() {
    PathState& s = State();
    // Until the app sets one, keep files out of the working tree.
    if (s.persistent.empty()) s.persistent = temporaryPath() + "/data";
    return s.persistent;
}

void Paths::SetPersistentDataPath(std::string path) { State().persistent = std::move(path); }

const std::string& Paths::resourcesPath() { return State().resources; }

void Paths::SetResourcesPath(std::string path) { State().resources = std::move(path); }

std::string Paths::temporaryPath() {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    return ((error ? std::filesystem::path("/tmp") : base) / "velora").string();
}

void Paths::Reset() { State() = PathState{}; }

}  // namespace engine
