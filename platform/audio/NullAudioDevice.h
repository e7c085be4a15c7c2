#pragma once
// A device without a sound card or a thread: the owner advances it by game
// time and it mixes exactly that much audio, so playback follows the game's
// clock and runs the same every time.
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioMixer.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace engine {

class NullAudioDevice final : public AudioDevice {
public:
    bool Open() override;
    void Close() override;
    bool isOpen() const override { return open; }
    double outputLatency() const override { return outputDelay; }
    double mixTime() const override;
    std::string name() const override { return "null audio device"; }

    // Mixes round(seconds * 48000) frames, carrying the rounding over to the
    // next call so that many small steps add up exactly. Nothing while closed.
    // Inline: whoever steps the device does so every frame.
    void Advance(double seconds) {
        if (!open || !std::isfinite(seconds) || seconds <= 0.0) {
            return;
        }
        const double wanted = seconds * AudioMixer::sampleRate + carry;
        // llround, as wanted stays above -0.5: the fraction after truncating is exact.
        auto count = static_cast<std::int64_t>(wanted);
        if (wanted - static_cast<double>(count) >= 0.5) ++count;
        carry = wanted - static_cast<double>(count);
        // Unheard, as in a headless run, the mixer takes the frames in one call,
        // the last thing done here: nothing mixed reads the device's count.
        if (!capturing && count > 0 && count <= 1 << 30) {
            frames += count;
            AudioMixer::Instance().Advance(static_cast<int>(count));
            return;
        }
        MixFrames(count);
    }
    // Mixes exactly frames frames.
    void MixFrames(std::int64_t frames);

    // Pretends the output is heard this late, so that positions lag.
    void SetOutputDelay(double seconds);

    // Keeps everything mixed, as interleaved stereo, for tests to read.
    // Without it nobody hears the output and none is produced: sources only
    // move on.
    void SetCapture(bool on) { capturing = on; }
    const std::vector<float>& captured() const { return capture; }
    void ClearCapture() { capture.clear(); }

    std::int64_t framesMixed() const { return frames; }

    // Makes a new null device current and hands it back for stepping.
    static NullAudioDevice& OpenAsCurrent();

private:
    bool open = false;
    bool capturing = false;
    double outputDelay = 0.0;
    double carry = 0.0;
    std::int64_t frames = 0;
    std::vector<float> scratch;
    std::vector<float> capture;
};

}  // namespace engine
