// The packaged note files, charts, level files, stage catalogue and stage
// list are exactly what the composer and the level tool make today: a
// rebuild changes nothing, and nobody edited a generated file by hand,
// except the one level file that is meant to be hand-made.
#include "level/LevelFromMidi.h"
#include "platform/store/FileSystem.h"
#include "tests/support/GameTest.h"
#include "tools/content/Composer.h"
#include "tools/content/RoadNotes.h"
#include "tools/content/SongBook.h"
#include "tools/content/StageCatalogue.h"
#include "tools/content/StageListCsv.h"
#include "tools/content/StagePlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Composes each song of the song book afresh and compares the result with the files shipped under
// the resources directory. Songs and stage plans are paired by their position, so both lists must
// keep the same order. The comparisons cover whole files, byte for byte or as complete text, and a
// file that cannot be read shows up as an empty one. The level test goes one step further: it
// turns Hard notes into a level and compares that, with a looser rule for the one hand-made level.
fs::path Tracks() { return fs::path(GAME_RESOURCES_DIR) / "tracks"; }

// Asks for at most 1 MiB (1 shifted left by 20). A read that gives nothing becomes an empty
// vector, so a missing file fails a comparison instead of stopping the test, but it cannot be told
// from a file that is empty.
std::vector<std::uint8_t> Packaged(const fs::path& path) {
    const auto text = engine::FileSystem::ReadAll(path.string(), 1u << 20, nullptr);
    return text ? std::vector<std::uint8_t>(text->begin(), text->end()) : std::vector<std::uint8_t>{};
}

TEST(BuiltinRebuildTest, ComposingTwiceGivesTheSameSong) {
    for (const content::SongStyle& style : content::SongBook()) {
        const content::Song first = content::Composer::Compose(style);
        const content::Song second = content::Composer::Compose(style);
        // Compares the written MIDI bytes at density 4, so a difference between two runs counts
        // only when it reaches the notes file.
        EXPECT_EQ(content::RoadMidi(first, 4), content::RoadMidi(second, 4)) << style.id;
    }
}

TEST(BuiltinRebuildTest, PackagedNoteFilesMatchTheCompositions) {
    const auto book = content::SongBook();
    const auto plans = content::StagePlans();
    // The loop indexes both lists with one counter, so unequal lengths have to end the test here.
    ASSERT_EQ(book.size(), plans.size());
    for (std::size_t i = 0; i < book.size(); ++i) {
        const content::Song song = content::Composer::Compose(book[i]);
        for (const std::string& mode : plans[i].Modes()) {
            const int density = content::DensityOfMode(mode);
            // A song with id "abc" in mode "Hard" gives "abc_Hard", the same form the level test
            // builds.
            const std::string fileId = song.id + "_" + mode;
            // A stage ships its road notes either as a chart (.bin) or as MIDI (.mid), so only the
            // kind its plan names is compared.
            if (plans[i].chart) {
                EXPECT_EQ(Packaged(Tracks() / (fileId + ".bin")), content::RoadChart(song, density, content::ChartTab))
                    << fileId;
            } else {
                EXPECT_EQ(Packaged(Tracks() / (fileId + ".mid")), content::RoadMidi(song, density)) << fileId;
            }
        }
    }
}

TEST(BuiltinRebuildTest, PackagedStageListMatchesThePlans) {
    const auto book = content::SongBook();
    const auto plans = content::StagePlans();
    // The header and each stage line end in a newline, the last one too, so the packaged list must
    // also end in one.
    std::string expected = content::StageListHeader() + "\n";
    for (std::size_t i = 0; i < book.size(); ++i) {
        const content::Song song = content::Composer::Compose(book[i]);
        // The column depends on what lies on disk. Level files are under "Tracks" and note files
        // under "tracks", which are two directories on a case-sensitive file system, so the
        // spelling matters.
        const bool withHard = fs::exists(fs::path(GAME_RESOURCES_DIR) / "Tracks" / (song.id + "_Hard.csv"));
        expected += content::StageListLine(static_cast<int>(i), song, plans[i], withHard) + "\n";
    }
    const auto packaged = Packaged(fs::path(GAME_RESOURCES_DIR) / "stage_list.csv");
    EXPECT_EQ(std::string(packaged.begin(), packaged.end()), expected);
}

TEST(BuiltinRebuildTest, PackagedStageCatalogueMatchesThePlans) {
    std::vector<content::Song> songs;
    for (const content::SongStyle& style : content::SongBook()) songs.push_back(content::Composer::Compose(style));
    // The catalogue text asks for level files through this callback, so the expected text follows
    // the files present when the test runs.
    const auto levelFileExists = [](const std::string& fileId) {
        return fs::exists(fs::path(GAME_RESOURCES_DIR) / "Tracks" / (fileId + ".csv"));
    };
    const auto packaged = Packaged(fs::path(GAME_RESOURCES_DIR) / content::StageCatalogueFile);
    EXPECT_EQ(std::string(packaged.begin(), packaged.end()),
              content::StageCatalogueText(songs, content::StagePlans(), levelFileExists));
}

// Starts with one empty line so that back() is valid from the first byte. "a\nb\n" gives "a", "b"
// and "", so a missing final newline changes the count.
std::vector<std::string> Lines(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::string> lines(1);
    for (const std::uint8_t byte : bytes) {
        if (byte == '\n') {
            lines.emplace_back();
        } else {
            lines.back() += static_cast<char>(byte);
        }
    }
    return lines;
}

// Cells are commas plus one: "1,,3" has two commas and three cells, and an empty line counts as
// one cell.
std::size_t CellCount(const std::string& line) {
    return static_cast<std::size_t>(std::count(line.begin(), line.end(), ',')) + 1;
}

// GoogleTest does not let TEST and TEST_F share a suite name, so the test that needs the GameTest
// fixture has a suite of its own.
class BuiltinLevelRebuildTest : public GameTest {};

TEST_F(BuiltinLevelRebuildTest, PackagedLevelFilesAreTheToolsOutputButTheHandMadeOne) {
    const auto book = content::SongBook();
    const auto plans = content::StagePlans();
    int handMade = 0;
    for (std::size_t i = 0; i < book.size(); ++i) {
        const content::Song song = content::Composer::Compose(book[i]);
        const std::string fileId = song.id + "_Hard";
        SCOPED_TRACE(fileId);
        // A chart's level is built from the MIDI twin of its road notes.
        const std::vector<std::uint8_t> notes = plans[i].chart ? content::RoadMidi(song, content::DensityOfMode("Hard"))
                                                               : Packaged(Tracks() / (fileId + ".mid"));
        std::string generated;
        std::string error;
        // Seed and mode both come from the file id, so renaming a song changes the level expected
        // for it.
        ASSERT_TRUE(LevelFromMidi::Build(notes, LevelFromMidi::SeedFromFileId(fileId), generated, error,
                                         LevelFromMidi::ModeFromFileId(fileId)))
            << error;
        const auto packaged = Packaged(fs::path(GAME_RESOURCES_DIR) / "Tracks" / (fileId + ".csv"));
        // An unreadable file would differ from the generated text and so pass as hand-made; it has
        // to be ruled out first.
        ASSERT_FALSE(packaged.empty());
        const bool same = std::string(packaged.begin(), packaged.end()) == generated;
        if (fileId != content::HandMadeLevel) {
            EXPECT_TRUE(same) << "not what the level tool writes";
            continue;
        }
        ++handMade;
        EXPECT_FALSE(same) << "the hand-made level is the generated one";
        // Adjusted cell by cell: the same lines, each as wide as generated.
        const auto ours = Lines(packaged);
        const auto tools = Lines(std::vector<std::uint8_t>(generated.begin(), generated.end()));
        // The loop below reads both lists with one index, so the counts must agree before it
        // starts.
        ASSERT_EQ(ours.size(), tools.size());
        for (std::size_t line = 0; line < ours.size(); ++line) {
            EXPECT_EQ(CellCount(ours[line]), CellCount(tools[line])) << "line " << line;
        }
    }
    // Fails when the hand-made name matches no song in the book, in which case the looser branch
    // above would never have run.
    EXPECT_EQ(handMade, 1);
}

TEST(BuiltinRebuildTest, SongsHaveMelodyBassAndDrumsAtPlayableTempos) {
    // Tonics are folded to pitch classes: 48 and 60 both give 0 and count once.
    std::set<int> tonics;
    for (const content::SongStyle& style : content::SongBook()) {
        const content::Song song = content::Composer::Compose(style);
        EXPECT_GE(song.bpm, 90.0) << song.id;
        EXPECT_LE(song.bpm, 150.0) << song.id;
        const double seconds = song.StepSeconds(song.steps);
        EXPECT_GT(seconds, 60.0) << song.id;
        EXPECT_LT(seconds, 110.0) << song.id;
        // The third voice is read by index below, so fewer than three must stop the test.
        ASSERT_GE(song.voices.size(), 3u);
        for (const content::Voice& voice : song.voices) EXPECT_FALSE(voice.notes.empty()) << song.id << " " << voice.name;
        EXPECT_EQ(song.voices[2].channel, content::DrumChannel);
        // A comma in either text would read as one more cell in a comma-separated line.
        EXPECT_EQ(song.name.find(','), std::string::npos);
        EXPECT_EQ(song.description.find(','), std::string::npos);
        tonics.insert(style.tonic % 12);
    }
    EXPECT_GE(tonics.size(), 5u);
}

}  // namespace
