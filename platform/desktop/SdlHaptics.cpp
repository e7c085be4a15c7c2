/*
 * Turns haptic patterns into SDL rumble. The constructor settles on one device for the sink's
 * whole life, and Play and Vibrate both end in Rumble, which logs the pattern's name whether or
 * not there is a device to play it.
 */
#include "platform/desktop/SdlHaptics.h"

#include "platform/engine/Log.h"

#include <SDL2/SDL.h>

namespace engine {

namespace {

constexpr const char* tag = "Haptics";

}  // namespace

SdlRumbleSink::SdlRumbleSink() {
    if (SDL_WasInit(SDL_INIT_HAPTIC) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
            Log::WarningF(tag, "No haptics: {}", SDL_GetError());
            return;
        }
        // Set only when this sink started the subsystem, so the destructor leaves one that was
        // already running alone.
        startedSubsystem = true;
    }
    // The first device to pass all three checks ends the search; one that opens but cannot rumble
    // is closed again.
    for (int i = 0; i < SDL_NumHaptics() && !device; ++i) {
        SDL_Haptic* candidate = SDL_HapticOpen(i);
        if (candidate && SDL_HapticRumbleSupported(candidate) == SDL_TRUE && SDL_HapticRumbleInit(candidate) == 0) {
            device = candidate;
            Log::InfoF(tag, "Rumble on {}", SDL_HapticName(i) ? SDL_HapticName(i) : "a haptic device");
        } else if (candidate) {
            SDL_HapticClose(candidate);
        }
    }
}

SdlRumbleSink::~SdlRumbleSink() {
    if (device) {
        SDL_HapticClose(device);
    }
    if (startedSubsystem) {
        SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    }
}

void SdlRumbleSink::Play(HapticType type) {
    Rumble(PatternOf(type));
}

void SdlRumbleSink::Vibrate() {
    Rumble(VibratePattern());
}

void SdlRumbleSink::Rumble(const HapticPattern& pattern) {
    Log::Info(tag, pattern.name);
    if (device && SDL_HapticRumblePlay(device, pattern.strength, pattern.milliseconds) != 0) {
        Log::WarningF(tag, "Rumble failed: {}", SDL_GetError());
    }
}

}  // namespace engine
