// The packaged note files, charts and stage list are exactly what the
// composer makes from the compositions today: a rebuild changes nothing,
// and nobody edited a generated file by hand.
#include "platform/store/FileSystem.h"
#include "tools/content/Composer.h"
#include "tools/content/RoadNotes.h"
#include "tools/content/SongBook.h"
#include "tools/content/StageListCsv.h"
#include "tools/content/StagePlan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path Tracks() { return fs::path(GAME_RESOURCES_DIR) / "tracks"; }

std::vector<std::uint8_t> Packaged(const fs::path& path) {
    const auto text = engine::FileSystem::ReadAll(path.string(), 1u << 20, nullptr);
    return text ? std::vector<std::uint8_t>(text->begin(), text->end()) : std::vector<std::uint8_t>{};
}

TEST(BuiltinRebuildTest, ComposingTwiceGivesTheSameSong) {
    for (const content::SongStyle& style : content::SongBook()) {
        const content::Song first = content::Composer::Compose(style);
        const content::Song second = content::Composer::Compose(style);
        EXPECT_EQ(content::RoadMidi(first, 4), content::RoadMidi(second, 4)) << style.id;
    }
}

TEST(BuiltinRebuildTest, PackagedNoteFilesMatchTheCompositions) {
    const auto book = content::SongBook();
    const auto plans = content::StagePlans();
    ASSERT_EQ(book.size(), plans.size());
    for (std::size_t i = 0; i < book.size(); ++i) {
        const content::Song song = content::Composer::Compose(book[i]);
        for (const std::string& mode : plans[i].modes) {
            const int density = content::DensityOfMode(mode);
            const std::string fileId = song.id + "_" + mode;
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
    std::string expected = content::StageListHeader() + "\n";
    for (std::size_t i = 0; i < book.size(); ++i) {
        const content::Song song = content::Composer::Compose(book[i]);
        const bool withHard = fs::exists(fs::path(GAME_RESOURCES_DIR) / "Tracks" / (song.id + "_Hard.csv"));
        expected += content::StageListLine(static_cast<int>(i), song, plans[i], withHard) + "\n";
    }
    const auto packaged = Packaged(fs::path(GAME_RESOURCES_DIR) / "stage_list.csv");
    EXPECT_EQ(std::string(packaged.begin(), packaged.end()), expected);
}

TEST(BuiltinRebuildTest, SongsHaveMelodyBassAndDrumsAtPlayableTempos) {
    std::set<int> tonics;
    for (const content::SongStyle& style : content::SongBook()) {
        const content::Song song = content::Composer::Compose(style);
        EXPECT_GE(song.bpm, 90.0) << song.id;
        EXPECT_LE(song.bpm, 150.0) << song.id;
        const double seconds = song.StepSeconds(song.steps);
        EXPECT_GT(seconds, 60.0) << song.id;
        EXPECT_LT(seconds, 110.0) << song.id;
        ASSERT_GE(song.voices.size(), 3u);
        for (const content::Voice& voice : song.voices) EXPECT_FALSE(voice.notes.empty()) << song.id << " " << voice.name;
        EXPECT_EQ(song.voices[2].channel, content::DrumChannel);
        EXPECT_EQ(song.name.find(','), std::string::npos);
        EXPECT_EQ(song.description.find(','), std::string::npos);
        tonics.insert(style.tonic % 12);
    }
    EXPECT_GE(tonics.size(), 5u);
}

}  // namespace
