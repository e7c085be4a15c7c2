#include "platform/desktop/GlDriverPreload.h"

#include <dlfcn.h>
#include <link.h>

#include <filesystem>
#include <mutex>
#include <thread>

namespace engine {
namespace {

constexpr const char* dispatchLibrary = "libGL.so.1";
constexpr const char* vendorLibrary = "libGLX_mesa.so.0";

struct PreloadState {
    std::once_flag started;
    std::thread loader;
    std::mutex joining;
    // A run that never opened its window still waits for the loading at exit.
    ~PreloadState() {
        if (loader.joinable()) loader.join();
    }
};

PreloadState& State() {
    static PreloadState state;
    return state;
}

// Where the vendor library was found: the driver folder lies beside it.
std::string FolderOf(void* handle) {
    link_map* map = nullptr;
    if (handle == nullptr || dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr)
        return "";
    return std::filesystem::path(map->l_name).parent_path().string();
}

// The handles are kept: closing them would unload what the window needs next.
// A file that is missing is simply not preloaded; the window opens as before.
void Load() {
    dlopen(dispatchLibrary, RTLD_NOW | RTLD_LOCAL);
    void* vendor = dlopen(vendorLibrary, RTLD_NOW | RTLD_LOCAL);
    const std::vector<std::string> files = GlDriverPreload::Libraries(FolderOf(vendor));
    // The driver is opened as the vendor library opens it, global and bound now.
    for (std::size_t i = 2; i < files.size(); ++i) dlopen(files[i].c_str(), RTLD_NOW | RTLD_GLOBAL);
}

}  // namespace

std::vector<std::string> GlDriverPreload::Libraries(const std::string& vendorFolder) {
    std::vector<std::string> files{dispatchLibrary, vendorLibrary};
    if (!vendorFolder.empty()) files.push_back((std::filesystem::path(vendorFolder) / "dri" / "swrast_dri.so").string());
    return files;
}

void GlDriverPreload::Start() {
    PreloadState& state = State();
    std::call_once(state.started, [&state] { state.loader = std::thread(Load); });
}

void GlDriverPreload::Wait() {
    PreloadState& state = State();
    const std::lock_guard<std::mutex> lock(state.joining);
    if (state.loader.joinable()) state.loader.join();
}

}  // namespace engine
