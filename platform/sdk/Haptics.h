#pragma once
// The haptics service the game calls: seven patterns and a plain vibration,
// sent to the installed sink. Main thread only.
#include "platform/sdk/HapticsPatterns.h"
#include "platform/sdk/HapticsRecorder.h"
#include "platform/sdk/HapticsSink.h"

#include <memory>

namespace engine {

class Haptics {
public:
    static void Play(HapticType type);
    static void Vibrate();

    // nullptr puts a fresh recorder back.
    static void SetSink(std::unique_ptr<HapticsSink> sink);
    static HapticsSink& sink();
    // The recorder while it is the sink, else nullptr.
    static HapticsRecorder* recorder();
    // A fresh recorder as the sink, for tests.
    static void Reset();

private:
    static std::unique_ptr<HapticsSink>& Slot();
};

}  // namespace engine
