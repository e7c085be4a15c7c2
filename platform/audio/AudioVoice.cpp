#include "platform/audio/AudioVoice.h"

#include "platform/audio/AudioMixer.h"

#include <cmath>

namespace engine {

AudioVoice::AudioVoice(std::shared_ptr<AudioClip> clip, double position) : voiceClip(std::move(clip)) {
    Seek(position);
}

void AudioVoice::Seek(double position) {
    currentPosition = position;
    anchorPosition = position;
    anchorFrames = 0;
}

int AudioVoice::CountToEnd(int frames, double step) const {
    const double length = voiceClip->samples();
    double p = currentPosition;
    int k = 0;
    // Eight steps that surely stay short of the end need no test each: the
    // same sums in the same order, so p lands where the one-by-one walk would.
    if (step >= 0.0) {
        while (k + 8 <= frames && p + 8.0 * step + 1.0 < length) {
            for (int i = 0; i < 8; ++i) p += step;
            k += 8;
        }
    }
    for (; k < frames && p < length; ++k) {
        p += step;
    }
    return k;
}

AudioVoice::Block AudioVoice::Render(float* out, int frames, float pitch, bool loop, float gainFrom, float gainTo) {
    // Not heard: only the position moves on, as the loop below would move it.
    if (out == nullptr) return Skip(frames, pitch, loop);
    if (!voiceClip || frames <= 0) {
        return {0, false};
    }
    const double length = voiceClip->samples();
    if (length <= 0.0 || (!loop && currentPosition >= length)) {
        currentPosition = length;
        return {0, true};
    }
    Anchor(pitch);
    const double step = Step(pitch);
    // A clip still streaming in is waited for up to the frames this block
    // reads; a block that is not heard reads none.
    const double reach = currentPosition + step * frames + 2.0;
    const auto needed = static_cast<std::int64_t>(reach < length ? reach : length);
    const auto pcm = voiceClip->PcmWith(needed);
    const int channels = voiceClip->channels();
    const int right = channels > 1 ? 1 : 0;
    const auto last = static_cast<std::int64_t>(length) - 1;
    const float gainStep = (gainTo - gainFrom) / static_cast<float>(frames);
    const bool audible = pcm && step > 0.0;
    double p = currentPosition;
    int k = 0;
    for (; audible && k < frames; ++k) {
        if (p >= length) {
            if (!loop) {
                break;
            }
            p -= length * std::floor(p / length);
            if (p >= length) {
                p = 0.0;  // rounding at the very end of the clip
            }
        }
        {
            const auto i = static_cast<std::int64_t>(p);
            const std::int64_t j = i < last ? i + 1 : (loop ? 0 : i);
            const auto frac = static_cast<float>(p - static_cast<double>(i));
            const std::int16_t* a = pcm->data() + i * channels;
            const std::int16_t* b = pcm->data() + j * channels;
            const float gain = gainFrom + gainStep * static_cast<float>(k);
            const float left = Pcm16ToFloat(a[0]) + (Pcm16ToFloat(b[0]) - Pcm16ToFloat(a[0])) * frac;
            const float rightValue = Pcm16ToFloat(a[right]) + (Pcm16ToFloat(b[right]) - Pcm16ToFloat(a[right])) * frac;
            out[2 * k] += left * gain;
            out[2 * k + 1] += rightValue * gain;
        }
        p += step;
    }
    if (!audible) {
        k = CountFrames(frames, step, loop);
    }
    return MoveOn(k, frames, pitch, loop, length);
}

void AudioVoice::Wrap(double& exact, double length) {
    const double wraps = std::floor(exact / length);
    anchorPosition -= wraps * length;
    exact -= wraps * length;
}

}  // namespace engine
