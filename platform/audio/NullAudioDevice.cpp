/*
 * Steps the shared mixer by exact frame counts and keeps its own tally of them, from which the mix
 * time follows. Opening restarts the tally and the rounding carry and hands the mixer its clock
 * settings, so stepping does nothing before that. With capture on, audio is really mixed and kept;
 * otherwise the mixer is only moved on.
 */
#include "platform/audio/NullAudioDevice.h"

#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

NullAudioDevice& NullAudioDevice::OpenAsCurrent() {
    auto device = std::make_unique<NullAudioDevice>();
    NullAudioDevice& opened = *device;
    // Moving the pointer leaves the device where it is, so the reference taken above still holds
    // afterwards.
    AudioDevice::SetCurrent(std::move(device));  // a null device always opens
    return opened;
}

bool NullAudioDevice::Open() {
    open = true;
    frames = 0;
    carry = 0.0;
    AudioMixer& mixer = AudioMixer::Instance();
    mixer.SetClockInterpolation(false);
    mixer.SetOutputLatencyFrames(std::llround(outputDelay * AudioMixer::sampleRate));
    return true;
}

void NullAudioDevice::Close() {
    open = false;
}

double NullAudioDevice::mixTime() const {
    return static_cast<double>(frames) / AudioMixer::sampleRate;
}

void NullAudioDevice::MixFrames(std::int64_t count) {
    if (!open || count <= 0) {
        return;
    }
    AudioMixer& mixer = AudioMixer::Instance();
    if (!capturing) {
        // The mixer cuts the same blocks itself.
        while (count > 0) {
            // The mixer takes an int, so 3,000,000,000 frames go as two chunks of 1,073,741,824
            // and one of 852,516,352.
            const int chunk = static_cast<int>(std::min<std::int64_t>(count, 1 << 30));
            mixer.Advance(chunk);
            frames += chunk;
            count -= chunk;
        }
        return;
    }
    // Two floats per frame, left and right interleaved.
    scratch.resize(static_cast<std::size_t>(AudioMixer::maxBlockFrames) * 2);
    while (count > 0) {
        const int block = static_cast<int>(std::min<std::int64_t>(count, AudioMixer::maxBlockFrames));
        mixer.Mix(scratch.data(), block);
        capture.insert(capture.end(), scratch.begin(), scratch.begin() + 2 * block);
        frames += block;
        count -= block;
    }
}

void NullAudioDevice::SetOutputDelay(double seconds) {
    outputDelay = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
    // While closed the delay is only stored, and Open passes it on.
    if (open) {
        AudioMixer::Instance().SetOutputLatencyFrames(std::llround(outputDelay * AudioMixer::sampleRate));
    }
}

}  // namespace engine
