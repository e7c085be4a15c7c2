// Analysis of a minute of stereo music-like audio: drums, hi-hats and chords
// at 128 bpm with a little noise, the load an imported song puts on it.
#include "platform/media/AudioAnalysis.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <thread>
#include <vector>

namespace {

// Builds one synthetic song before timing starts, then times a fresh analyser over that same
// buffer in each iteration. Beats are summed into a mono track, which is then interleaved as
// left/right pairs. The onset count comes from the last iteration.
constexpr int Rate = 44100;
constexpr float Seconds = 60.0f;

class Noise {
public:
    float Next() {
        // The fixed seed and wrapping unsigned arithmetic give the same samples on every run.
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly, so the result lies in [-1, 1).
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
    }

private:
    std::uint32_t seed = 7;
};

// Adds to what is there, so hits overlap; an hz of 0 selects noise. Samples past the end are
// dropped: the last beat's chord, starting near 59.73 s, would otherwise run to about 60.2 s.
void AddHit(std::vector<float>& out, float at, float seconds, float decay, float gain, Noise& noise, float hz) {
    const size_t start = static_cast<size_t>(at * Rate);
    for (size_t i = 0; i < static_cast<size_t>(seconds * Rate) && start + i < out.size(); ++i) {
        const float t = static_cast<float>(i) / Rate;
        const float body = hz > 0.0f ? std::sin(2.0f * std::numbers::pi_v<float> * hz * t) : noise.Next();
        out[start + i] += gain * body * std::exp(-t * decay);
    }
}

std::vector<float> Song() {
    std::vector<float> mono(static_cast<size_t>(Seconds * Rate), 0.0f);
    Noise noise;
    const float beat = 60.0f / 128.0f;
    const float chordHz[] = {220.0f, 277.2f, 329.6f};
    int k = 0;
    for (float t = 0.2f; t < Seconds; t += beat, ++k) {
        AddHit(mono, t, 0.15f, 12.0f, 0.6f, noise, k % 2 == 0 ? 60.0f : 0.0f);
        AddHit(mono, t + beat / 2.0f, 0.03f, 150.0f, 0.1f, noise, 0.0f);
        for (const float hz : chordHz) {
            // The chord shifts every four beats, 220 Hz becoming about 293.7 Hz.
            AddHit(mono, t, beat, 1.0f, 0.05f, noise, hz * (k % 8 < 4 ? 1.0f : 1.335f));
        }
    }
    std::vector<float> stereo;
    stereo.reserve(mono.size() * 2);
    for (const float s : mono) {
        // Opposite signs make the channels differ while their average stays the mono signal.
        const float n = 0.002f * noise.Next();
        stereo.push_back(s + n);
        stereo.push_back(s - n);
    }
    return stereo;
}

void AnalyseOneMinute(benchmark::State& state) {
    const std::vector<float> song = Song();
    size_t onsets = 0;
    for (auto _ : state) {
        engine::AudioAnalysis analysis;
        analysis.Start(song, 2, Rate);
        while (!analysis.isDone()) {
            // Polling can add a sleep interval to the measured time.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        onsets = analysis.onsets().size();
        benchmark::DoNotOptimize(onsets);
    }
    state.counters["onsets"] = static_cast<double>(onsets);
    state.counters["audio_s_per_s"] =
        benchmark::Counter(Seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

// The work runs on the analysis thread, so wall time is what counts.
BENCHMARK(AnalyseOneMinute)->Unit(benchmark::kMillisecond)->UseRealTime();
