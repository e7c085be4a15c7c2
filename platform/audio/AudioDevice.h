#pragma once
// Where the mixer's output goes. One device is current at a time; when the
// device given cannot open, the null device takes its place so that the game
// runs (silently) without a sound card.
#include <memory>
#include <string>

namespace engine {

class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    virtual bool Open() = 0;
    virtual void Close() = 0;
    virtual bool isOpen() const = 0;
    // Seconds between the mixer handing out audio and it being heard.
    virtual double outputLatency() const = 0;
    // Seconds of audio this device has taken from the mixer since it opened.
    virtual double mixTime() const = 0;
    virtual std::string name() const = 0;

    static AudioDevice* Current();
    // Closes the current device and opens device in its place; when it does
    // not open, a NullAudioDevice is opened instead. Returns the device now
    // current.
    static AudioDevice& SetCurrent(std::unique_ptr<AudioDevice> device);
    // Closes and drops the current device.
    static void CloseCurrent();
    // Counts each time the current device is set or dropped, so that a pointer
    // kept from Current() can tell it is stale even if an address is reused.
    // Inline: whoever keeps such a pointer asks every frame.
    static unsigned long changes() { return changes_; }
    // Whether a device is still opening elsewhere and will be made current
    // in a later frame: what reads the device's latency waits for it.
    static bool arriving();
    static void SetArriving(bool arriving);

private:
    static std::unique_ptr<AudioDevice>& Slot();
    static inline constinit unsigned long changes_ = 0;
};

}  // namespace engine
