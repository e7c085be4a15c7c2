/*
 * Hooks the desktop's clipboard, file chooser and address opener into the sdk's service classes; a
 * text the clipboard refuses is logged as a warning and not tried again.
 */
#include "platform/desktop/DesktopServices.h"

#include "platform/engine/Log.h"
#include "platform/sdk/FilePicker.h"
#include "platform/sdk/Share.h"
#include "platform/sdk/UrlOpener.h"

#include <SDL2/SDL.h>

namespace engine {

void InstallDesktopServices() {
    sdk::Share::SetClipboardHook([](const std::string& text) {
        if (SDL_SetClipboardText(text.c_str()) != 0) Log::WarningF("Share", "The clipboard did not take the text: {}", SDL_GetError());
    });
    sdk::FilePicker::UseChooser("zenity");
    sdk::UrlOpener::UseProgram("xdg-open");
}

}  // namespace engine
