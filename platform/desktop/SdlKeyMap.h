#pragma once
// SDL key codes to engine keys; keys the game never reads map to nothing.
#include "platform/input/Input.h"

#include <SDL2/SDL_keycode.h>

#include <optional>

namespace engine {

class SdlKeyMap {
public:
    static std::optional<Key> Find(SDL_Keycode code);
    // F11, and Enter with Alt held: the window's own keys.
    static bool TogglesFullscreen(SDL_Keycode code, Uint16 modifiers);
};

}  // namespace engine
