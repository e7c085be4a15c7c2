#pragma once
// Chroma (energy per pitch class) from the same frames as the onsets, and
// chroma notes: one per onset, holding the segment's dominant pitch class.
// Each spectral peak's frequency is refined by parabolic interpolation before
// it is mapped to a pitch class: with 1024-sample frames a bin is wider than a
// semitone below about 700 Hz, so plain bin mapping would smear melodies.
#include "platform/media/AudioAnalysisResult.h"
#include "platform/media/OnsetDetector.h"

#include <array>
#include <span>
#include <vector>

namespace engine {

struct ChromaOptions {
    float minFrequency = 80.0f;
    float maxFrequency = 5000.0f;
    float energyDrop = 0.1f;  // a note ends when its energy falls below this share of its peak
};

using Chroma = std::array<float, 12>;

class ChromaExtractor {
public:
    ChromaExtractor(const ChromaOptions& options, int sampleRate, int frameSize, int hopSize);

    // Adds the next frame's magnitudes (frameSize / 2 + 1 of them).
    void AddFrame(std::span<const float> magnitudes);
    const std::vector<Chroma>& Frames() const { return frames; }

    // One note per onset that has tonal energy in its segment.
    std::vector<ChromaNote> Notes(std::span<const OnsetPeak> onsets) const;

    // Pitch class of a frequency, counted from A (A 0 ... G sharp 11).
    static int PitchClass(float frequency);

private:
    int SegmentEnd(int start, int limit) const;

    ChromaOptions options;
    float binHz;
    float hopSeconds;
    int settleFrames;  // frames after an onset that still hold the previous note
    std::vector<Chroma> frames;
    std::vector<float> energy;
};

}  // namespace engine
