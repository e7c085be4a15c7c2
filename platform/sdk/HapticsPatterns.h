#pragma once
// The haptic patterns a phone offers, and how each one feels when a rumble
// motor stands in for it.
#include <cstdint>
#include <string_view>

namespace engine {

enum class HapticType { Selection, Success, Warning, Failure, LightImpact, MediumImpact, HeavyImpact };

struct HapticPattern {
    std::string_view name;
    float strength;  // 0..1
    std::uint32_t milliseconds;
};

HapticPattern PatternOf(HapticType type);
// The plain vibration of the device.
HapticPattern VibratePattern();

}  // namespace engine
