/*
 * Translates gamepad input: buttons to engine keys through a table, the stick's raw value to a
 * steering share.
 */
#include "platform/desktop/SdlPadMap.h"

#include <algorithm>
#include <array>
#include <utility>

namespace engine {
namespace {

constexpr std::array<std::pair<SDL_GameControllerButton, Key>, 7> padButtons{{
    {SDL_CONTROLLER_BUTTON_A, Key::Enter},
    {SDL_CONTROLLER_BUTTON_START, Key::Enter},
    {SDL_CONTROLLER_BUTTON_B, Key::Back},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, Key::Up},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Key::Down},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Key::Left},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Key::Right},
}};

}  // namespace

std::optional<Key> SdlPadMap::Find(SDL_GameControllerButton button) {
    for (const auto& [pad, key] : padButtons)
        if (pad == button) return key;
    return std::nullopt;
}

float SdlPadMap::Steer(Sint16 value) {
    // Widened to int first, because -32768 has no positive counterpart in 16 bits.
    const int magnitude = std::abs(static_cast<int>(value));
    if (magnitude <= deadZone) return 0.0f;
    // Measured from the dead zone's edge, so steering grows from 0 without a jump: 20384 gives
    // 12384 / 24767, about 0.5.
    const float share = static_cast<float>(magnitude - deadZone) / static_cast<float>(32767 - deadZone);
    return std::clamp(value < 0 ? -share : share, -1.0f, 1.0f);
}

}  // namespace engine
