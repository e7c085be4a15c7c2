/*
 * Turns each request into its pattern's name, logs it and adds it to a list that grows until
 * Clear.
 */
#include "platform/sdk/HapticsRecorder.h"

#include "platform/engine/Log.h"

namespace engine {

void HapticsRecorder::Play(HapticType type) {
    Record(PatternOf(type).name);
}

void HapticsRecorder::Vibrate() {
    Record(VibratePattern().name);
}

void HapticsRecorder::Record(std::string_view pattern) {
    Log::Info("Haptics", pattern);
    patterns.emplace_back(pattern);
}

}  // namespace engine
