/*
 * Exercises how a stage catalogue takes in stages from two sources: a published list through
 * UpdateStageToDatas, and saved stages through ConvertToData. The two merges favour opposite
 * sides. A published list replaces names, prices and track addresses but leaves progress alone,
 * while saved stages bring progress, order and selection but leave names and prices alone. Tests
 * keep the shared pointers they put into the catalogue, so they can check that an object survived
 * as well as what it holds. The remaining tests cover moving to the next stage, reset, the
 * developer price layout and file validation.
 */
#include "core/StageDatasExtension.h"
#include "devtools/DebugMode.h"
#include "tests/core/data_test_kit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Velora::Data::StageData;
using Velora::Data::TrackData;

namespace {

class DataStageMerge : public DataTest {
protected:
    static StageDatasExtension::StageList Published(std::initializer_list<std::shared_ptr<StageData>> stages) {
        return StageDatasExtension::StageList(stages);
    }
    static std::shared_ptr<TrackData> Track(LevelMode mode, const std::string& mp3 = "") {
        auto track = std::make_shared<TrackData>(mode);
        track->urlMp3 = mp3;
        return track;
    }
    // Reduces a list to its ids, so one comparison checks membership and order together. Entries
    // must not be null.
    static std::vector<std::string> Ids(const StageDatas::List& list) {
        std::vector<std::string> ids;
        for (const auto& s : list) ids.push_back(s->id);
        return ids;
    }
    // Modes in stored order, so a test notices a reordered track as well as a missing one.
    static std::vector<LevelMode> Modes(const StageData& stage) {
        std::vector<LevelMode> modes;
        for (const auto& t : stage.trackDatas) modes.push_back(t->levelMode());
        return modes;
    }
};

}  // namespace

TEST_F(DataStageMerge, PublishedTermsAndAddressesReplaceTheCatalogues_ProgressStays) {
    // The progress values differ from each other and from the published stage's, which is also
    // locked. A field taken from the wrong side therefore shows up below, including the unlocked
    // flag.
    auto own = Stage("s1", 0, true);
    own->star = 2;
    own->totalPlay = 9;
    own->count = 4;
    own->unlockPay = 1;
    own->trackDatas[0]->star = 2;
    own->trackDatas[0]->totalPlay = 9;
    auto catalogue = Catalogue({own});
    auto published = Stage("s1", 5);
    published->name = "Renamed";
    published->unlockType = UnlockType::Coin;
    published->unlockPrice = 300;
    published->trackDatas[0]->urlMp3 = "http://new/s1.mp3";
    published->trackDatas[0]->unlockPrice = 7;
    StageDatasExtension::UpdateStageToDatas(Published({published}), *catalogue);
    ASSERT_EQ(catalogue->list.size(), 1u);
    const StageData& s = *catalogue->list[0];
    // Compares addresses: the merge must write into the existing object, because a replacement
    // with equal values would leave other holders of the pointer with a stale stage.
    EXPECT_EQ(&s, own.get()) << "the player's stage object stays";
    EXPECT_EQ(s.name, "Renamed");
    EXPECT_EQ(s.unlockType, UnlockType::Coin);
    EXPECT_EQ(s.unlockPrice, 300);
    EXPECT_EQ(s.star, 2);
    EXPECT_EQ(s.totalPlay, 9);
    EXPECT_EQ(s.count, 4);
    EXPECT_EQ(s.unlockPay, 1);
    EXPECT_TRUE(s.isUnlocked);
    EXPECT_EQ(s.trackDatas[0]->urlMp3, "http://new/s1.mp3");
    EXPECT_EQ(s.trackDatas[0]->unlockPrice, 7);
    EXPECT_EQ(s.trackDatas[0]->totalPlay, 9);
    // The published index was 5, but the stage is the only one in the list, so it takes its
    // position, 0.
    EXPECT_EQ(s.index, 0) << "renumbered";
    EXPECT_TRUE(HasLog("Import stage list done"));
}

TEST_F(DataStageMerge, StagesTheListLacksAreRemovedExceptOwnSongs) {
    auto mine = Stage("mine", 2, true);
    // This type is what exempts the stage. "drop" is just as absent from the published list but
    // has no such type, and is removed.
    mine->unlockType = UnlockType::Local;
    auto catalogue = Catalogue({Stage("keep", 0), Stage("drop", 1), mine});
    StageDatasExtension::UpdateStageToDatas(Published({Stage("keep", 0), Stage("fresh", 3)}), *catalogue);
    EXPECT_EQ(Ids(catalogue->list), (std::vector<std::string>{"keep", "mine", "fresh"}));
    EXPECT_TRUE(HasLog("Update CSV Stage Remove: Song drop"));
}

TEST_F(DataStageMerge, UnpublishedStagesGoExceptInDeveloperMode) {
    // The catalogue gets its own separate "hidden" stage below, whose flag is not touched here.
    // Its removal is therefore decided by the published entry.
    auto hidden = Stage("hidden", 1);
    hidden->isPublish = false;
    auto newHidden = Stage("newhidden", 2);
    newHidden->isPublish = false;
    auto catalogue = Catalogue({Stage("shown", 0), Stage("hidden", 1)});
    StageDatasExtension::UpdateStageToDatas(Published({Stage("shown", 0), hidden, newHidden}), *catalogue);
    // Covers two cases at once: a stage already in the catalogue is taken out, and a new one is
    // not added.
    EXPECT_EQ(Ids(catalogue->list), std::vector<std::string>{"shown"});

    DebugMode::isDebugMode = true;
    // A new catalogue is needed because the first merge has already removed "hidden" from the
    // other one.
    auto developer = Catalogue({Stage("shown", 0), Stage("hidden", 1)});
    StageDatasExtension::UpdateStageToDatas(Published({Stage("shown", 0), hidden, newHidden}), *developer);
    EXPECT_EQ(Ids(developer->list), (std::vector<std::string>{"shown", "hidden", "newhidden"}));
}

TEST_F(DataStageMerge, ALineWithoutHardLeavesOnlyTheEasyTrack) {
    auto stage = Stage("s", 0);
    // The stage now has Easy and Hard, while the published one below has Easy alone.
    stage->trackDatas.push_back(Track(LevelMode::Hard));
    auto catalogue = Catalogue({stage});
    StageDatasExtension::UpdateStageToDatas(Published({Stage("s", 0)}), *catalogue);
    EXPECT_EQ(Modes(*stage), std::vector<LevelMode>{LevelMode::Easy});
}

TEST_F(DataStageMerge, TracksAreTrimmedByModeNotByCount) {
    auto stage = Stage("s", 0);
    // Three tracks meet two published ones, with the unwanted Medium in the middle. Cutting the
    // list to two entries would keep Hard and Medium and lose Easy; matching by mode drops Medium.
    stage->trackDatas = {Track(LevelMode::Hard, "own-hard"), Track(LevelMode::Medium), Track(LevelMode::Easy)};
    stage->SetLevelMode(LevelMode::Medium);
    // Makes sure a current track exists before the merge; otherwise the null check at the end
    // would prove nothing.
    ASSERT_NE(stage->track(), nullptr);
    auto published = Stage("s", 0);
    published->trackDatas.push_back(Track(LevelMode::Hard, "new-hard"));
    auto catalogue = Catalogue({stage});
    StageDatasExtension::UpdateStageToDatas(Published({published}), *catalogue);
    EXPECT_EQ(Modes(*stage), (std::vector<LevelMode>{LevelMode::Easy, LevelMode::Hard}));
    EXPECT_EQ(stage->getTrack(LevelMode::Hard)->urlMp3, "new-hard");
    EXPECT_EQ(stage->track(), nullptr) << "the cached Medium track went with the trim";
    // With no current track the file name is the bare id, without a mode suffix such as the one in
    // "song_z_Easy".
    EXPECT_EQ(stage->fileNameById(), "s");
}

TEST_F(DataStageMerge, AShortListKeepsTheProgressOfTheStagesItLacks) {
    std::vector<std::shared_ptr<StageData>> played;
    for (int i = 0; i < 4; ++i) {
        auto s = Stage("s" + std::to_string(i), i, true);
        s->star = 3;
        // Play counts run from 10 to 13, so each stage can be recognised later by its own count.
        s->totalPlay = 10 + i;
        s->trackDatas[0]->star = 3;
        played.push_back(s);
    }
    auto catalogue = Catalogue({played[0], played[1], played[2], played[3], Stage("never", 4)});
    StageDatasExtension::UpdateStageToDatas(Published({Stage("s0", 0)}), *catalogue);
    EXPECT_EQ(Ids(catalogue->list), std::vector<std::string>{"s0"});
    // The visible list has shrunk to s0, yet the save list still carries s1 to s3. Saving right
    // after a short list must not wipe their progress.
    EXPECT_EQ(Ids(catalogue->stageSaveList()), (std::vector<std::string>{"s0", "s1", "s2", "s3"}))
        << "removed stages with progress stay in the save; a never-played one does not";

    StageDatasExtension::UpdateStageToDatas(Published({Stage("s0", 0), Stage("s2", 1)}), *catalogue);
    ASSERT_EQ(Ids(catalogue->list), (std::vector<std::string>{"s0", "s2"}));
    // s2 returns as the very object that was set aside, with its count of 10 + 2 = 12, and not as
    // the blank published stage.
    EXPECT_EQ(catalogue->list[1], played[2]);
    EXPECT_EQ(catalogue->list[1]->totalPlay, 12);
    EXPECT_EQ(catalogue->list[1]->star, 3);
    EXPECT_TRUE(catalogue->list[1]->isUnlocked);
    // Three stages were set aside by the first merge; s2 has left that store again, so s1 and s3
    // remain.
    EXPECT_EQ(catalogue->removedStages.size(), 2u);
}

TEST_F(DataStageMerge, StarsAreCopiedIntoTheCurrentTrack) {
    auto stage = Stage("s", 0);
    // Only the stage has stars here. The track's own value is left as created, so the 2 read at
    // the end must have come from the merge.
    stage->star = 2;
    auto catalogue = Catalogue({stage});
    StageDatasExtension::UpdateStageToDatas(Published({Stage("s", 0)}), *catalogue);
    EXPECT_EQ(stage->track()->star, 2);
}

TEST_F(DataStageMerge, SavedStagesMergeWithTheirProgressAndOrder) {
    auto a = Stage("a", 0);
    a->name = "Built-in A";
    a->unlockPrice = 40;
    auto b = Stage("b", 1);
    auto catalogue = Catalogue({a, b});
    // The save lists b before a, the reverse of the catalogue, so the order check below can tell
    // which side won.
    auto savedB = Stage("b", 0, true);
    savedB->star = 1;
    savedB->score = 900;
    savedB->totalTimePlay = 55;
    savedB->trackDatas = {Track(LevelMode::Easy, "saved-url")};
    // The saved mode points at a track that does not exist; after the merge the stage must be on
    // Easy, the one track it has.
    savedB->SetLevelMode(LevelMode::Hard);  // no saved Hard track
    auto savedA = Stage("a", 1, true);
    savedA->name = "Old name";
    savedA->unlockPrice = 1;
    auto added = Stage("added", 2, true);
    catalogue->ConvertToData({savedB, savedA, added});
    EXPECT_EQ(Ids(catalogue->list), (std::vector<std::string>{"b", "a", "added"})) << "the saved order wins";
    EXPECT_EQ(b->score, 900);
    EXPECT_EQ(b->totalTimePlay, 55);
    EXPECT_TRUE(b->isUnlocked);
    EXPECT_EQ(b->levelMode(), LevelMode::Easy);
    EXPECT_EQ(b->track()->urlMp3, "saved-url");
    EXPECT_EQ(a->name, "Built-in A") << "names and terms stay the catalogue's";
    EXPECT_EQ(a->unlockPrice, 40);
    // The saved object itself joins the list, so the pointer compares equal.
    EXPECT_EQ(catalogue->list[2], added) << "a song the catalogue lacks is appended";
}

TEST_F(DataStageMerge, ALockedOwnSongPlaceholderDoesNotStopTheMerge) {
    // Stands first in the list and is locked, so a merge that gave up on reaching it would leave
    // the play counts of both stages behind it unset.
    auto placeholder = Stage("", 0);
    placeholder->unlockType = UnlockType::Local;
    placeholder->name = "Play my favorite song";
    auto catalogue = Catalogue({placeholder, Stage("a", 1), Stage("b", 2)});
    auto savedA = Stage("a", 1, true);
    savedA->totalPlay = 3;
    auto savedB = Stage("b", 2, true);
    savedB->totalPlay = 5;
    catalogue->ConvertToData({savedA, savedB});
    EXPECT_EQ(catalogue->list[1]->totalPlay, 3);
    EXPECT_EQ(catalogue->list[2]->totalPlay, 5);
}

TEST_F(DataStageMerge, TheSavedStageSelectionWins) {
    auto preset = Stage("preset", 0, true);
    preset->isSelected = true;
    auto chosen = Stage("chosen", 1);
    auto catalogue = Catalogue({preset, chosen});
    auto saved = Stage("chosen", 1, true);
    saved->isSelected = true;
    catalogue->ConvertToData({saved});
    EXPECT_EQ(catalogue->Current(), chosen);
    // The save does not mention "preset" at all, so its flag has to be cleared by the merge for a
    // single selection to remain.
    EXPECT_FALSE(preset->isSelected);
}

TEST_F(DataStageMerge, NextMovesToTheFollowingUnlockedStage) {
    auto catalogue = Catalogue({Stage("a", 0, true), Stage("b", 1), Stage("c", 2, true)});
    // No stage is marked as selected, and the unlocked first one is the answer.
    EXPECT_EQ(catalogue->Current()->id, "a");
    EXPECT_EQ(catalogue->Next()->id, "c");
    // Nothing unlocked follows c, so the call stays there and does not wrap round to a.
    EXPECT_EQ(catalogue->Next()->id, "c");
}

TEST_F(DataStageMerge, StageResetClearsStatisticsAndTracks) {
    auto s = Stage("s", 0, true);
    s->star = s->process = s->score = s->totalPlay = 3;
    s->totalTimePlay = 99;
    s->isFavorite = true;
    s->unlockBy = UnlockType::Coin;
    s->trackDatas[0]->star = 3;
    s->trackDatas[0]->isUnlocked = true;
    auto catalogue = Catalogue({s});
    catalogue->ResetData();
    // The four fields were 3 each, 12 in total; none is negative in this test, so a sum of 0 means
    // all were cleared.
    EXPECT_EQ(s->star + s->process + s->score + s->totalPlay, 0);
    EXPECT_EQ(s->totalTimePlay, 0);
    EXPECT_FALSE(s->isFavorite);
    EXPECT_EQ(s->unlockBy, UnlockType::Default);
    EXPECT_EQ(s->trackDatas[0]->star, 0);
    EXPECT_FALSE(s->trackDatas[0]->isUnlocked);
    EXPECT_FALSE(s->isUnlocked);
}

TEST_F(DataStageMerge, DeveloperPriceLayout) {
    auto catalogue = Catalogue({Stage("a", 0), Stage("b", 1), Stage("c", 2), Stage("d", 3), Stage("e", 4), Stage("f", 5)});
    catalogue->UpdateCost(false, 0);
    const UnlockType types[] = {UnlockType::Star, UnlockType::Star, UnlockType::Star,
                                UnlockType::Star, UnlockType::Ads,  UnlockType::Coin};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(catalogue->list[i]->unlockType, types[i]) << i;
    EXPECT_EQ(catalogue->list[4]->unlockPrice, 3);
    EXPECT_EQ(catalogue->list[5]->unlockPrice, 100);
    // Applied on top of the first layout, so it must overwrite what is there: position 2 changes
    // from Star to Ads at price 1.
    catalogue->UpdateCost(true, 2);
    EXPECT_EQ(catalogue->list[1]->unlockType, UnlockType::Star);
    EXPECT_EQ(catalogue->list[1]->unlockPrice, 0);
    EXPECT_EQ(catalogue->list[2]->unlockType, UnlockType::Ads);
    EXPECT_EQ(catalogue->list[2]->unlockPrice, 1);
}

TEST_F(DataStageMerge, ValidationNamesMissingPackagedFiles) {
    // Has no addresses, so its files are looked up in the packaged fixture resources that DataTest
    // points to.
    auto packaged = Stage("song_a", 0);
    auto online = Stage("song_o", 1);
    online->trackDatas[0]->urlMp3 = "http://h/o.mp3";
    // The one address here without an http scheme, and the only one of the three expected to be
    // reported as a bad url.
    online->trackDatas[0]->urlMid = "ftp/o.mid";
    online->trackDatas[0]->urlLevel = "http://h/o.csv";
    auto missing = Stage("song_z", 2);
    auto catalogue = Catalogue({packaged, online, missing});
    catalogue->ValidateData();
    EXPECT_TRUE(HasLog("Start Validate data!"));
    // Matching the part common to the Mp3, Mid and Csv messages rules out all three with one
    // check.
    EXPECT_FALSE(HasLogContaining("song_a_Easy not found"));
    EXPECT_TRUE(HasLog("Url Mid song_o_Easy not found! Please fix!"));
    EXPECT_FALSE(HasLogContaining("Url Mp3 song_o_Easy"));
    EXPECT_TRUE(HasLog("Mp3 song_z_Easy not found! Please fix!"));
    EXPECT_TRUE(HasLog("Mid song_z_Easy not found! Please fix!"));
    EXPECT_TRUE(HasLog("Csv song_z_Easy not found! Please fix!"));
}
