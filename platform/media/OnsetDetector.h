#pragma once
// Spectral-flux onset detector: magnitudes pooled into semitone-wide bands,
// log-compressed, half-wave rectified frame-to-frame rise, an adaptive
// threshold (moving median + delta) and peak picking with a minimum gap.
// The bands keep a bass note, a few bins wide, from being outweighed by a
// hi-hat that covers hundreds of bins.
#include <span>
#include <vector>

namespace engine {

struct OnsetOptions {
    float compression = 100.0f;  // C in log(1 + C * |X|)
    float minFrequency = 30.0f;  // bins below this are left out
    int bandsPerOctave = 12;
    int medianRadius = 12;       // frames on each side of the threshold's median
    float delta = 0.06f;         // added to the median, relative to the strongest flux
    int peakRadius = 3;          // a peak is the largest value within this many frames
    float minGap = 0.05f;        // seconds between two onsets
};

struct OnsetPeak {
    int frame = 0;
    float strength = 0.0f;  // flux relative to the strongest, 0..1
};

class OnsetDetector {
public:
    OnsetDetector(const OnsetOptions& options, int sampleRate, int frameSize);

    int BandCount() const { return bandCount; }
    // Adds the next frame's frameSize / 2 + 1 magnitudes; bins past those
    // are ignored, missing ones read as 0.
    void AddFrame(std::span<const float> magnitudes);
    const std::vector<float>& Flux() const { return flux; }

    // Onsets from the flux added so far; none when it never rises.
    std::vector<OnsetPeak> Detect(float hopSeconds) const;
    static std::vector<OnsetPeak> PickPeaks(std::span<const float> flux, const OnsetOptions& options, float hopSeconds);

private:
    OnsetOptions options;
    std::vector<int> bandOfBin;  // -1 for bins left out
    std::vector<float> binsInBand;
    int bandCount = 0;
    std::vector<float> previous;
    std::vector<float> current;
    std::vector<float> flux;
};

}  // namespace engine
