/*
 * Writes a small MIDI song in memory and turns it into level text through LevelFromMidi, checking
 * that the result is repeatable, that bad input fails with a message, and that the mode read from
 * a file id shapes the level. Where two texts are compared, both come from the same bytes and
 * seed, so only the mode can make them differ.
 */
#include "level/LevelFromMidi.h"
#include "level/LevelGenerateExtention.h"
#include "level/LevelMaths.h"
#include "platform/media/MidiWriter.h"
#include "tests/support/GameTest.h"

#include <optional>
#include <utility>
#include <vector>

namespace {
// A song on the five lane pitches (C5 = 72) at 120 beats per minute.
std::vector<std::uint8_t> SongBytes() {
    engine::MidiWriter writer;
    const int track = writer.AddTrack("lead");
    // One round is 3120 ticks, so 120 notes play it twelve times. The steps run from 120 to 960
    // ticks, which gives the level both fast and slow stretches.
    const int pattern[] = {240, 240, 480, 240, 960, 120, 120, 120, 120, 480};
    std::int64_t tick = 960;
    for (int i = 0; i < 120; ++i) {
        writer.AddNote(track, 0, 72 + (i % 5), 100, tick, 60);
        tick += pattern[i % 10];
    }
    return writer.Build();
}
}  // namespace

class LevelFromMidiTest : public GameTest {};

TEST_F(LevelFromMidiTest, SameFileGivesTheSameBytes) {
    const auto bytes = SongBytes();
    std::string first;
    std::string second;
    std::string error;
    ASSERT_TRUE(LevelFromMidi::Build(bytes, LevelFromMidi::SeedFromFileId("song"), first, error)) << error;
    ASSERT_TRUE(LevelFromMidi::Build(bytes, LevelFromMidi::SeedFromFileId("song"), second, error)) << error;
    EXPECT_EQ(first, second);
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the text opens with the header line.
    EXPECT_EQ(first.rfind("Index,Attime,T1,T2,T3,T4,T5,Height,Color,Vibrations,Speed = 2,EnviFx = Default\n", 0), 0u);
    EXPECT_EQ(LevelFromMidi::SeedFromFileId("song"), LevelFromMidi::SeedFromFileId("song"));
    EXPECT_NE(LevelFromMidi::SeedFromFileId("song"), LevelFromMidi::SeedFromFileId("other"));
}

TEST_F(LevelFromMidiTest, UnusableFilesGiveAMessage) {
    // No bytes, a header that stops after its length field, and 300 bytes without a header. Each
    // has to fail the same way and leave the text empty.
    const std::vector<std::vector<std::uint8_t>> inputs{
        {},
        {'M', 'T', 'h', 'd', 0, 0, 0, 6},
        std::vector<std::uint8_t>(300, 0x7f),
    };
    for (const auto& bytes : inputs) {
        std::string text;
        std::string error;
        EXPECT_FALSE(LevelFromMidi::Build(bytes, 1, text, error));
        EXPECT_NE(error.find("no notes"), std::string::npos) << error;
        EXPECT_TRUE(text.empty());
    }
}

TEST_F(LevelFromMidiTest, TheModeTheFileIdNamesShapesTheLevelAsInPlay) {
    // The mode counts only as an exact ending after an underscore: my_song_Easy gives Easy despite
    // its earlier underscore, while lower-case medium gives no mode.
    const std::pair<const char*, std::optional<LevelMode>> ids[] = {
        {"song_Medium", LevelMode::Medium}, {"my_song_Easy", LevelMode::Easy}, {"song_Hard", LevelMode::Hard},
        {"song", std::nullopt},             {"song_1", std::nullopt},          {"song_medium", std::nullopt},
    };
    for (const auto& [id, mode] : ids) EXPECT_EQ(LevelFromMidi::ModeFromFileId(id), mode) << id;

    const auto bytes = SongBytes();
    const auto build = [&](std::optional<LevelMode> mode) {
        std::string text;
        std::string error;
        EXPECT_TRUE(LevelFromMidi::Build(bytes, 7, text, error, mode)) << error;
        return text;
    };
    // Medium keeps its dodges to the ball's pace; Hard lays the road as it comes.
    EXPECT_NE(build(LevelMode::Medium), build(LevelMode::Hard));
    EXPECT_EQ(build(LevelMode::Hard), build(std::nullopt));
}
