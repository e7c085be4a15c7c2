// The song-length check on packaged files: MP3 frames are counted, while a
// file in a container of its own is taken at the length the clip read.
#include "content/SongLength.h"
#include "platform/engine/Paths.h"
#include "tests/support/GameTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Bytes holding two MPEG-1 layer III frames (128 kbit/s, 44.1 kHz, 417 bytes
// each) in a row at `at`: an MP3 walk reads them as a song of 0.05 s.
std::vector<std::uint8_t> WithTwoMp3Frames(std::vector<std::uint8_t> bytes, std::size_t at) {
    constexpr std::uint8_t header[4] = {0xFF, 0xFB, 0x90, 0x00};
    constexpr std::size_t frameBytes = 417;
    bytes.resize(std::max(bytes.size(), at + 3 * frameBytes));
    for (std::size_t frame = 0; frame < 2; ++frame)
        for (std::size_t i = 0; i < sizeof header; ++i) bytes[at + frame * frameBytes + i] = header[i];
    return bytes;
}

// A 16-bit mono WAV header for `frames` samples at 1000 Hz.
std::vector<std::uint8_t> MonoWavHeader(std::uint32_t frames) {
    std::vector<std::uint8_t> bytes;
    const auto text = [&bytes](const char* four) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(four[i]));
    };
    const auto le = [&bytes](std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    const std::uint32_t data = frames * 2;
    text("RIFF");
    le(36 + data, 4);
    text("WAVE");
    text("fmt ");
    le(16, 4);
    le(1, 2);      // PCM
    le(1, 2);      // mono
    le(1000, 4);   // rate
    le(2000, 4);   // bytes a second
    le(2, 2);      // block
    le(16, 2);     // bits
    text("data");
    le(data, 4);
    return bytes;
}

class SongLengthTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        resources = fs::path(dataDir) / "resources";
        fs::create_directories(resources / "tracks");
        engine::Paths::SetResourcesPath(resources.string());
    }

    void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        std::ofstream out(resources / "tracks" / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    fs::path resources;
};

}  // namespace

TEST_F(SongLengthTest, OnlyAnMp3FileIsMeasuredByItsFrames) {
    constexpr std::uint32_t tenSeconds = 10 * 1000;
    const std::vector<std::uint8_t> samples = WithTwoMp3Frames(std::vector<std::uint8_t>(tenSeconds * 2), 0);
    std::vector<std::uint8_t> wav = MonoWavHeader(tenSeconds);
    wav.insert(wav.end(), samples.begin(), samples.end());
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
        bool cutShort;
    };
    const std::vector<Case> cases = {
        // Samples that happen to look like frames say nothing of a WAV's length.
        {"song.wav", wav, false},
        {"song.mp3", samples, true},
    };
    const auto clip = engine::AudioClip::Create("song", static_cast<int>(tenSeconds), 1, 1000);
    const NoteList notes = {std::make_shared<NoteData>()};
    notes.front()->atTime = 5.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(resources / "tracks");
        fs::create_directories(resources / "tracks");
        Write(c.name, c.bytes);
        EXPECT_EQ(!SongLength::Check(*clip, "song", "", notes).empty(), c.cutShort);
    }
}
