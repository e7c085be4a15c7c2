#pragma once
// Haptics on the desktop: each pattern becomes a rumble of its strength and
// length on the first device that can rumble (a game controller). Without
// one it only logs "[Haptics] <pattern>", as the recorder does.
#include "platform/sdk/HapticsSink.h"

#include <cstdint>
#include <string_view>

struct _SDL_Haptic;

namespace engine {

class SdlRumbleSink final : public HapticsSink {
public:
    SdlRumbleSink();
    ~SdlRumbleSink() override;
    SdlRumbleSink(const SdlRumbleSink&) = delete;
    SdlRumbleSink& operator=(const SdlRumbleSink&) = delete;

    void Play(HapticType type) override;
    void Vibrate() override;

    bool hasDevice() const { return device != nullptr; }

private:
    void Rumble(const HapticPattern& pattern);

    _SDL_Haptic* device = nullptr;
    bool startedSubsystem = false;
};

}  // namespace engine
