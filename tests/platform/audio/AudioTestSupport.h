#pragma once
// Sound made in code for the audio tests: tones, encoded files in memory, and
// a fixture that runs the mixer through the null device.
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/engine/Log.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::test {

// Interleaved samples of a sine on every channel.
inline std::vector<float> Sine(double hertz, int frames, int rate, int channels = 1, float amplitude = 0.5f) {
    std::vector<float> samples(static_cast<std::size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i) {
        const auto value = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hertz * i / rate));
        for (int c = 0; c < channels; ++c) {
            samples[static_cast<std::size_t>(i) * channels + c] = value;
        }
    }
    return samples;
}

inline std::shared_ptr<AudioClip> MakeClip(const std::string& name, const std::vector<float>& samples, int channels,
                                           int rate) {
    auto clip = AudioClip::Create(name, static_cast<int>(samples.size()) / channels, channels, rate);
    if (clip && !samples.empty()) {
        clip->SetData(samples, 0);
    }
    return clip;
}

// A clip holding the same value in every sample: mixing it shows gains plainly.
inline std::shared_ptr<AudioClip> ConstantClip(float value, int frames, int rate = AudioMixer::sampleRate) {
    return MakeClip("constant", std::vector<float>(static_cast<std::size_t>(frames), value), 1, rate);
}

// libsndfile writes into memory through these.
struct MemoryFile {
    std::vector<std::uint8_t> bytes;
    sf_count_t position = 0;

    static MemoryFile& Of(void* user) { return *static_cast<MemoryFile*>(user); }
    static sf_count_t Length(void* user) { return static_cast<sf_count_t>(Of(user).bytes.size()); }
    static sf_count_t Seek(sf_count_t offset, int whence, void* user) {
        MemoryFile& file = Of(user);
        const sf_count_t base =
            whence == SEEK_CUR ? file.position : whence == SEEK_END ? static_cast<sf_count_t>(file.bytes.size()) : 0;
        file.position = std::max<sf_count_t>(0, base + offset);
        return file.position;
    }
    static sf_count_t Read(void* out, sf_count_t count, void* user) {
        MemoryFile& file = Of(user);
        const sf_count_t left = std::max<sf_count_t>(0, static_cast<sf_count_t>(file.bytes.size()) - file.position);
        const sf_count_t n = std::min(count, left);
        std::memcpy(out, file.bytes.data() + file.position, static_cast<std::size_t>(n));
        file.position += n;
        return n;
    }
    static sf_count_t Write(const void* data, sf_count_t count, void* user) {
        MemoryFile& file = Of(user);
        const auto end = static_cast<std::size_t>(file.position + count);
        if (end > file.bytes.size()) {
            file.bytes.resize(end);
        }
        std::memcpy(file.bytes.data() + file.position, data, static_cast<std::size_t>(count));
        file.position += count;
        return count;
    }
    static sf_count_t Tell(void* user) { return Of(user).position; }
};

// format is a libsndfile major | minor format; empty when it cannot be written.
// A bitrate mode (SF_BITRATE_MODE_*) is set when given.
inline std::vector<std::uint8_t> Encode(const std::vector<float>& samples, int channels, int rate, int format,
                                        std::optional<int> bitrateMode = std::nullopt) {
    MemoryFile file;
    SF_VIRTUAL_IO io{&MemoryFile::Length, &MemoryFile::Seek, &MemoryFile::Read, &MemoryFile::Write,
                     &MemoryFile::Tell};
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* out = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    if (!out) {
        return {};
    }
    if (bitrateMode) {
        int mode = *bitrateMode;
        sf_command(out, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
    }
    sf_writef_float(out, samples.data(), static_cast<sf_count_t>(samples.size()) / channels);
    sf_close(out);
    return file.bytes;
}

inline constexpr int mp3Format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;

inline bool CanWriteMp3() {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = mp3Format;
    return sf_format_check(&info) != 0;
}

// An MP3 at a constant bitrate; the encoder's default varies it by frame.
inline std::vector<std::uint8_t> EncodeMp3(const std::vector<float>& samples, int channels, int rate,
                                           bool constantBitrate) {
    return Encode(samples, channels, rate, mp3Format,
                  constantBitrate ? SF_BITRATE_MODE_CONSTANT : SF_BITRATE_MODE_VARIABLE);
}

// The same MP3 without its first frame when that is a Xing or Info frame:
// what many encoders write, with no length stated anywhere.
inline std::vector<std::uint8_t> WithoutLengthHeader(std::vector<std::uint8_t> mp3) {
    if (mp3.size() < 4 || mp3[0] != 0xFF || (mp3[1] & 0xE0) != 0xE0) {
        return mp3;
    }
    const bool mpeg1 = ((mp3[1] >> 3) & 3) == 3;
    static constexpr int kbps1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static constexpr int kbps2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
    static constexpr int rates[4] = {44100, 48000, 32000, 0};
    const int rate = rates[(mp3[2] >> 2) & 3] >> (mpeg1 ? 0 : 1);
    const int* table = mpeg1 ? kbps1 : kbps2;
    const int kbps = table[mp3[2] >> 4];
    if (rate == 0 || kbps == 0) {
        return mp3;
    }
    const auto length = static_cast<std::size_t>((mpeg1 ? 144 : 72) * kbps * 1000 / rate + ((mp3[2] >> 1) & 1));
    const std::string_view head(reinterpret_cast<const char*>(mp3.data()), std::min<std::size_t>(length, 64));
    if (head.find("Xing") == std::string_view::npos && head.find("Info") == std::string_view::npos) {
        return mp3;
    }
    mp3.erase(mp3.begin(), mp3.begin() + static_cast<std::ptrdiff_t>(std::min(length, mp3.size())));
    return mp3;
}

// Runs each test on a fresh mixer clock with an open null device.
class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        AudioMixer::Instance().Reset();
        device.Open();
    }
    void TearDown() override {
        device.Close();
        AudioMixer::Instance().Reset();
        Log::Reset();
    }

    NullAudioDevice device;
};

}  // namespace engine::test
