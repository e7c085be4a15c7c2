#pragma once
// Magnitude spectrum of a block of samples: bins frequency bins spanning 0 Hz
// to half the sample rate, from a real transform of 2 * bins windowed samples.
// A full-scale sine centred on a bin reads 0.5 there. Keeps its transform
// set-up between calls of the same size; not thread-safe.
#include "platform/audio/FFTWindow.h"

#include <cstddef>
#include <memory>
#include <span>

namespace engine {

class SpectrumAnalyzer {
public:
    static constexpr std::size_t minBins = 64;
    static constexpr std::size_t maxBins = 8192;

    SpectrumAnalyzer();
    ~SpectrumAnalyzer();
    SpectrumAnalyzer(const SpectrumAnalyzer&) = delete;
    SpectrumAnalyzer& operator=(const SpectrumAnalyzer&) = delete;

    // A power of two from minBins to maxBins.
    static bool IsValidBinCount(std::size_t bins);
    static float WindowValue(FFTWindow window, std::size_t index, std::size_t length);

    // samples holds 2 * magnitudes.size() values, oldest first; false (and
    // magnitudes zeroed) for a bin count that is not valid, or when kissfft
    // cannot be opened.
    bool Analyze(std::span<const float> samples, FFTWindow window, std::span<float> magnitudes);

private:
    // The transform's set-up and buffers, kept out of this header.
    struct Plan;

    // False when kissfft cannot be opened.
    bool Prepare(std::size_t length, FFTWindow window);

    std::unique_ptr<Plan> plan;
};

}  // namespace engine
