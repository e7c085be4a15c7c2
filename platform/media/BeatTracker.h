#pragma once
// Tempo from the tempo detector, fed the mono signal block by block, and beats
// on that tempo's grid with the phase (and a fine period correction) fitted
// to the strongest onsets.
#include "platform/media/AudioAnalysisResult.h"
#include "platform/media/TempoDetector.h"

#include <span>
#include <vector>

namespace engine {

class BeatTracker {
public:
    // Throws std::runtime_error when the tempo library cannot be opened.
    explicit BeatTracker(int sampleRate);
    ~BeatTracker();
    BeatTracker(const BeatTracker&) = delete;
    BeatTracker& operator=(const BeatTracker&) = delete;

    void AddSamples(std::span<const float> mono);
    // Beats per minute of everything added, 0 when no tempo was found.
    float Bpm();

    // A grid of beats at `bpm` from the start up to `duration`. The period
    // may move by up to 5% to follow the onsets, and a tempo below 80 is
    // doubled when most lines between its beats hold onsets. `onsets` are in
    // time order. Empty without onsets, or for a tempo outside 20-400 bpm or
    // a duration outside 0-4 hours.
    static std::vector<BeatFeature> PlaceBeats(float bpm, std::span<const OnsetFeature> onsets, float duration);

private:
    TempoDetector detector;
    std::vector<float> scratch;
};

}  // namespace engine
