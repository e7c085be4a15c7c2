/*
 * Checks the string work that turns a song's path or address into a display name, an id, stage
 * data, a shortened address and a cache path. The cases are tables of input and expected output,
 * and none needs a frame to run. The last test alone uses the fixture, because a cache path
 * depends on the data folder set there.
 */
#include "content/FileExtend.h"
#include "content/FileUtils.h"
#include "content/OwnSong.h"
#include "tests/content/files_test_support.h"

#include <gtest/gtest.h>

struct NameCase {
    std::string path;
    std::string name;
    std::string id;
};

TEST(FilesNames, NameAndIdComeFromTheLastPartBeforeItsFirstDot) {
    const std::vector<NameCase> cases = {
        {"", "", ""},
        {"/sdcard/Music/My Song - Artist.mp3", "My Song - Artist", "My_Song_Artist"},
        {"/sdcard/Music/Song - Artist.mp3", "Song - Artist", "Song_Artist"},
        {"https://cdn.test/a/b/track-01.final.mid", "track-01", "track_01"},
        {"/sdcard/Music/no extension", "", ""},
        {"plain.mp3", "plain", "plain"},
        {"/x/  padded .mp3", "padded", "__padded_"},
        {"/x/dir.v2/file", "", ""},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(FileUtils::GetNameByPath(c.path), c.name) << c.path;
        EXPECT_EQ(FileUtils::GetIdByPath(c.path), c.id) << c.path;
    }
}

TEST(FilesNames, OwnSongIdsAreSafeFileNamesAsTheSaveKeepsOnlySuch) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/sdcard/Music/My Song - Artist.mp3", "My_Song_Artist"},
        {"file:///data/songs/Don't Stop (Live).mp3", "Don_t_Stop__Live_"},
        {"/x/Ça va.ogg", "__a_va"},
        {"/x/" + std::string(300, 'a') + ".mp3", std::string(FileUtils::maxPlainName, 'a')},
        {"/sdcard/Music/no extension", ""},
    };
    for (const auto& [path, id] : cases) {
        EXPECT_EQ(OwnSong::StageId(path), id) << path;
        EXPECT_TRUE(id.empty() || Velora::Data::StageData::IsSafeFileName(id)) << id;
    }
}

TEST(FilesNames, UpdateInfoNamesTheStageAndGivesItOneEasyTrack) {
    Velora::Data::StageData stage;
    stage.name = "old";
    // The file name is split at " - ": the left side replaces the old name, the right side becomes
    // the description, and the id keeps both.
    FileUtils::UpdateInfo(stage, "/sdcard/Music/My Song - The Band.mp3", "/sdcard/Music/My Song.mid");
    EXPECT_EQ(stage.name, "My Song");
    EXPECT_EQ(stage.description, "The Band");
    EXPECT_EQ(stage.id, "My_Song_The_Band");
    ASSERT_EQ(stage.trackDatas.size(), 1u);
    EXPECT_EQ(stage.trackDatas[0]->levelMode(), LevelMode::Easy);
    EXPECT_EQ(stage.trackDatas[0]->urlMp3, "/sdcard/Music/My Song - The Band.mp3");
    EXPECT_EQ(stage.trackDatas[0]->urlMid, "/sdcard/Music/My Song.mid");
    EXPECT_EQ(stage.track(), stage.trackDatas[0]);

    Velora::Data::StageData plain;
    FileUtils::UpdateInfo(plain, "/sdcard/Plain.mp3", "");
    EXPECT_EQ(plain.name, "Plain");
    EXPECT_EQ(plain.trackDatas[0]->urlMid, "");

    Velora::Data::StageData untouched;
    untouched.name = "keep";
    // An empty song path leaves the name as it was, even with a notes path given.
    FileUtils::UpdateInfo(untouched, "", "x.mid");
    EXPECT_EQ(untouched.name, "keep");
}

TEST(FilesNames, HideUrlKeepsTheLastThreeParts) {
    EXPECT_EQ(FileExtend::HideUrl("https://cdn.test/songs/easy/song12.mid"), "songs/easy/song12.mid");
    EXPECT_EQ(FileExtend::HideUrl("a/b/c"), "a/b/c");
    // Two parts are fewer than three, so the result is empty rather than the whole address.
    EXPECT_EQ(FileExtend::HideUrl("cdn.test/song.mid"), "");
    EXPECT_EQ(FileExtend::HideUrl("song.mid"), "");
}

class FilesPathTest : public ContentTest {};

TEST_F(FilesPathTest, CachePathsAreSafeNamesInsideTheDataFolder) {
    EXPECT_EQ(FileExtend::FileNameToPath("song12_Easy.mp3"), DataPath("song12_Easy.mp3"));
    // A refused name gives an empty path. One space is enough for that, which is why ids carry
    // underscores instead.
    for (const std::string unsafe : {"", "../GameData.gd", "a/b.mid", "/etc/passwd", "..", "song 1.mp3"}) {
        EXPECT_EQ(FileExtend::FileNameToPath(unsafe), "") << unsafe;
    }
}
