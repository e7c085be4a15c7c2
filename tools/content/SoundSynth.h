/*
 * Mixes short sounds into a mono buffer whose length is fixed at construction. Tone, Sweep and
 * Noise each shape their samples with one shared envelope, add them at a start time and return the
 * object, so calls can be chained. Levels may pass full scale while mixing, because Finish scales
 * a copy at the end.
 */
#pragma once
// A tiny additive synthesiser for interface and effect sounds: enveloped
// tones with a few harmonics, pitch sweeps and filtered noise, mixed into
// one mono buffer.
#include "tools/content/SongModel.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace content {

class SoundSynth {
public:
    static constexpr int Rate = 44100;

    explicit SoundSynth(double seconds) : samples(static_cast<std::size_t>(seconds * Rate), 0.0f) {}

    // A bell-like tone: fast attack, exponential decay; `brightness` weighs
    // the upper partials.
    SoundSynth& Tone(double at, double freq, double length, double gain, double brightness = 0.3, double decay = 6.0) {
        return Sweep(at, freq, freq, length, gain, brightness, decay);
    }

    SoundSynth& Sweep(double at, double fromFreq, double toFreq, double length, double gain, double brightness = 0.2,
                      double decay = 4.0) {
        double phase = 0;
        const int count = static_cast<int>(length * Rate);
        for (int i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / Rate;
            // The glide is even in pitch, not in hertz: 440 to 880 passes 622 halfway. Both
            // frequencies must be above zero.
            const double freq = fromFreq * std::pow(toFreq / fromFreq, t / length);
            // Adding up the phase keeps the wave unbroken while the frequency moves.
            phase += 2.0 * Pi * freq / Rate;
            const double voice = std::sin(phase) + brightness * std::sin(2 * phase) + brightness * 0.5 * std::sin(3 * phase);
            // The divisor is the sum of the partials' weights, 1.3 at brightness 0.2, so the tone
            // stays within its gain.
            Add(at, i, gain * Envelope(t, length, decay) * voice / (1 + 1.5 * brightness));
        }
        return *this;
    }

    // Noise through a one-pole low-pass whose cutoff glides; `decay` shapes
    // the fade.
    SoundSynth& Noise(double at, double length, double gain, double fromCutoff, double toCutoff, double decay = 8.0) {
        // A fixed seed gives the same noise on every call and so repeatable output.
        Prng random(0x5eed);
        double low = 0;
        const int count = static_cast<int>(length * Rate);
        for (int i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / Rate;
            const double cutoff = fromCutoff + (toCutoff - fromCutoff) * t / length;
            // The share of the distance to the new sample covered in one step: about 0.13 at a
            // 1000 Hz cutoff, and closer to 1 as the cutoff rises.
            const double k = 1.0 - std::exp(-2.0 * Pi * cutoff / Rate);
            const double white = static_cast<double>(random.Below(20001) - 10000) / 10000.0;
            low += k * (white - low);
            Add(at, i, gain * Envelope(t, length, decay) * low * 2.0);
        }
        return *this;
    }

    // Peak-normalised to `peak` of full scale, with a short fade at the end.
    std::vector<float> Finish(double peak = 0.8) const {
        std::vector<float> out = samples;
        float largest = 0;
        for (const float s : out) largest = std::max(largest, std::abs(s));
        // A silent buffer stays silent instead of dividing by zero.
        const float scale = largest > 0 ? static_cast<float>(peak) / largest : 0.0f;
        // 220 samples, about 5 ms, or the whole buffer if that is shorter.
        const std::size_t fade = std::min<std::size_t>(out.size(), Rate / 200);
        for (std::size_t i = 0; i < out.size(); ++i) {
            const std::size_t left = out.size() - i;
            const float tail = left < fade ? static_cast<float>(left) / static_cast<float>(fade) : 1.0f;
            out[i] *= scale * tail;
        }
        return out;
    }

private:
    static constexpr double Pi = 3.14159265358979323846;

    static double Envelope(double t, double length, double decay) {
        // Rises over 4 ms, or a quarter of a very short sound, to avoid a click at the start.
        const double attack = std::min(0.004, length / 4);
        if (t < attack) return t / attack;
        return std::exp(-decay * (t - attack) / length * 2.0);
    }

    void Add(double at, int i, double value) {
        // Samples past the end of the buffer are dropped, so a long sound is cut off there. The
        // start time must not be negative.
        const auto index = static_cast<std::size_t>(at * Rate) + static_cast<std::size_t>(i);
        if (index < samples.size()) samples[index] += static_cast<float>(value);
    }

    std::vector<float> samples;
};

}  // namespace content
