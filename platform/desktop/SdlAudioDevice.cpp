#include "platform/desktop/SdlAudioDevice.h"

#include "platform/audio/AudioMixer.h"
#include "platform/engine/Log.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <thread>

namespace engine {

namespace {

constexpr const char* tag = "Audio";

// What SDL calls the output it opens for no name; "default" when the driver
// names none (the dummy and disk drivers, older servers).
std::string DefaultDeviceName() {
    char* name = nullptr;
    SDL_AudioSpec spec{};
    std::string found = "default";
    if (SDL_GetDefaultAudioInfo(&name, &spec, 0) == 0 && name != nullptr && name[0] != '\0') found = name;
    SDL_free(name);
    return found;
}

// "32-bit float", "16-bit signed", ...: the sample format the device took.
std::string FormatName(SDL_AudioFormat format) {
    const char* kind = SDL_AUDIO_ISFLOAT(format) ? "float" : SDL_AUDIO_ISSIGNED(format) ? "signed" : "unsigned";
    return std::to_string(SDL_AUDIO_BITSIZE(format)) + "-bit " + kind;
}

std::string ChannelsName(int channels) {
    static constexpr const char* names[] = {"no channels", "mono", "stereo"};
    return channels >= 0 && channels < 3 ? names[channels] : std::to_string(channels) + " channels";
}

// The device StartOpening is opening, or has opened, until it is taken.
struct EarlyDevice {
    std::thread opener;
    std::unique_ptr<SdlAudioDevice> device;
    // Set by the opener as its last step.
    std::atomic<bool> done{false};
    // A program that never took it still waits for the thread before it ends.
    ~EarlyDevice() {
        if (opener.joinable()) opener.join();
    }
};

EarlyDevice& Early() {
    static EarlyDevice early;
    return early;
}

// The device StartOpening began, once its thread is done; null when none was begun.
std::unique_ptr<SdlAudioDevice> TakeEarly() {
    EarlyDevice& early = Early();
    if (early.opener.joinable()) early.opener.join();
    return std::move(early.device);
}

}  // namespace

void SdlAudioDevice::StartOpening() {
    EarlyDevice& early = Early();
    if (early.opener.joinable() || early.device) return;
    early.device = std::make_unique<SdlAudioDevice>();
    early.done.store(false, std::memory_order_relaxed);
    early.opener = std::thread([&early, device = early.device.get()] {
        device->Open();
        early.done.store(true, std::memory_order_release);
    });
}

void SdlAudioDevice::DropOpening() {
    TakeEarly().reset();
    AudioDevice::SetArriving(false);
}

bool SdlAudioDevice::OpenAsCurrentIfOpened() {
    EarlyDevice& early = Early();
    if (early.opener.joinable() && !early.done.load(std::memory_order_acquire)) return false;
    OpenAsCurrent();
    return true;
}

SdlAudioDevice::~SdlAudioDevice() {
    Close();
}

AudioDevice& SdlAudioDevice::OpenAsCurrent() {
    std::unique_ptr<SdlAudioDevice> early = TakeEarly();
    if (!early) return AudioDevice::SetCurrent(std::make_unique<SdlAudioDevice>());
    if (early->isOpen()) return AudioDevice::SetCurrent(std::move(early));
    // Its try is over and logged: a second one would fail the same way.
    Log::WarningF(tag, "{} did not open: no sound", early->name());
    return AudioDevice::SetCurrent(nullptr);
}

bool SdlAudioDevice::Open() {
    if (isOpen()) {
        return true;
    }
    if (StartSubsystem() && OpenDevice()) {
        return true;
    }
    if (!SwitchToDummy() || !OpenDevice()) {
        Log::ErrorF(tag, "Even the dummy driver did not open: {}", SDL_GetError());
        StopSubsystem();
        return false;
    }
    return true;
}

bool SdlAudioDevice::StartSubsystem() {
    if (SDL_WasInit(SDL_INIT_AUDIO) != 0) {
        external = true;
        return true;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::WarningF(tag, "SDL audio did not start: {}", SDL_GetError());
        return false;
    }
    startedSubsystem = true;
    return true;
}

bool SdlAudioDevice::OpenDevice() {
    SDL_AudioSpec want{};
    want.freq = AudioMixer::sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = bufferFrames;
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Only the buffer size may change: SDL converts rate and format to what
    // the hardware wants, so the mixer always sees this format, while the
    // buffer it hands back is the one the device really plays from.
    deviceId = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (deviceId == 0) {
        Log::WarningF(tag, "No sound device opened: {}", SDL_GetError());
        return false;
    }
    obtainedFrames = have.samples > 0 ? have.samples : bufferFrames;
    const char* current = SDL_GetCurrentAudioDriver();
    driver = current ? current : "unknown";
    device = DefaultDeviceName();
    // What the device granted, not what was asked: a driver may hand back a
    // larger buffer, and that buffer is the latency a player hears.
    Log::InfoF(tag, "Opened {} on {}: {} Hz, {} {}, {} frames a buffer (asked for {}), output latency {:.1f} ms",
               name(), device, have.freq, FormatName(have.format), ChannelsName(have.channels), obtainedFrames,
               bufferFrames, outputLatency() * 1000.0);
    framesOut.store(0, std::memory_order_relaxed);
    AudioMixer& mixer = AudioMixer::Instance();
    mixer.SetOutputLatencyFrames(obtainedFrames);
    mixer.SetClockInterpolation(true);
    SDL_PauseAudioDevice(deviceId, 0);
    return true;
}

bool SdlAudioDevice::SwitchToDummy() {
    Log::Warning(tag, "No sound device: using the dummy driver");
    if (SDL_WasInit(SDL_INIT_AUDIO) != 0) {
        SDL_AudioQuit();
    }
    if (SDL_AudioInit("dummy") != 0) {
        return false;
    }
    // Started by hand when no subsystem holds it: Close must stop it then.
    startedDummy = !startedSubsystem && !external;
    dummy = true;
    return true;
}

void SdlAudioDevice::StopSubsystem() {
    if (startedSubsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    } else if (startedDummy) {
        SDL_AudioQuit();
    }
    startedSubsystem = false;
    startedDummy = false;
    external = false;
}

void SdlAudioDevice::Close() {
    if (deviceId == 0) {
        return;
    }
    // Returns once the callback has finished its last run.
    SDL_CloseAudioDevice(deviceId);
    deviceId = 0;
    AudioMixer& mixer = AudioMixer::Instance();
    mixer.SetClockInterpolation(false);
    mixer.SetOutputLatencyFrames(0);
    StopSubsystem();
}

double SdlAudioDevice::outputLatency() const {
    return static_cast<double>(obtainedFrames) / AudioMixer::sampleRate;
}

double SdlAudioDevice::mixTime() const {
    return static_cast<double>(framesOut.load(std::memory_order_relaxed)) / AudioMixer::sampleRate;
}

std::string SdlAudioDevice::name() const {
    return "SDL audio (" + (driver.empty() ? std::string("closed") : driver) + ")";
}

void SdlAudioDevice::Callback(void* user, std::uint8_t* stream, int bytes) {
    auto& self = *static_cast<SdlAudioDevice*>(user);
    const int frames = bytes / static_cast<int>(2 * sizeof(float));
    AudioMixer::Instance().Mix(reinterpret_cast<float*>(stream), frames);
    self.framesOut.fetch_add(frames, std::memory_order_relaxed);
}

}  // namespace engine
