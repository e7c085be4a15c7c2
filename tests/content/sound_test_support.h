/*
 * Gives sound tests a fixture whose audio moves only with the frames they run, and makes the tones
 * they play. The fixture opens a null device and registers a system that advances it in the input
 * stage of a frame. The free functions build the same kind of sine tone as an in-memory clip, a
 * WAV file on disk or MP3 bytes, so a test can cover both direct playback and decoding.
 */
#pragma once
// Sound tests run on the null audio device, stepped by each frame's time, so
// that playback follows the test's clock exactly.
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/engine/Application.h"
#include "platform/engine/Time.h"
#include "tests/support/GameTest.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

class SoundTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::AudioMixer::Instance().Reset();
        device = &engine::NullAudioDevice::OpenAsCurrent();
        // The device advances by unscaled time, so playback continues when a test slows the game
        // or sets the time scale to zero.
        engine::Application::Instance().AddSystem(engine::FrameStage::Input, [this] {
            device->Advance(engine::Time::unscaledDeltaTime());
        });
    }
    void TearDown() override {
        // A test may have changed the time scale, so it goes back to 1 before the next one. The
        // base teardown then runs while the device is still open, and the device is closed after
        // it.
        engine::Time::SetTimeScale(1.0f);
        GameTest::TearDown();
        engine::AudioDevice::CloseCurrent();
        engine::AudioMixer::Instance().Reset();
    }

    // Runs frames until pred holds, at most maxSeconds of unscaled time.
    template <class Pred>
    bool RunUntil(Pred pred, double maxSeconds) {
        const double end = engine::Time::unscaledTime() + maxSeconds;
        // The predicate is checked before the time limit, so a condition that comes true in the
        // last frame still counts, and a limit of zero still checks it once. The limit uses
        // unscaled time, so the loop also ends when the time scale is zero.
        while (!pred()) {
            if (engine::Time::unscaledTime() >= end) return false;
            RunFrames(1);
        }
        return true;
    }

    engine::NullAudioDevice* device = nullptr;
};

// A clip of a steady tone, low rate to keep long clips small.
inline std::shared_ptr<engine::AudioClip> ToneClip(const std::string& name, double seconds, int frequency = 8000,
                                                   float level = 0.5f) {
    const int frames = static_cast<int>(std::lround(seconds * frequency));
    auto clip = engine::AudioClip::Create(name, frames, 1, frequency);
    std::vector<float> data(static_cast<std::size_t>(frames));
    // The wave moves 0.3 radians per sample whatever the rate, so frequency is the sample rate and
    // not the pitch. At 8000 samples a second the tone is about 382 Hz, and doubling the rate
    // doubles the pitch.
    for (int i = 0; i < frames; ++i) data[static_cast<std::size_t>(i)] = level * std::sin(0.3f * static_cast<float>(i));
    clip->SetData(data, 0);
    return clip;
}

// A mono 16-bit WAV file of a steady tone, written by hand so that tests need
// no encoder.
inline void WriteToneWav(const std::string& path, double seconds, int rate = 8000) {
    const auto frames = static_cast<std::uint32_t>(std::lround(seconds * rate));
    std::vector<std::uint8_t> bytes;
    // Writes the lowest byte first, as WAV requires, on any host. A rate of 8000 is 0x1F40 and
    // goes out in four bytes as 40 1F 00 00.
    const auto put = [&bytes](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    // Byte by byte: g++ 12 warns falsely (-Wstringop-overflow) on a ranged insert here.
    const auto tag = [&bytes](const char* text) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(text[i]));
    };
    tag("RIFF");
    // The RIFF size leaves out the first 8 bytes of the 44-byte header, hence 36 plus two bytes
    // per sample. One second at 8000 Hz gives 16036 here and a file of 16044 bytes.
    put(36 + frames * 2, 4);
    tag("WAVE");
    tag("fmt ");
    // The format block is 16 bytes long: PCM, one channel, the rate, the bytes per second, 2 bytes
    // per frame and 16 bits per sample. Changing the channels or the sample width means changing
    // the last three and both sizes that use frames * 2.
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(static_cast<std::uint32_t>(rate), 4);
    put(static_cast<std::uint32_t>(rate) * 2, 4);
    put(2, 2);
    put(16, 2);
    tag("data");
    put(frames * 2, 4);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const auto sample = static_cast<std::int16_t>(8000.0 * std::sin(0.3 * i));
        // Going through uint16_t keeps the two's complement bits of a negative sample, so -1 is
        // written as FF FF.
        put(static_cast<std::uint16_t>(sample), 2);
    }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// libsndfile writes MP3 through its virtual I/O into memory.
struct Mp3MemoryFile {
    // The callbacks are static because libsndfile takes plain function pointers; the object
    // reaches them as the user pointer and must outlive the open handle. They share one position,
    // at, for reading and writing.
    std::string bytes;
    sf_count_t at = 0;
    static Mp3MemoryFile& Of(void* user) { return *static_cast<Mp3MemoryFile*>(user); }
    static sf_count_t Length(void* user) { return static_cast<sf_count_t>(Of(user).bytes.size()); }
    static sf_count_t Seek(sf_count_t offset, int whence, void* user) {
        Mp3MemoryFile& f = Of(user);
        f.at = whence == SEEK_SET ? offset : whence == SEEK_CUR ? f.at + offset : Length(user) + offset;
        return f.at;
    }
    static sf_count_t Read(void* out, sf_count_t count, void* user) {
        Mp3MemoryFile& f = Of(user);
        // The count is cut to what is left, and to zero when the position lies past the end, so it
        // can't go negative.
        const sf_count_t n = std::max<sf_count_t>(0, std::min(count, Length(user) - f.at));
        std::memcpy(out, f.bytes.data() + f.at, static_cast<std::size_t>(n));
        f.at += n;
        return n;
    }
    static sf_count_t Write(const void* data, sf_count_t count, void* user) {
        Mp3MemoryFile& f = Of(user);
        const auto end = static_cast<std::size_t>(f.at + count);
        // The buffer only grows, so writing after a seek backwards replaces bytes in place and
        // keeps the rest. With 100 bytes held, 4 bytes written at position 10 leave the size at
        // 100 and the position at 14.
        if (end > f.bytes.size()) f.bytes.resize(end);
        std::memcpy(f.bytes.data() + f.at, data, static_cast<std::size_t>(count));
        f.at += count;
        return count;
    }
    static sf_count_t Tell(void* user) { return Of(user).at; }
};

// A mono MP3 tone of the given length; empty when this libsndfile has no MP3 writer.
inline std::string ToneMp3(double seconds) {
    constexpr int rate = 8000;
    Mp3MemoryFile file;
    SF_VIRTUAL_IO io{&Mp3MemoryFile::Length, &Mp3MemoryFile::Seek, &Mp3MemoryFile::Read, &Mp3MemoryFile::Write, &Mp3MemoryFile::Tell};
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    SNDFILE* out = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    if (out == nullptr) return {};
    std::vector<float> tone(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = 0.3f * std::sin(0.05f * static_cast<float>(i));
    sf_writef_float(out, tone.data(), static_cast<sf_count_t>(tone.size()));
    // Closing lets the encoder write out what it still holds through the callbacks, so the bytes
    // are complete only after this call.
    sf_close(out);
    return file.bytes;
}
