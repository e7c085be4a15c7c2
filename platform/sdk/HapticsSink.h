#pragma once
// Where haptic requests end up: a recorder by default, a rumble device on the
// desktop when the backend installs one.
#include "platform/sdk/HapticsPatterns.h"

namespace engine {

class HapticsSink {
public:
    virtual ~HapticsSink() = default;
    virtual void Play(HapticType type) = 0;
    virtual void Vibrate() = 0;
};

}  // namespace engine
