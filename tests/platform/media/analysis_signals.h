/*
 * Builds signals in memory and the numbers to judge an analysis by. ClickTrack and ClickTimes take
 * the same tempo and first click, one giving samples and the other the matching times. Melody
 * renders a list of Tone entries through MidiFrequency, while MidiPitchClass gives the class
 * expected for the same note. FMeasure then scores detected times against expected ones.
 */
#pragma once
// Generated test signals for the audio analysis: click tracks and melodies
// with known onset times and pitches.
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace analysis_test {

struct Tone {
    float time = 0.0f;    // seconds
    float length = 0.0f;  // seconds
    int midiNote = 69;
    bool triangle = false;
};

// Note 69 is 440 Hz and 12 notes double the frequency, so 81 gives 880 Hz.
inline float MidiFrequency(int midiNote) {
    return 440.0f * std::pow(2.0f, static_cast<float>(midiNote - 69) / 12.0f);
}

// Counted from A, as the analysis reports it.
inline int MidiPitchClass(int midiNote) {
    // The remainder of a negative number is negative in C++, so 12 is added before the second one:
    // note 60 gives -9, then 3.
    return ((midiNote - 69) % 12 + 12) % 12;
}

// Short decaying noise bursts (fixed seed) on every beat.
inline std::vector<float> ClickTrack(float bpm, float seconds, int rate, float firstClick = 0.0f) {
    std::vector<float> out(static_cast<size_t>(seconds * static_cast<float>(rate)), 0.0f);
    // Set anew on each call, so equal arguments give equal samples, yet it runs on from click to
    // click so the bursts differ.
    std::uint32_t seed = 12345;
    const size_t clickLength = static_cast<size_t>(0.01f * static_cast<float>(rate));
    for (float t = firstClick; t < seconds; t += 60.0f / bpm) {
        const size_t start = static_cast<size_t>(std::lround(t * static_cast<float>(rate)));
        for (size_t i = 0; i < clickLength && start + i < out.size(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            // The top 24 bits fit a float exactly, and scaling maps them to -1 up to but not
            // including 1.
            const float noise = static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
            // The 2 ms time constant brings the level down to about e^-5, or 0.7 %, when the burst
            // stops at 10 ms.
            out[start + i] = 0.8f * noise * std::exp(-static_cast<float>(i) / (0.002f * static_cast<float>(rate)));
        }
    }
    return out;
}

inline std::vector<float> ClickTimes(float bpm, float seconds, float firstClick = 0.0f) {
    std::vector<float> times;
    // Steps exactly as ClickTrack does, so both build up the same float rounding and stay in line.
    for (float t = firstClick; t < seconds; t += 60.0f / bpm) {
        times.push_back(t);
    }
    return times;
}

// Tones with a 3 ms attack and an exponential decay, summed into one signal.
inline std::vector<float> Melody(const std::vector<Tone>& tones, float seconds, int rate) {
    std::vector<float> out(static_cast<size_t>(seconds * static_cast<float>(rate)), 0.0f);
    const float r = static_cast<float>(rate);
    for (const Tone& tone : tones) {
        const float f = MidiFrequency(tone.midiNote);
        const size_t start = static_cast<size_t>(std::lround(tone.time * r));
        const size_t length = static_cast<size_t>(tone.length * r);
        for (size_t i = 0; i < length && start + i < out.size(); ++i) {
            const float t = static_cast<float>(i) / r;
            const float phase = std::fmod(f * t, 1.0f);
            // The triangle starts at its peak of 1 and the sine at 0; the attack ramp below keeps
            // the triangle from starting with a jump.
            const float wave = tone.triangle ? 4.0f * std::abs(phase - 0.5f) - 1.0f
                                             : std::sin(2.0f * std::numbers::pi_v<float> * phase);
            const float attack = std::min(1.0f, t / 0.003f);
            // Fades the last 10 ms to zero, so a tone's end does not click like a new onset.
            const float release = std::min(1.0f, (tone.length - t) / 0.01f);
            out[start + i] += 0.5f * wave * attack * release * std::exp(-t * 2.0f);
        }
    }
    return out;
}

// Precision and recall of `found` against `expected` within `tolerance`,
// each expected time matched at most once.
inline float FMeasure(const std::vector<float>& expected, const std::vector<float>& found, float tolerance) {
    if (expected.empty() || found.empty()) {
        return 0.0f;
    }
    std::vector<bool> used(found.size(), false);
    int hits = 0;
    for (const float e : expected) {
        for (size_t j = 0; j < found.size(); ++j) {
            // A found time is used up by its first match. Expected {1, 2} and found {1.01, 1.02,
            // 2} within 0.05 give 2 hits, precision 2/3, recall 1 and a score of 0.8.
            if (!used[j] && std::abs(found[j] - e) <= tolerance) {
                used[j] = true;
                ++hits;
                break;
            }
        }
    }
    const float precision = static_cast<float>(hits) / static_cast<float>(found.size());
    const float recall = static_cast<float>(hits) / static_cast<float>(expected.size());
    return precision + recall > 0.0f ? 2.0f * precision * recall / (precision + recall) : 0.0f;
}

}  // namespace analysis_test
