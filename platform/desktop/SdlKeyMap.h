#pragma once
// SDL key codes to engine keys; keys the game never reads map to nothing.
#include "platform/input/Input.h"

#include <SDL2/SDL_keycode.h>

#include <optional>

namespace engine {

class SdlKeyMap {
public:
    static std::optional<Key> Find(SDL_Keycode code);
};

}  // namespace engine
