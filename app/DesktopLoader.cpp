/*
 * Loads the desktop module with dlopen and asks its entry function for the module's table, keeping
 * the first outcome for the whole process.
 */
#include "app/DesktopLoader.h"

#include "platform/engine/LazyLibrary.h"

#include <dlfcn.h>

namespace {

using Entry = const engine::DesktopModule* (*)();

}  // namespace

std::string DesktopLoader::ModulePath() {
    return engine::LazyLibrary::FindModule(GAME_DESKTOP_MODULE);
}

// Never closed: the window and the devices it made live until the program ends.
const engine::DesktopModule* DesktopLoader::Open(std::string& error) {
    // Declared before module, whose initializer writes the reason into it. Both are set once, so a
    // failed load is not tried again.
    static std::string failure;
    static const engine::DesktopModule* const module = Load(failure);
    error = failure;
    return module;
}

const engine::DesktopModule* DesktopLoader::Load(std::string& error) {
    const std::string path = ModulePath();
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // dlerror may return null, which a std::string cannot be built from; the path then stands
        // in.
        const char* why = dlerror();
        error = "the desktop module cannot be opened (" + std::string(why ? why : path) + ")";
        return nullptr;
    }
    const auto entry = reinterpret_cast<Entry>(dlsym(handle, engine::desktopModuleEntry));
    const engine::DesktopModule* module = entry ? entry() : nullptr;
    // Covers both an absent symbol and an entry that returned null.
    if (module == nullptr) error = "the desktop module " + path + " has no " + engine::desktopModuleEntry;
    return module;
}
