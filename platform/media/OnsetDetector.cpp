#include "platform/media/OnsetDetector.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Below this the flux is rounding noise, not a rise in the signal.
constexpr float MinFlux = 1e-6f;

float WindowMedian(std::span<const float> values, int centre, int radius, std::vector<float>& scratch) {
    const int begin = std::max(0, centre - radius);
    const int end = std::min(static_cast<int>(values.size()), centre + radius + 1);
    scratch.assign(values.begin() + begin, values.begin() + end);
    const auto middle = scratch.begin() + static_cast<long>(scratch.size() / 2);
    std::nth_element(scratch.begin(), middle, scratch.end());
    return *middle;
}

// Strictly above the earlier neighbours and not below the later ones, so a
// flat top yields one peak.
bool IsLocalMax(std::span<const float> values, int at, int radius) {
    const int size = static_cast<int>(values.size());
    for (int j = std::max(0, at - radius); j < at; ++j) {
        if (values[static_cast<size_t>(j)] >= values[static_cast<size_t>(at)]) {
            return false;
        }
    }
    for (int j = at + 1; j <= std::min(size - 1, at + radius); ++j) {
        if (values[static_cast<size_t>(j)] > values[static_cast<size_t>(at)]) {
            return false;
        }
    }
    return true;
}

// What the flux is measured against. The first frame rises from the silence
// taken to be before the signal, not from a heard frame: a song that starts
// loud would make it the strongest, and the same song behind a short lead-in
// would then be scaled otherwise. It counts only when nothing else rises.
float Strongest(std::span<const float> flux) {
    const float rest = flux.size() > 1 ? *std::max_element(flux.begin() + 1, flux.end()) : 0.0f;
    return rest > MinFlux || flux.empty() ? rest : flux.front();
}

}  // namespace

OnsetDetector::OnsetDetector(const OnsetOptions& options, int sampleRate, int frameSize)
    : options(options), bandOfBin(static_cast<size_t>(frameSize / 2 + 1), -1) {
    const float binHz = static_cast<float>(sampleRate) / static_cast<float>(frameSize);
    int lastBand = -1;
    for (size_t k = 1; k < bandOfBin.size(); ++k) {
        const float hz = static_cast<float>(k) * binHz;
        if (hz < options.minFrequency) {
            continue;
        }
        // Low bins are wider than a band: each becomes a band of its own.
        const int band = static_cast<int>(std::floor(options.bandsPerOctave * std::log2(hz / options.minFrequency)));
        if (band != lastBand) {
            lastBand = band;
            binsInBand.push_back(0.0f);
        }
        bandOfBin[k] = static_cast<int>(binsInBand.size()) - 1;
        binsInBand.back() += 1.0f;
    }
    bandCount = static_cast<int>(binsInBand.size());
    previous.assign(binsInBand.size(), 0.0f);
    current.assign(binsInBand.size(), 0.0f);
}

void OnsetDetector::AddFrame(std::span<const float> magnitudes) {
    std::fill(current.begin(), current.end(), 0.0f);
    for (size_t k = 0; k < std::min(magnitudes.size(), bandOfBin.size()); ++k) {
        if (bandOfBin[k] >= 0) {
            current[static_cast<size_t>(bandOfBin[k])] += magnitudes[k];
        }
    }
    for (size_t b = 0; b < current.size(); ++b) {
        current[b] = std::log1p(options.compression * current[b] / binsInBand[b]);
    }
    // The previous frame is widened by one band each way, so that a partial
    // sliding into its neighbour band, or the leakage of a note cut short,
    // does not read as a new onset. The first frame rises from silence.
    double rise = 0.0;
    const size_t last = current.size() - std::min<size_t>(current.size(), 1);
    for (size_t b = 0; b < current.size(); ++b) {
        const float before = std::max({previous[b], previous[b > 0 ? b - 1 : 0], previous[std::min(b + 1, last)]});
        rise += std::max(0.0f, current[b] - before);
    }
    flux.push_back(static_cast<float>(rise));
    std::swap(previous, current);
}

std::vector<OnsetPeak> OnsetDetector::Detect(float hopSeconds) const {
    return PickPeaks(flux, options, hopSeconds);
}

std::vector<OnsetPeak> OnsetDetector::PickPeaks(std::span<const float> flux, const OnsetOptions& options,
                                                float hopSeconds) {
    std::vector<OnsetPeak> peaks;
    const float maxFlux = Strongest(flux);
    if (!(maxFlux > MinFlux) || !(hopSeconds > 0.0f)) {
        return peaks;
    }
    std::vector<float> normal(flux.begin(), flux.end());
    for (float& value : normal) {
        value /= maxFlux;
    }
    const int minGapFrames = static_cast<int>(std::ceil(options.minGap / hopSeconds));
    std::vector<float> scratch;
    int last = -minGapFrames - 1;
    for (int i = 0; i < static_cast<int>(normal.size()); ++i) {
        const float value = normal[static_cast<size_t>(i)];
        if (i - last < minGapFrames || !IsLocalMax(normal, i, options.peakRadius)) {
            continue;
        }
        if (value > WindowMedian(normal, i, options.medianRadius, scratch) + options.delta) {
            peaks.push_back({i, std::min(value, 1.0f)});
            last = i;
        }
    }
    return peaks;
}

}  // namespace engine
