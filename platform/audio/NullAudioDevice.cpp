#include "platform/audio/NullAudioDevice.h"

#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

NullAudioDevice& NullAudioDevice::OpenAsCurrent() {
    auto device = std::make_unique<NullAudioDevice>();
    NullAudioDevice& opened = *device;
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

void NullAudioDevice::Advance(double seconds) {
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

void NullAudioDevice::MixFrames(std::int64_t count) {
    if (!open || count <= 0) {
        return;
    }
    AudioMixer& mixer = AudioMixer::Instance();
    if (!capturing) {
        // The mixer cuts the same blocks itself.
        while (count > 0) {
            const int chunk = static_cast<int>(std::min<std::int64_t>(count, 1 << 30));
            mixer.Advance(chunk);
            frames += chunk;
            count -= chunk;
        }
        return;
    }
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
    if (open) {
        AudioMixer::Instance().SetOutputLatencyFrames(std::llround(outputDelay * AudioMixer::sampleRate));
    }
}

}  // namespace engine
