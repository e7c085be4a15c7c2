#include "platform/media/BeatTracker.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float EnvelopeStep = 0.005f;  // seconds per envelope sample
constexpr float EnvelopeSigma = 0.015f;  // onset spread in the envelope
constexpr float PeriodRange = 0.05f;     // the fitted period stays this close to the detector's
constexpr float PeriodStep = 0.0005f;
// Below this tempo a doubled grid is tried: the detector often reads a song
// with kick and snare on alternate beats at half its tempo.
constexpr float SlowTempo = 80.0f;
// Share of the lines between the slow beats that must hold an onset.
constexpr float DoubleShare = 0.5f;
constexpr float FitWindow = 0.06f;  // seconds around a grid line that an onset counts for the fit
// Tempos and lengths outside these are not music; they bound the grid loops.
constexpr float MinBpm = 20.0f;
constexpr float MaxBpm = 400.0f;
constexpr float MaxDuration = 4.0f * 3600.0f;

struct Grid {
    float phase = 0.0f;
    float period = 0.0f;
    float score = 0.0f;  // mean onset envelope on the grid lines
};

std::vector<OnsetFeature> Strongest(std::span<const OnsetFeature> onsets, float duration) {
    std::vector<float> strengths;
    for (const OnsetFeature& o : onsets) {
        strengths.push_back(o.strength);
    }
    const auto middle = strengths.begin() + static_cast<long>(strengths.size() / 2);
    std::nth_element(strengths.begin(), middle, strengths.end());
    std::vector<OnsetFeature> strong;
    for (const OnsetFeature& o : onsets) {
        if (o.strength >= *middle && o.time >= 0.0f && o.time <= duration) {
            strong.push_back(o);
        }
    }
    return strong;
}

// Onset strengths spread into a smooth curve, so that the grid score changes
// gently with the phase.
std::vector<float> Envelope(std::span<const OnsetFeature> onsets, float duration) {
    std::vector<float> envelope(static_cast<size_t>(duration / EnvelopeStep) + 2, 0.0f);
    const int radius = static_cast<int>(std::ceil(3.0f * EnvelopeSigma / EnvelopeStep));
    for (const OnsetFeature& o : onsets) {
        const int centre = static_cast<int>(std::lround(o.time / EnvelopeStep));
        for (int d = -radius; d <= radius; ++d) {
            const int at = centre + d;
            if (at >= 0 && at < static_cast<int>(envelope.size())) {
                const float x = static_cast<float>(d) * EnvelopeStep / EnvelopeSigma;
                envelope[static_cast<size_t>(at)] += o.strength * std::exp(-0.5f * x * x);
            }
        }
    }
    return envelope;
}

float GridScore(std::span<const float> envelope, const Grid& grid, float duration) {
    float sum = 0.0f;
    int beats = 0;
    for (float t = grid.phase; t < duration; t += grid.period, ++beats) {
        const float at = t / EnvelopeStep;
        const size_t i = static_cast<size_t>(at);
        const float frac = at - static_cast<float>(i);
        sum += envelope[i] * (1.0f - frac) + envelope[std::min(i + 1, envelope.size() - 1)] * frac;
    }
    return beats > 0 ? sum / static_cast<float>(beats) : 0.0f;
}

// Periods nearest the detector's come first so that ties keep its tempo.
Grid SearchGrid(std::span<const float> envelope, float basePeriod, float duration) {
    Grid best{0.0f, basePeriod, -1.0f};
    const int steps = static_cast<int>(std::lround(PeriodRange / PeriodStep));
    for (int n = 0; n <= 2 * steps; ++n) {
        const int offset = (n % 2 == 0 ? 1 : -1) * ((n + 1) / 2);
        const float period = basePeriod * (1.0f + static_cast<float>(offset) * PeriodStep);
        for (float phase = 0.0f; phase < period; phase += EnvelopeStep) {
            const float score = GridScore(envelope, {phase, period}, duration);
            if (score > best.score) {
                best = {phase, period, score};
            }
        }
    }
    return best;
}

// Halves the period when most lines between the beats hold an onset too.
// Any onset counts: the off lines often carry only weak ones (a soft kick
// between loud snares), so strength would hide them.
Grid Doubled(std::span<const OnsetFeature> onsets, const Grid& grid, float duration) {
    int lines = 0;
    int held = 0;
    for (float t = grid.phase + grid.period / 2.0f; t < duration; t += grid.period, ++lines) {
        const auto next = std::lower_bound(onsets.begin(), onsets.end(), t - 0.5f * FitWindow,
                                           [](const OnsetFeature& o, float time) { return o.time < time; });
        held += next != onsets.end() && next->time <= t + 0.5f * FitWindow ? 1 : 0;
    }
    if (lines == 0 || static_cast<float>(held) < DoubleShare * static_cast<float>(lines)) {
        return grid;
    }
    const float period = grid.period / 2.0f;
    return {std::fmod(grid.phase, period), period, grid.score};
}

// Weighted least squares of onset time against beat number, so that the
// grid lands on the onsets over the whole clip, not just on average.
Grid FitGrid(std::span<const OnsetFeature> onsets, Grid grid, float basePeriod) {
    double sw = 0.0, sk = 0.0, st = 0.0, skk = 0.0, skt = 0.0;
    const float window = std::min(0.25f * grid.period, FitWindow);
    for (const OnsetFeature& o : onsets) {
        const double k = std::round((o.time - grid.phase) / grid.period);
        const double error = o.time - (grid.phase + k * grid.period);
        if (k < 0.0 || std::abs(error) > window) {
            continue;
        }
        const double w = o.strength;
        sw += w;
        sk += w * k;
        st += w * o.time;
        skk += w * k * k;
        skt += w * k * o.time;
    }
    const double det = sw * skk - sk * sk;
    if (!(det > 1e-9 * sw * sw)) {
        return grid;
    }
    const double period = (sw * skt - sk * st) / det;
    const double phase = (st - period * sk) / sw;
    if (std::abs(period / basePeriod - 1.0) > PeriodRange) {
        return grid;
    }
    const double wrapped = phase - std::floor(phase / period) * period;
    return {static_cast<float>(wrapped), static_cast<float>(period), grid.score};
}

}  // namespace

BeatTracker::BeatTracker(int sampleRate) : detector(1, sampleRate) {}

BeatTracker::~BeatTracker() = default;

void BeatTracker::AddSamples(std::span<const float> mono) {
    // The detector works in place on what it is given.
    scratch.assign(mono.begin(), mono.end());
    if (!scratch.empty()) {
        detector.Add(scratch.data(), static_cast<int>(scratch.size()));
    }
}

float BeatTracker::Bpm() {
    const float bpm = detector.Bpm();
    return std::isfinite(bpm) && bpm > 0.0f ? bpm : 0.0f;
}

std::vector<BeatFeature> BeatTracker::PlaceBeats(float bpm, std::span<const OnsetFeature> onsets, float duration) {
    std::vector<BeatFeature> beats;
    if (!(bpm >= MinBpm && bpm <= MaxBpm) || onsets.empty() || !(duration > 0.0f && duration <= MaxDuration)) {
        return beats;
    }
    const float basePeriod = 60.0f / bpm;
    const std::vector<OnsetFeature> strong = Strongest(onsets, duration);
    if (strong.empty()) {
        return beats;
    }
    Grid grid = SearchGrid(Envelope(strong, duration), basePeriod, duration);
    if (60.0f / grid.period < SlowTempo) {
        grid = Doubled(onsets, grid, duration);
    }
    const float searched = grid.period;
    for (int pass = 0; pass < 3; ++pass) {
        grid = FitGrid(strong, grid, searched);
    }
    const float tempo = 60.0f / grid.period;
    // A grid line just before 0 belongs to an onset at 0 that was seen early.
    const float early = grid.phase - grid.period > -0.5f * FitWindow ? grid.phase - grid.period : grid.phase;
    for (int k = 0;; ++k) {
        const float t = early + static_cast<float>(k) * grid.period;
        if (t >= duration) {
            break;
        }
        beats.push_back({std::max(0.0f, t), grid.period, tempo});
    }
    return beats;
}

}  // namespace engine
