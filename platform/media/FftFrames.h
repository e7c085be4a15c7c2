#pragma once
// Hann-windowed magnitude spectra of a mono signal. Frame i is centred on
// sample i * hop (the signal reads as zero outside its ends), so a frame's
// time is simply i * hop / rate and an attack at t shows near frame t / hop.
// A signal that streams in gives its frames one by one from a window of
// frameSize samples (MagnitudesOf, RmsOf): no whole copy of it is needed.
#include "platform/audio/KissFftLibrary.h"

#include <memory>
#include <span>
#include <vector>

namespace engine {

class FftFrames {
public:
    // `frameSize` even and > 0, `hopSize` > 0; the caller checks. Throws
    // std::runtime_error, saying which, when the FFT library cannot be opened.
    FftFrames(std::span<const float> mono, int sampleRate, int frameSize, int hopSize);
    // For frames handed in whole, through MagnitudesOf and RmsOf.
    FftFrames(int sampleRate, int frameSize, int hopSize);
    ~FftFrames();
    FftFrames(const FftFrames&) = delete;
    FftFrames& operator=(const FftFrames&) = delete;

    int Count() const { return count; }
    int BinCount() const { return frameSize / 2 + 1; }
    float HopSeconds() const { return static_cast<float>(hopSize) / static_cast<float>(sampleRate); }
    float FrameTime(int frame) const { return static_cast<float>(frame) * HopSeconds(); }
    float BinFrequency(float bin) const { return bin * static_cast<float>(sampleRate) / static_cast<float>(frameSize); }

    // Scaled so that a full-scale sine peaks near 1 at its bin. Reuses the
    // work buffers, hence not const.
    void Magnitudes(int frame, std::vector<float>& out);
    // The same for one frame's frameSize samples, centred on its middle.
    void MagnitudesOf(std::span<const float> frame, std::vector<float>& out);
    // RMS of one frame's unwindowed samples.
    float RmsOf(std::span<const float> frame) const;

private:
    struct FftFree {
        void operator()(kiss_fftr_state* state) const;
    };

    std::span<const float> mono;
    int sampleRate;
    int frameSize;
    int hopSize;
    int count;
    float magnitudeScale;
    std::vector<float> window;
    std::vector<float> frameData;
    std::vector<float> timeData;
    std::vector<kiss_fft_cpx> spectrum;
    std::shared_ptr<const KissFftApi> kiss;
    std::unique_ptr<kiss_fftr_state, FftFree> fft;
};

}  // namespace engine
