/*
 * Pins the starting values of stage, track and item records and the small values derived from
 * them: cache file names, ranks and enumeration text. The tests build their records directly,
 * without a fixture. The level mode ties the stage parts together: it picks the current track out
 * of trackDatas, and fileNameById takes its suffix from that mode as long as such a track exists.
 * The stage id is the fallback name wherever no better one can be derived.
 */
#include "core/StageData.h"

#include <gtest/gtest.h>

#include <string>

using Velora::Data::ItemData;
using Velora::Data::StageData;
using Velora::Data::TrackData;

TEST(DataRecords, NewStageHasOneTrackOfItsMode) {
    const StageData stage(LevelMode::Easy);
    // Stops the test here if the list is empty, because front() on an empty vector is undefined
    // behaviour.
    ASSERT_EQ(stage.trackDatas.size(), 1u);
    const TrackData& track = *stage.trackDatas.front();
    EXPECT_EQ(track.levelMode(), LevelMode::Easy);
    EXPECT_EQ(track.name, "Easy");
    EXPECT_EQ(track.unlockType, UnlockType::Star);
    EXPECT_EQ(track.unlockPrice, 0);
    // The stage has its own price beside the track's: a new stage costs 1 while its track costs 0.
    EXPECT_EQ(stage.unlockPrice, 1);
    EXPECT_EQ(stage.unlockType, UnlockType::Star);
    EXPECT_EQ(stage.midiType, MidiType::Default);
    EXPECT_EQ(stage.playType, PlayType::Home);
    EXPECT_TRUE(stage.isPublish);
}

TEST(DataRecords, ItemDataConstructorAppliesItsArguments) {
    // The three flags in a row are selected, unlocked and suggestion; the false in the middle
    // makes a swap of neighbours show up. unlockBy is not an argument and keeps its default.
    const ItemData item(4, "ball_red", "Red", "A red ball", true, false, true, 200, UnlockType::Coin);
    EXPECT_EQ(item.index, 4);
    EXPECT_EQ(item.id, "ball_red");
    EXPECT_EQ(item.name, "Red");
    EXPECT_TRUE(item.isSelected);
    EXPECT_FALSE(item.isUnlocked);
    EXPECT_TRUE(item.isSuggestion);
    EXPECT_EQ(item.unlockPrice, 200);
    EXPECT_EQ(item.unlockType, UnlockType::Coin);
    EXPECT_EQ(item.unlockBy, UnlockType::Default);
}

TEST(DataRecords, FileNameByIdFollowsTheCurrentTrack) {
    StageData stage(LevelMode::Easy);
    stage.id = "song12";
    EXPECT_EQ(stage.fileNameById(), "song12_Easy");
    stage.trackDatas.push_back(std::make_shared<TrackData>(LevelMode::Hard));
    stage.SetLevelMode(LevelMode::Hard);
    EXPECT_EQ(stage.fileNameById(), "song12_Hard");
    // A mode without a track: stored, no current track, the bare id.
    stage.SetLevelMode(LevelMode::Expert);
    EXPECT_EQ(stage.levelMode(), LevelMode::Expert);
    EXPECT_EQ(stage.track(), nullptr);
    EXPECT_EQ(stage.fileNameById(), "song12");
}

TEST(DataRecords, CachedTrackIsRefreshedWhenTheTrackListChanges) {
    StageData stage(LevelMode::Easy);
    // This first read gives the stage a track to remember, which the list changes below must then
    // invalidate.
    const auto first = stage.track();
    ASSERT_NE(first, nullptr);
    auto replacement = std::make_shared<TrackData>(LevelMode::Easy);
    replacement->urlMp3 = "http://x/new.mp3";
    // The replacement has the same mode as the old track, so a cache checked by mode alone would
    // still return the old one.
    stage.trackDatas = {replacement};
    EXPECT_EQ(stage.track(), replacement);
    stage.trackDatas.clear();
    EXPECT_EQ(stage.track(), nullptr);
    stage.trackDatas.push_back(replacement);
    EXPECT_EQ(stage.track(), replacement) << "a missing track is looked up again on the next read";
}

TEST(DataRecords, FileNameByUrlTakesTheLastPartOfTheAddress) {
    StageData stage;
    stage.id = "song7";
    const struct {
        const char* url;
        const char* name;
    } cases[] = {
        {"a/b/c.mp3?x=1", "c.mp3"},
        {"", "song7"},
        {"http://host/dir/", "song7"},
        {"http://host/files'track.mid", "track.mid"},
        {"plain.csv", "plain.csv"},
        {"http://host/?only=query", "song7"},
        // Cache names become files: anything unsafe falls back to the id.
        {"http://host/a/..", "song7"},
        {"http://host/a%2F..%2Fb", "song7"},
        {"http://host/x y.mp3", "song7"},
    };
    for (const auto& c : cases) EXPECT_EQ(stage.fileNameByUrl(c.url), c.name) << c.url;
}

TEST(DataRecords, RankFollowsAccuracy) {
    // Bands are tested at their lowest value and at the value just below: 95 gives SS, 94 gives S.
    // Above 100 the rank stays SSS, and below 25, negatives included, it is a question mark.
    const struct {
        int accurate;
        const char* rank;
    } cases[] = {{120, "SSS"}, {100, "SSS"}, {99, "SS"}, {95, "SS"}, {94, "S"}, {90, "S"}, {89, "AAA"},
                 {85, "AAA"}, {84, "AA"}, {80, "AA"}, {79, "A"}, {75, "A"}, {74, "B"}, {50, "B"},
                 {49, "C"}, {25, "C"}, {24, "?"}, {-3, "?"}};
    StageData stage;
    for (const auto& c : cases) {
        stage.accurate = c.accurate;
        EXPECT_EQ(stage.rank(), c.rank) << c.accurate;
    }
}

TEST(DataRecords, SafeFileNames) {
    EXPECT_TRUE(StageData::IsSafeFileName("song_12-b.v2"));
    // Two dots in a row are refused even inside a name, while the single dot of "b.v2" passes. The
    // last entry is UTF-8 text, so letters outside ASCII are refused too.
    for (const char* bad : {"", "..", "a..b", "a/b", "a\\b", "a b", "x\n", "\xC3\xA9t\xC3\xA9"})
        EXPECT_FALSE(StageData::IsSafeFileName(bad)) << bad;
}

TEST(DataRecords, EnumerationsReadNamesAndNumbers) {
    EXPECT_EQ(ParseEnum<MidiType>("SupperEasy"), MidiType::SupperEasy);
    EXPECT_EQ(ParseEnum<MidiType>("-1"), MidiType::Default);
    EXPECT_EQ(ParseEnum<MidiType>("expert"), std::nullopt) << "letter case as in the enumeration";
    EXPECT_EQ(ParseEnum<UnlockType>("999"), UnlockType::Local);
    // A number is accepted if an enumerator has that value: 999 is Local, but 5 names none and
    // gives no value.
    EXPECT_EQ(ParseEnum<UnlockType>("5"), std::nullopt);
    EXPECT_EQ(ParseEnum<UnlockType>("2x"), std::nullopt);
    EXPECT_EQ(ToString(LevelMode::Hard), "Hard");
}
