#include "platform/audio/AudioDevice.h"

#include "platform/audio/AudioMixer.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/engine/Log.h"

#include <atomic>

namespace engine {

std::unique_ptr<AudioDevice>& AudioDevice::Slot() {
    // The mixer is made first so that it outlives the device at exit: a
    // device thread may still be mixing while the device closes.
    AudioMixer::Instance();
    static std::unique_ptr<AudioDevice> current;
    return current;
}

AudioDevice* AudioDevice::Current() {
    return Slot().get();
}

namespace {
std::atomic<bool> deviceArriving{false};
}  // namespace

bool AudioDevice::arriving() { return deviceArriving.load(std::memory_order_acquire); }

void AudioDevice::SetArriving(bool arriving) { deviceArriving.store(arriving, std::memory_order_release); }

AudioDevice& AudioDevice::SetCurrent(std::unique_ptr<AudioDevice> device) {
    CloseCurrent();
    ++changes_;
    auto& slot = Slot();
    if (device && (device->isOpen() || device->Open())) {
        slot = std::move(device);
    } else {
        if (device) {
            Log::WarningF("Audio", "{} did not open: no sound", device->name());
        }
        slot = std::make_unique<NullAudioDevice>();
        slot->Open();
    }
    Log::InfoF("Audio", "Output: {}", slot->name());
    return *slot;
}

void AudioDevice::CloseCurrent() {
    auto& slot = Slot();
    // The next device may mix on a thread of its own.
    AudioMixer::Instance().SetOneThread(false);
    ++changes_;
    if (slot) {
        slot->Close();
        slot.reset();
    }
}

}  // namespace engine
