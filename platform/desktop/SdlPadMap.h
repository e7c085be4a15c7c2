#pragma once
// A gamepad through SDL's game controller layout (its mapping database
// names every known pad's buttons alike): A presses what Enter presses, B is
// the back key, the d-pad is the arrow keys, and the left stick steers.
#include "platform/input/Input.h"

#include <SDL2/SDL_gamecontroller.h>

#include <optional>

namespace engine {

class SdlPadMap {
public:
    static std::optional<Key> Find(SDL_GameControllerButton button);
    // The stick's sideways value as a steering share, -1 to 1, 0 inside the
    // dead zone, where a pad at rest still reads a little.
    static float Steer(Sint16 value);
    static constexpr int deadZone = 8000;
};

}  // namespace engine
