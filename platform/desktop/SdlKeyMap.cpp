#include "platform/desktop/SdlKeyMap.h"

#include <array>
#include <utility>

namespace engine {
namespace {

constexpr std::array<std::pair<SDL_Keycode, Key>, 13> namedKeys{{
    {SDLK_ESCAPE, Key::Escape},
    // A phone's back button, as some desktop keyboards and remotes send it.
    {SDLK_AC_BACK, Key::Back},
    {SDLK_SPACE, Key::Space},
    {SDLK_RETURN, Key::Enter},
    {SDLK_KP_ENTER, Key::Enter},
    {SDLK_BACKSPACE, Key::Backspace},
    {SDLK_TAB, Key::Tab},
    {SDLK_LEFT, Key::Left},
    {SDLK_RIGHT, Key::Right},
    {SDLK_UP, Key::Up},
    {SDLK_DOWN, Key::Down},
    {SDLK_LSHIFT, Key::LeftShift},
    {SDLK_LCTRL, Key::LeftControl},
}};

// A run of consecutive SDL codes that maps onto a run of consecutive keys.
struct KeyRange {
    SDL_Keycode first;
    SDL_Keycode last;
    Key firstKey;
};

constexpr std::array<KeyRange, 3> keyRanges{{
    {SDLK_a, SDLK_z, Key::A},
    {SDLK_0, SDLK_9, Key::Digit0},
    {SDLK_F1, SDLK_F12, Key::F1},
}};

}  // namespace

std::optional<Key> SdlKeyMap::Find(SDL_Keycode code) {
    for (const auto& [sdl, key] : namedKeys)
        if (sdl == code) return key;
    for (const KeyRange& range : keyRanges)
        if (code >= range.first && code <= range.last)
            return static_cast<Key>(static_cast<int>(range.firstKey) + (code - range.first));
    return std::nullopt;
}

bool SdlKeyMap::TogglesFullscreen(SDL_Keycode code, Uint16 modifiers) {
    if (code == SDLK_F11) return true;
    return (code == SDLK_RETURN || code == SDLK_KP_ENTER) && (modifiers & KMOD_ALT) != 0;
}

}  // namespace engine
