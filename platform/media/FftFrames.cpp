/*
 * Computes windowed magnitude spectra and frame RMS, using the KISS FFT functions that
 * KissFftLibrary provides. Magnitudes cuts a frame out of the stored signal and passes it to
 * MagnitudesOf, which windows, transforms and scales it; streaming callers enter at MagnitudesOf.
 * The work buffers belong to the object, so two threads must not compute spectra on one instance
 * at the same time.
 */
#include "platform/media/FftFrames.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <stdexcept>

namespace engine {
namespace {

std::shared_ptr<const KissFftApi> OpenFft() {
    std::string error;
    auto api = KissFftLibrary::Get(error);
    if (!api) throw std::runtime_error(error);
    return api;
}

}  // namespace

void FftFrames::FftFree::operator()(kiss_fftr_state* state) const {
    std::free(state);
}

// Stores only a view: the samples must outlive any later call to Magnitudes.
FftFrames::FftFrames(std::span<const float> mono, int sampleRate, int frameSize, int hopSize)
    : FftFrames(sampleRate, frameSize, hopSize) {
    this->mono = mono;
    // Frames are centred on 0, hop, 2 * hop and so on while inside the signal: 1000 samples at hop
    // 256 give 999 / 256 + 1 = 4. Empty input is split off because size() - 1 would wrap.
    count = mono.empty() ? 0 : static_cast<int>((mono.size() - 1) / static_cast<size_t>(hopSize)) + 1;
}

// Members initialise in declaration order: BinCount() needs frameSize and fft needs kiss, so those
// two must stay declared earlier.
FftFrames::FftFrames(int sampleRate, int frameSize, int hopSize)
    : sampleRate(sampleRate),
      frameSize(frameSize),
      hopSize(hopSize),
      count(0),
      magnitudeScale(0.0f),
      window(static_cast<size_t>(frameSize)),
      frameData(static_cast<size_t>(frameSize)),
      timeData(static_cast<size_t>(frameSize)),
      spectrum(static_cast<size_t>(BinCount())),
      kiss(OpenFft()),
      fft(kiss->fftrAlloc(frameSize, 0, nullptr, nullptr)) {
    double windowSum = 0.0;
    for (int i = 0; i < frameSize; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / frameSize);
        window[static_cast<size_t>(i)] = static_cast<float>(w);
        windowSum += w;
    }
    // A sine of amplitude 1 gives |X| = sum(w) / 2 at its bin.
    magnitudeScale = static_cast<float>(2.0 / windowSum);
}

FftFrames::~FftFrames() = default;

void FftFrames::Magnitudes(int frame, std::vector<float>& out) {
    // Negative for the first frames: frame 0 of 1024 samples starts at -512, and the loop fills
    // that part with zeros.
    const long long start = static_cast<long long>(frame) * hopSize - frameSize / 2;
    const long long size = static_cast<long long>(mono.size());
    for (int i = 0; i < frameSize; ++i) {
        const long long at = start + i;
        frameData[static_cast<size_t>(i)] = at >= 0 && at < size ? mono[static_cast<size_t>(at)] : 0.0f;
    }
    MagnitudesOf(frameData, out);
}

void FftFrames::MagnitudesOf(std::span<const float> frame, std::vector<float>& out) {
    for (size_t i = 0; i < timeData.size(); ++i) {
        timeData[i] = (i < frame.size() ? frame[i] : 0.0f) * window[i];
    }
    kiss->fftr(fft.get(), timeData.data(), spectrum.data());
    out.resize(spectrum.size());
    for (size_t k = 0; k < spectrum.size(); ++k) {
        // No overflow to guard against here, so plain sqrt beats hypot.
        out[k] = std::sqrt(spectrum[k].r * spectrum[k].r + spectrum[k].i * spectrum[k].i) * magnitudeScale;
    }
}

float FftFrames::RmsOf(std::span<const float> frame) const {
    double sum = 0.0;
    for (const float sample : frame.first(std::min(frame.size(), static_cast<size_t>(frameSize)))) {
        sum += static_cast<double>(sample) * sample;
    }
    // Divides by the full frame size even for a shorter span, so missing samples count as silence.
    return static_cast<float>(std::sqrt(sum / frameSize));
}

}  // namespace engine
