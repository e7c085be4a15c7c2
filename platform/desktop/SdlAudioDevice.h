#pragma once
// Real sound through SDL: float stereo at 48 kHz, asking for 256-frame
// buffers (5.3 ms) and playing from the buffer the device grants, the mixer
// running in SDL's audio callback. Without a usable sound device it
// falls back to SDL's dummy driver, which takes audio and plays nothing.
#include "platform/audio/AudioDevice.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class SdlAudioDevice final : public AudioDevice {
public:
    static constexpr int bufferFrames = 256;

    SdlAudioDevice() = default;
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    bool Open() override;
    void Close() override;
    bool isOpen() const override { return deviceId != 0; }
    // One granted buffer: what SDL holds between the mixer and the speaker.
    double outputLatency() const override;
    double mixTime() const override;
    std::string name() const override;

    bool usingDummyDriver() const { return dummy; }
    // The output's own name, or "default" where the driver names none.
    const std::string& deviceName() const { return device; }

    // Opens an SDL device (falling back to the dummy driver) and makes it
    // current; the null device when even that fails. A device StartOpening
    // began is waited for and taken.
    static AudioDevice& OpenAsCurrent();
    // As OpenAsCurrent, without waiting: false while a device StartOpening
    // began is still opening, and nothing is made current then.
    static bool OpenAsCurrentIfOpened();
    // Opens a device on a thread of its own: a missing sound card's probe
    // and the fall back to the dummy driver take tens of milliseconds, which
    // then pass while the window opens and the scene is built.
    static void StartOpening();
    // Waits for a device StartOpening began and closes it, when nobody took it.
    static void DropOpening();

private:
    static void Callback(void* user, std::uint8_t* stream, int bytes);
    bool StartSubsystem();
    bool OpenDevice();
    bool SwitchToDummy();
    void StopSubsystem();

    std::uint32_t deviceId = 0;
    int obtainedFrames = bufferFrames;
    bool dummy = false;
    // How this device brought up SDL's audio, so that Close undoes just that.
    bool startedSubsystem = false;
    bool startedDummy = false;
    bool external = false;  // someone else started the subsystem
    std::string driver;
    std::string device;
    std::atomic<std::int64_t> framesOut{0};
};

}  // namespace engine
