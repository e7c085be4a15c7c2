// A packaged song really reaches the sound device: SDL's disk driver writes
// what it was given to a file, which the test reads back.
#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/desktop/SdlAudioDevice.h"
#include "platform/engine/Log.h"
#include "tests/support/TestFolder.h"

#include <SDL.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(SdlAudioPlayback, APackagedSongIsMixedIntoTheDevice) {
    const std::filesystem::path song = std::filesystem::path(GAME_FIXTURES_DIR) / ".." / ".." / "resources" /
                                       "tracks" / "sunrise_run_Easy.mp3";
    if (!std::filesystem::exists(song)) GTEST_SKIP() << "no packaged song";
    const TestFolder folder("disk-audio");
    const std::string out = folder.File("mixed.raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    engine::Log::SetConsole(false);

    const engine::AudioDecodeResult decoded = engine::AudioDecoder::Decode(song, "sunrise_run_Easy");
    ASSERT_NE(decoded.clip, nullptr) << decoded.error;
    {
        engine::AudioSource source;
        source.SetClip(decoded.clip);
        source.SetTime(20.0);  // past the intro, where the whole band plays
        engine::SdlAudioDevice::OpenAsCurrent();
        source.Play();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        engine::AudioDevice::CloseCurrent();
    }
    SDL_Quit();
    engine::Log::SetConsole(true);

    std::ifstream file(out, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 4096u);
    // The device is opened as 32-bit float stereo.
    const auto* samples = reinterpret_cast<const float*>(bytes.data());
    const std::size_t count = bytes.size() / sizeof(float);
    std::size_t loud = 0;
    for (std::size_t i = 0; i < count; ++i) loud += std::fabs(samples[i]) > 0.01f ? 1 : 0;
    EXPECT_GT(loud, count / 10) << "the device got mostly silence";
}

// The delay a player hears is what the device granted, the mixer takes the
// same buffer off its positions, and one log line says what was opened.
TEST(SdlAudioPlayback, TheOpenedDeviceReportsAndLogsItsOutputLatency) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::Log::SetConsole(false);
    std::vector<std::string> lines;
    const auto sink = engine::Log::AddSink([&lines](engine::LogLevel, std::string_view line) { lines.emplace_back(line); });
    engine::AudioDevice& device = engine::SdlAudioDevice::OpenAsCurrent();
    const double latency = device.outputLatency();
    const std::string name = device.name();
    const std::int64_t mixerLatency = engine::AudioMixer::Instance().outputLatencyFrames();
    engine::AudioDevice::CloseCurrent();
    SDL_Quit();
    engine::Log::RemoveSink(sink);
    engine::Log::SetConsole(true);

    ASSERT_EQ(name, "SDL audio (dummy)");
    // Whole frames of one buffer at the mixer's rate.
    const double frames = latency * engine::AudioMixer::sampleRate;
    EXPECT_GT(frames, 0.0);
    EXPECT_NEAR(frames, std::round(frames), 1e-6);
    EXPECT_EQ(mixerLatency, std::lround(frames));
    const std::string said = fmt::format(
        "[Audio] Opened SDL audio (dummy) on default: 48000 Hz, 32-bit float stereo, {} frames a buffer (asked for "
        "{}), output latency {:.1f} ms",
        std::lround(frames), engine::SdlAudioDevice::bufferFrames, latency * 1000.0);
    EXPECT_NE(std::find(lines.begin(), lines.end(), said), lines.end()) << said;
}

// On SDL's dummy driver, with the console quiet, counting the devices opened.
struct OpensCounted {
    int opened = 0;
    std::uint64_t sink = 0;
    OpensCounted() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        engine::Log::SetConsole(false);
        sink = engine::Log::AddSink(
            [this](engine::LogLevel, std::string_view line) { opened += line.starts_with("[Audio] Opened") ? 1 : 0; });
    }
    ~OpensCounted() {
        engine::Log::RemoveSink(sink);
        engine::Log::SetConsole(true);
    }
};

// A device begun while the window opens is the one made current, opened
// once; one nobody takes is closed with SDL's audio.
TEST(SdlAudioPlayback, ADeviceBegunEarlyIsTakenOrClosed) {
    OpensCounted opens;
    engine::SdlAudioDevice::StartOpening();
    engine::AudioDevice& device = engine::SdlAudioDevice::OpenAsCurrent();
    const std::string name = device.name();
    const bool open = device.isOpen();
    engine::AudioDevice::CloseCurrent();
    engine::SdlAudioDevice::StartOpening();
    engine::SdlAudioDevice::DropOpening();
    const bool audioLeft = SDL_WasInit(SDL_INIT_AUDIO) != 0;
    SDL_Quit();

    EXPECT_EQ(name, "SDL audio (dummy)");
    EXPECT_TRUE(open);
    EXPECT_EQ(opens.opened, 2);
    EXPECT_FALSE(audioLeft);
}

// The first frames do not wait for a device still opening: each asks again
// until it is open, and it is then made current, opened once.
TEST(SdlAudioPlayback, ADeviceStillOpeningIsTakenByALaterAsk) {
    OpensCounted opens;
    engine::SdlAudioDevice::StartOpening();
    bool taken = false;
    for (int ask = 0; ask < 500 && !taken; ++ask) {
        taken = engine::SdlAudioDevice::OpenAsCurrentIfOpened();
        if (!taken) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const engine::AudioDevice* device = engine::AudioDevice::Current();
    const std::string name = device ? device->name() : "";
    const bool open = device && device->isOpen();
    const bool askedAgain = engine::SdlAudioDevice::OpenAsCurrentIfOpened();
    engine::AudioDevice::CloseCurrent();
    SDL_Quit();

    EXPECT_TRUE(taken);
    EXPECT_EQ(name, "SDL audio (dummy)");
    EXPECT_TRUE(open);
    EXPECT_TRUE(askedAgain) << "with nothing opening, an ask opens at once";
    EXPECT_EQ(opens.opened, 2);
}

}  // namespace
