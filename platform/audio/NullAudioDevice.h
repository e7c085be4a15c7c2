#pragma once
// A device without a sound card or a thread: the owner advances it by game
// time and it mixes exactly that much audio, so playback follows the game's
// clock and runs the same every time.
#include "platform/audio/AudioDevice.h"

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
    void Advance(double seconds);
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
