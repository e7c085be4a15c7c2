/*
 * Forwards haptic requests to a single installed sink, which starts out as a recorder.
 */
#include "platform/sdk/Haptics.h"

namespace engine {

std::unique_ptr<HapticsSink>& Haptics::Slot() {
    static std::unique_ptr<HapticsSink> current = std::make_unique<HapticsRecorder>();
    return current;
}

void Haptics::Play(HapticType type) {
    sink().Play(type);
}

void Haptics::Vibrate() {
    sink().Vibrate();
}

// Keeps the slot from being null, which sink() relies on. The previous sink is destroyed here, so
// references and pointers to it must not be kept.
void Haptics::SetSink(std::unique_ptr<HapticsSink> sink) {
    Slot() = sink ? std::move(sink) : std::make_unique<HapticsRecorder>();
}

HapticsSink& Haptics::sink() {
    return *Slot();
}

HapticsRecorder* Haptics::recorder() {
    return dynamic_cast<HapticsRecorder*>(Slot().get());
}

void Haptics::Reset() {
    SetSink(nullptr);
}

}  // namespace engine
