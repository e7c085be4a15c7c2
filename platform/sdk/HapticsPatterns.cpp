#include "platform/sdk/HapticsPatterns.h"

#include <array>

namespace engine {

namespace {

// In the order of HapticType. Impacts are short taps; notifications longer.
constexpr std::array<HapticPattern, 7> patterns{{
    {"Selection", 0.15f, 10},
    {"Success", 0.5f, 60},
    {"Warning", 0.65f, 90},
    {"Failure", 0.8f, 140},
    {"LightImpact", 0.3f, 20},
    {"MediumImpact", 0.55f, 30},
    {"HeavyImpact", 0.9f, 45},
}};

}  // namespace

HapticPattern PatternOf(HapticType type) {
    const auto index = static_cast<std::size_t>(type);
    return index < patterns.size() ? patterns[index] : patterns[0];
}

HapticPattern VibratePattern() {
    return {"Vibrate", 1.0f, 400};
}

}  // namespace engine
