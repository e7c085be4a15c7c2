/*
 * Turns magnitude spectra into pitch-class energy per frame, then into notes for the stretches
 * between onsets. AddFrame appends to `frames` and `energy` in step, so one index addresses both.
 * Notes cuts the timeline at the onsets, lets SegmentEnd find where the energy dies away, and
 * takes the pitch class from the summed chroma. Frames must be added in time order before Notes is
 * called, and onset frame numbers must count those same frames.
 */
#include "platform/media/ChromaExtractor.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Keeps log() finite for empty bins.
constexpr float Tiny = 1e-12f;
// Peaks this far below the frame's loudest are window side lobes or noise.
constexpr float PeakFloor = 1e-3f;
// Frames after an onset in which the attack reaches its peak energy.
constexpr int AttackFrames = 4;

struct SpectralPeak {
    float bin = 0.0f;
    float magnitude = 0.0f;
};

// Quadratic fit through the log magnitudes around bin k.
SpectralPeak Interpolate(std::span<const float> m, size_t k) {
    const float a = std::log(m[k - 1] + Tiny);
    const float b = std::log(m[k] + Tiny);
    const float c = std::log(m[k + 1] + Tiny);
    const float denominator = a - 2.0f * b + c;
    // Vertex of the parabola, as a distance from bin k: logs 0, 1, 0.5 give 0.5 * -0.5 / -1.5,
    // about 0.17. Without downward curvature there is no maximum, so the bin centre is kept.
    const float offset = denominator < 0.0f ? std::clamp(0.5f * (a - c) / denominator, -0.5f, 0.5f) : 0.0f;
    return {static_cast<float>(k) + offset, std::exp(b - 0.25f * (a - c) * offset)};
}

}  // namespace

// settleFrames is half a frame rounded up to whole hops, because a centred frame reaches that far
// back. A frame of 1024 with a hop of 256 gives 2.
ChromaExtractor::ChromaExtractor(const ChromaOptions& options, int sampleRate, int frameSize, int hopSize)
    : options(options),
      binHz(static_cast<float>(sampleRate) / static_cast<float>(frameSize)),
      hopSeconds(static_cast<float>(hopSize) / static_cast<float>(sampleRate)),
      settleFrames((frameSize / 2 + hopSize - 1) / hopSize) {}

int ChromaExtractor::PitchClass(float frequency) {
    const long semitones = std::lround(12.0f * std::log2(frequency / 440.0f));
    // % keeps the sign, hence the added 12: one semitone below 440 Hz is -1 and becomes 11, while
    // 220 Hz is -12 and becomes 0.
    return static_cast<int>(((semitones % 12) + 12) % 12);
}

void ChromaExtractor::AddFrame(std::span<const float> magnitudes) {
    Chroma chroma{};
    float frameEnergy = 0.0f;
    const size_t first = std::max<size_t>(1, static_cast<size_t>(std::ceil(options.minFrequency / binHz)));
    // The peak test reads k - 1 and k + 1, so the range stays within 1 and size - 2. The inner min
    // keeps the unsigned subtraction from wrapping on very short input.
    const size_t last = std::min(magnitudes.size() - std::min<size_t>(magnitudes.size(), 2),
                                 static_cast<size_t>(options.maxFrequency / binHz));
    float loudest = 0.0f;
    for (size_t k = first; k <= last; ++k) {
        loudest = std::max(loudest, magnitudes[k]);
        frameEnergy += magnitudes[k] * magnitudes[k];
    }
    for (size_t k = first; k <= last && loudest > 0.0f; ++k) {
        // Strict on the left only, so two equal neighbouring bins count as one peak, not two or
        // none.
        const bool isPeak = magnitudes[k] > magnitudes[k - 1] && magnitudes[k] >= magnitudes[k + 1];
        if (!isPeak || magnitudes[k] < loudest * PeakFloor) {
            continue;
        }
        const SpectralPeak peak = Interpolate(magnitudes, k);
        chroma[static_cast<size_t>(PitchClass(peak.bin * binHz))] += peak.magnitude * peak.magnitude;
    }
    // Silent frames are stored too; skipping them would shift every later frame index.
    frames.push_back(chroma);
    energy.push_back(frameEnergy);
}

int ChromaExtractor::SegmentEnd(int start, int limit) const {
    int peakFrame = start;
    for (int f = start; f < std::min(limit, start + AttackFrames + settleFrames); ++f) {
        if (energy[static_cast<size_t>(f)] > energy[static_cast<size_t>(peakFrame)]) {
            peakFrame = f;
        }
    }
    const float floor = energy[static_cast<size_t>(peakFrame)] * options.energyDrop;
    // Starts behind the peak, so a quiet beginning of the attack cannot end the note. With
    // energyDrop 0.1 and a peak of 2.0, the first frame below 0.2 ends it.
    for (int f = peakFrame + 1; f < limit; ++f) {
        if (energy[static_cast<size_t>(f)] < floor) {
            return f;
        }
    }
    return limit;
}

std::vector<ChromaNote> ChromaExtractor::Notes(std::span<const OnsetPeak> onsets) const {
    std::vector<ChromaNote> notes;
    const int count = static_cast<int>(frames.size());
    for (size_t j = 0; j < onsets.size(); ++j) {
        const int start = std::clamp(onsets[j].frame, 0, count);
        const int limit = j + 1 < onsets.size() ? std::clamp(onsets[j + 1].frame, start, count) : count;
        // Of two onsets on the same frame, the earlier has an empty segment and gives no note.
        if (start >= limit) {
            continue;
        }
        const int end = SegmentEnd(start, limit);
        // Skip the frames that still overlap the sound before the onset.
        const int from = end - start > settleFrames ? start + settleFrames : start;
        Chroma sum{};
        for (int f = from; f < end; ++f) {
            for (size_t pc = 0; pc < sum.size(); ++pc) {
                sum[pc] += frames[static_cast<size_t>(f)][pc];
            }
        }
        const auto dominant = std::max_element(sum.begin(), sum.end());
        if (*dominant > 0.0f) {
            // Time and length count from the onset itself, although the chroma sum may start
            // later.
            notes.push_back({static_cast<float>(start) * hopSeconds, static_cast<float>(end - start) * hopSeconds,
                             static_cast<int>(dominant - sum.begin())});
        }
    }
    return notes;
}

}  // namespace engine
