#pragma once
// The default haptics sink: no motor, so it logs "[Haptics] <pattern>" and
// keeps the patterns asked for, for tests to read.
#include "platform/sdk/HapticsSink.h"

#include <string>
#include <vector>

namespace engine {

class HapticsRecorder final : public HapticsSink {
public:
    void Play(HapticType type) override;
    void Vibrate() override;

    // Pattern names in the order asked for ("Selection", ..., "Vibrate").
    const std::vector<std::string>& played() const { return patterns; }
    void Clear() { patterns.clear(); }

private:
    void Record(std::string_view pattern);

    std::vector<std::string> patterns;
};

}  // namespace engine
