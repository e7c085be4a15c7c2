#pragma once
// Opens the desktop module that lies next to the program, the first time a
// run wants a window; a headless run never opens it.
#include "platform/desktop/DesktopModule.h"

#include <string>

class DesktopLoader {
public:
    // The module's table, or null with `error` saying what is missing;
    // opened once, later calls answer the same.
    static const engine::DesktopModule* Open(std::string& error);
    // Where the module is looked for.
    static std::string ModulePath();

private:
    static const engine::DesktopModule* Load(std::string& error);
};
