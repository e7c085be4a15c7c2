#pragma once
// The desktop module's one door. The program opens the module only for a
// windowed run and reaches the window, GL context and sound device through
// this table, so a headless run never loads SDL and what it pulls in.
#include "platform/desktop/WindowBackend.h"

#include <memory>

namespace engine {

struct DesktopModule {
    // A window backend whose Init opens the window.
    std::unique_ptr<WindowBackend> (*makeWindow)(const DesktopOptions& options);
    // Real sound (SDL's dummy driver, else the null device, when no device
    // opens), rumble, the system's languages, clipboard and links.
    void (*startDevices)();
};

// The name the program looks the table up by.
inline constexpr const char* desktopModuleEntry = "GameDesktopModule";

}  // namespace engine

extern "C" const engine::DesktopModule* GameDesktopModule();
