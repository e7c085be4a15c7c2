// An MP3 that lost its length header frame also loses the encoder delay it
// declared; the decoder then takes off the usual delay, so the same song
// decodes to the same samples and the own song made of it keeps its notes.
#include "content/MidiCreator.h"
#include "content/PlatformSongAnalyzer.h"
#include "platform/audio/AudioDecoder.h"
#include "tests/platform/audio/AudioTestSupport.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

constexpr int Rate = 44100;
constexpr double Bpm = 120.0;

// A beat of noise bursts under plucked tones that change every half beat.
std::vector<float> Song(double seconds) {
    std::vector<float> stereo(static_cast<std::size_t>(seconds * Rate) * 2);
    std::uint32_t noise = 12345;
    for (std::size_t i = 0; i < stereo.size() / 2; ++i) {
        const double t = static_cast<double>(i) / Rate;
        noise = noise * 1664525u + 1013904223u;
        const double white = static_cast<double>(noise >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
        const double click = 0.5 * white * std::exp(-std::fmod(t, 60.0 / Bpm) * 120.0);
        const int step = static_cast<int>(t * Bpm / 30.0);
        const double hz = 220.0 * std::pow(2.0, (step * 7 % 12) / 12.0);
        const double pluck = 0.3 * std::exp(-std::fmod(t, 30.0 / Bpm) * 8.0) * std::sin(2 * std::numbers::pi * hz * t);
        stereo[2 * i] = stereo[2 * i + 1] = static_cast<float>(click + pluck);
    }
    return stereo;
}

std::vector<float> NoteTimes(const engine::AudioClip& clip) {
    PlatformSongAnalyzer analyzer;
    analyzer.Start(clip, MidiCreator::InitialLength);
    while (!analyzer.isDone()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_NE(analyzer.result(), nullptr) << analyzer.error();
    if (analyzer.result() == nullptr) return {};
    int bpm = 0;
    const NoteList notes = MidiCreator::NotesFrom(*analyzer.result(), MidiCreator::Filters{}, bpm);
    std::vector<float> times;
    // The first entry is the list's placeholder, not a note.
    for (std::size_t i = 1; i < notes.size(); ++i) times.push_back(notes[i]->atTime);
    return times;
}

std::vector<float> NoteTimes(const std::string& path) {
    const engine::AudioDecodeResult decoded = engine::AudioDecoder::Decode(std::filesystem::path(path), "song");
    EXPECT_NE(decoded.clip, nullptr) << decoded.error;
    if (!decoded.clip) return {};
    return NoteTimes(*decoded.clip);
}

std::string Write(const TestFolder& folder, const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = folder.File(name);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Notes of one list with no note of the other this close.
int Unmatched(const std::vector<float>& from, const std::vector<float>& in, float tolerance) {
    int missing = 0;
    for (const float time : from) {
        const bool near = std::any_of(in.begin(), in.end(), [&](float other) { return std::abs(other - time) <= tolerance; });
        missing += near ? 0 : 1;
    }
    return missing;
}

TEST(OwnSongLeadIn, AnMp3WithoutItsHeaderFrameKeepsItsNotes) {
    if (!engine::test::CanWriteMp3()) GTEST_SKIP() << "this libsndfile cannot write MP3";
    engine::Log::SetConsole(false);
    const TestFolder folder("own-song-lead-in");
    const std::vector<std::uint8_t> whole = engine::test::EncodeMp3(Song(40.0), 2, Rate, true);
    const std::vector<std::uint8_t> headless = engine::test::WithoutLengthHeader(whole);
    ASSERT_LT(headless.size(), whole.size()) << "the encoder wrote no header frame";
    const std::vector<float> trimmed = NoteTimes(Write(folder, "whole.mp3", whole));
    const std::vector<float> leadIn = NoteTimes(Write(folder, "headless.mp3", headless));
    engine::Log::SetConsole(true);

    ASSERT_GT(trimmed.size(), 40u);
    EXPECT_LE(std::abs(static_cast<long>(trimmed.size()) - static_cast<long>(leadIn.size())), 1)
        << trimmed.size() << " notes against " << leadIn.size();
    constexpr float tolerance = 0.03f;
    EXPECT_LE(Unmatched(trimmed, leadIn, tolerance), 1);
    EXPECT_LE(Unmatched(leadIn, trimmed, tolerance), 1);
}

// A real song, a minute and a half of the game's own music with its length
// header as the encoder wrote it, and a copy without that frame: the same
// samples from the same place on, so the same notes.
TEST(OwnSongLeadIn, ARealLengthSongWithoutItsHeaderFrameDecodesTheSameAndKeepsItsNotes) {
    engine::Log::SetConsole(false);
    const TestFolder folder("own-song-lead-in");
    const std::filesystem::path packaged = std::filesystem::path(GAME_RESOURCES_DIR) / "tracks/clockwork_garden_Easy.mp3";
    std::ifstream in(packaged, std::ios::binary);
    const std::vector<std::uint8_t> whole{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::vector<std::uint8_t> headless = engine::test::WithoutLengthHeader(whole);
    ASSERT_LT(headless.size(), whole.size()) << "the packaged song has no header frame";
    const auto stated = engine::AudioDecoder::Decode(std::filesystem::path(Write(folder, "whole.mp3", whole)), "whole").clip;
    const auto walked =
        engine::AudioDecoder::Decode(std::filesystem::path(Write(folder, "headless.mp3", headless)), "headless").clip;
    ASSERT_NE(stated, nullptr);
    ASSERT_NE(walked, nullptr);
    const auto want = stated->pcm();
    const auto got = walked->pcm();
    ASSERT_NE(want, nullptr);
    ASSERT_NE(got, nullptr);
    ASSERT_GT(stated->samples(), 60 * 44100);
    // Only the end may differ: the padding the header stated is not known without it.
    ASSERT_GE(got->size(), want->size());
    EXPECT_TRUE(std::equal(want->begin(), want->end(), got->begin())) << "the copy's samples are shifted";
    const std::vector<float> trimmed = NoteTimes(*stated);
    const std::vector<float> walkedNotes = NoteTimes(*walked);
    engine::Log::SetConsole(true);
    ASSERT_GT(trimmed.size(), 100u);
    EXPECT_LE(std::abs(static_cast<long>(trimmed.size()) - static_cast<long>(walkedNotes.size())), 1)
        << trimmed.size() << " notes against " << walkedNotes.size();
    constexpr float tolerance = 0.03f;
    EXPECT_LE(Unmatched(trimmed, walkedNotes, tolerance), 1);
    EXPECT_LE(Unmatched(walkedNotes, trimmed, tolerance), 1);
}

}  // namespace
