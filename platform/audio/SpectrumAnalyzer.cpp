/*
 * Turns a block of samples into bin magnitudes: the samples are weighted by a window, run through
 * kissfft's real transform and scaled by the window's sum. The plan holds the transform set-up,
 * window table and buffers between calls, and Prepare rebuilds only what a new length or window
 * makes stale. Analyze writes to those shared buffers, so calls on one analyzer must not overlap.
 */
#include "platform/audio/SpectrumAnalyzer.h"

#include "platform/audio/KissFftLibrary.h"
#include "platform/engine/Log.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <numeric>
#include <vector>

namespace engine {

namespace {

// kissfft allocates its set-up as one malloc block when given no memory of its own, so plain free
// releases it.
struct ConfigFree {
    void operator()(kiss_fftr_state* config) const { std::free(config); }
};

}  // namespace

// Holds the function table as well, so that it lives as long as the set-up made through it.
struct SpectrumAnalyzer::Plan {
    std::shared_ptr<const KissFftApi> kiss;
    std::size_t length = 0;
    FFTWindow window = FFTWindow::Rectangular;
    std::unique_ptr<kiss_fftr_state, ConfigFree> config;
    std::vector<float> windowTable;
    float windowSum = 0.0f;
    std::vector<float> timeData;
    std::vector<kiss_fft_cpx> frequencyData;
};

// Defined here because destroying the plan pointer needs the full Plan type, which the header
// lacks.
SpectrumAnalyzer::SpectrumAnalyzer() = default;
SpectrumAnalyzer::~SpectrumAnalyzer() = default;

bool SpectrumAnalyzer::IsValidBinCount(std::size_t bins) {
    return bins >= minBins && bins <= maxBins && std::has_single_bit(bins);
}

float SpectrumAnalyzer::WindowValue(FFTWindow window, std::size_t index, std::size_t length) {
    // A single sample would make the division below one by zero.
    if (length < 2) {
        return 1.0f;
    }
    // Runs from 0 to 1 with both ends included, so the window is symmetric: Hann over 5 samples
    // gives 0, 0.5, 1, 0.5, 0.
    const double x = static_cast<double>(index) / static_cast<double>(length - 1);
    const double twoPi = 2.0 * std::numbers::pi;
    switch (window) {
        case FFTWindow::Rectangular:
            return 1.0f;
        case FFTWindow::Triangle:
            return static_cast<float>(1.0 - std::abs(2.0 * x - 1.0));
        case FFTWindow::Hamming:
            return static_cast<float>(0.54 - 0.46 * std::cos(twoPi * x));
        case FFTWindow::Hann:
            return static_cast<float>(0.5 - 0.5 * std::cos(twoPi * x));
        case FFTWindow::Blackman:
            return static_cast<float>(0.42 - 0.5 * std::cos(twoPi * x) + 0.08 * std::cos(2.0 * twoPi * x));
        case FFTWindow::BlackmanHarris:
            return static_cast<float>(0.35875 - 0.48829 * std::cos(twoPi * x) + 0.14128 * std::cos(2.0 * twoPi * x) -
                                      0.01168 * std::cos(3.0 * twoPi * x));
    }
    return 1.0f;
}

bool SpectrumAnalyzer::Prepare(std::size_t length, FFTWindow window) {
    if (!plan) {
        std::string error;
        auto kiss = KissFftLibrary::Get(error);
        // No plan is kept on failure, so the next call asks the loader again.
        if (!kiss) return false;
        plan = std::make_unique<Plan>();
        plan->kiss = std::move(kiss);
    }
    // A new plan has length 0, so the first call always builds the set-up.
    if (plan->length != length) {
        plan->config.reset(plan->kiss->fftrAlloc(static_cast<int>(length), 0, nullptr, nullptr));
        plan->timeData.assign(length, 0.0f);
        // A real transform of length samples yields length / 2 + 1 values, from 0 Hz up to and
        // including half the sample rate.
        plan->frequencyData.assign(length / 2 + 1, kiss_fft_cpx{});
        plan->length = length;
        // Emptying the table forces the rebuild below even when the window kind is unchanged.
        plan->windowTable.clear();
    }
    if (plan->windowTable.empty() || plan->window != window) {
        plan->windowTable.resize(length);
        for (std::size_t i = 0; i < length; ++i) {
            plan->windowTable[i] = WindowValue(window, i, length);
        }
        // Summed in double to limit rounding over long tables; the floor keeps the later division
        // away from zero.
        plan->windowSum = std::max(1e-9f, static_cast<float>(std::accumulate(plan->windowTable.begin(),
                                                                             plan->windowTable.end(), 0.0)));
        plan->window = window;
    }
    return true;
}

bool SpectrumAnalyzer::Analyze(std::span<const float> samples, FFTWindow window, std::span<float> magnitudes) {
    const std::size_t bins = magnitudes.size();
    if (!IsValidBinCount(bins) || samples.size() != 2 * bins) {
        std::fill(magnitudes.begin(), magnitudes.end(), 0.0f);
        Log::ErrorF("Audio", "Spectrum size {} is not a power of two from {} to {}", bins, minBins, maxBins);
        return false;
    }
    // No kissfft on this machine: the loader has said so once, and every
    // spectrum is zeros.
    if (!Prepare(2 * bins, window)) {
        std::fill(magnitudes.begin(), magnitudes.end(), 0.0f);
        return false;
    }
    for (std::size_t i = 0; i < samples.size(); ++i) {
        plan->timeData[i] = samples[i] * plan->windowTable[i];
    }
    plan->kiss->fftr(plan->config.get(), plan->timeData.data(), plan->frequencyData.data());
    // Normalised by the window's sum, a sine of amplitude A reads A / 2.
    const float scale = 1.0f / plan->windowSum;
    // The last transform value, at half the sample rate, is dropped: 128 samples give 65 values,
    // of which 64 are returned.
    for (std::size_t k = 0; k < bins; ++k) {
        const kiss_fft_cpx& c = plan->frequencyData[k];
        // With a rectangular window of 128 samples, a unit sine on a bin has magnitude 64 and
        // reads 64 / 128 = 0.5.
        magnitudes[k] = std::sqrt(c.r * c.r + c.i * c.i) * scale;
    }
    return true;
}

}  // namespace engine
