/*
 * Runs DataManager through whole lives of the app on one data folder: start, load, play, save,
 * quit and start again. Static state is cleared between runs while the files stay, so what a later
 * run sees must have come from the save, its backup or the packaged catalogue. Loading is a
 * routine spread over frames, and saving depends on it having finished, as well as on test mode
 * and on whether an ad shows. Loaded progress is merged into the live stage objects, so tests
 * compare pointers as well as values.
 */
#include "content/SaveSerializer.h"
#include "core/DataManager.h"
#include "core/StageDatasExtension.h"
#include "platform/engine/Application.h"
#include "platform/engine/StaticReset.h"
#include "platform/engine/WallClock.h"
#include "platform/store/Preferences.h"
#include "platform/tween/TweenManager.h"
#include "services/AdsManager.h"
#include "tests/core/data_test_kit.h"
#include "ui/DateTimeConverter.h"
#include "ui/UIManager.h"
#include "ui/UIToast.h"

#include <gtest/gtest.h>

#include <chrono>

using Velora::Data::ItemSave;
using Velora::Data::StageData;
using namespace std::chrono_literals;

namespace {

class DataManagerTest : public DataTest {
protected:
    // A new start of the app on the same data folder.
    void Restart() {
        // Clears the static state but not the files. The tween manager is installed again
        // afterwards, before the next scene is built.
        engine::StaticReset::ResetAll();
        engine::TweenManager::Install();
    }
    // One start: scene, load, then whatever the caller does.
    DataManager& Start() {
        DataManager* manager = BuildScene();
        // Load returns the number of frames it took, and a positive count means that it finished;
        // two tests below check the exact number.
        EXPECT_GT(Load(*manager), 0);
        return *manager;
    }
    void WriteSave(const GameData& data) { ASSERT_TRUE(SaveSerializer::SaveData("GameData", data)); }
    static GameData SaveWithUser() {
        GameData data;
        // Session 1 and a play time of 60 set this record apart from a new profile, whose play
        // time is 1.
        data.user->SetSession(1);
        data.user->SetTotalTimePlay(60);
        return data;
    }
};

}  // namespace

TEST_F(DataManagerTest, FirstStartCreatesAProfileInFourFrames) {
    int loadedCount = 0;
    auto sub = DataManager::OnLoaded.Add([&](GameData&) { ++loadedCount; });
    DataManager* manager = BuildScene();
    EXPECT_EQ(Load(*manager), 4);
    EXPECT_EQ(loadedCount, 1);
    EXPECT_EQ(DataManager::UserData().session(), 1);
    EXPECT_TRUE(DataManager::IsFirstTime);
    EXPECT_EQ(DataManager::UserData().totalTimePlay(), 1);
    EXPECT_TRUE(HasLogContaining("CreateData in "));
    EXPECT_TRUE(HasDebugLog("[LoadData] Error GameData NOT found"));
    EXPECT_FALSE(Exists(SavePath())) << "loading creates no file";
    // Pointers are compared: without a save the manager works on the packaged object and not on a
    // copy.
    EXPECT_EQ(DataManager::GameConfig(), manager->configData->config.get()) << "the shipped configuration itself";
    ASSERT_NE(DataManager::StageDatas(), nullptr);
    EXPECT_EQ(DataManager::StageDatas()->list.size(), 3u) << "the packaged stage list";
    EXPECT_EQ(DataManager::CurrentStage()->id, "song_a");
    EXPECT_EQ(DataManager::CurrentBall()->id, "ball_default");
    EXPECT_EQ(DataManager::ItemDatas().size(), 1u);
}

TEST_F(DataManagerTest, ASavedStartTakesSevenFramesAndKeepsTheLiveCatalogueObjects) {
    WriteSave(SaveWithUser());
    DataManager* manager = BuildScene();
    EXPECT_EQ(Load(*manager), 7);
    EXPECT_FALSE(DataManager::IsFirstTime);
    EXPECT_EQ(DataManager::UserData().totalTimePlay(), 60);
    EXPECT_TRUE(HasLogContaining("LoadData in "));
    // The same object as in the built-in list: saved progress is written into it, so a pointer
    // taken before the load still refers to the stage in use.
    EXPECT_EQ(DataManager::StageDatas()->list[0], manager->stageDatas->list[0]) << "the built-in stage objects";
}

TEST_F(DataManagerTest, DOLoadWithoutAManagerFails) {
    engine::GameObject* host = engine::GameObject::Create("Host");
    // A routine needs a component to run on, and with no DataManager in the scene another one has
    // to host it.
    host->AddComponent<GameStateManager>()->StartRoutine(DataManager::DOLoad());
    RunFrames(2);
    EXPECT_FALSE(DataManager::IsLoaded());
    EXPECT_TRUE(HasLog("Data Manager instance is NULL. Maybe it hasn't been created."));
}

TEST_F(DataManagerTest, SessionsCountOnlyAfterFifteenMinutes) {
    const auto t0 = DateTimeConverter::ToDateTime("2024-03-01 10:00:00");
    engine::WallClock::Set(t0);
    Start();
    DataManager::Save();
    ASSERT_TRUE(Exists(SavePath()));

    // The loop does not save, so both starts are measured from the save at 10:00: 10:10 continues
    // session 1 and 10:20 opens session 2.
    for (const auto& [later, session] : {std::pair{10min, 1}, std::pair{20min, 2}}) {
        Restart();
        engine::WallClock::Set(t0 + later);
        Start();
        EXPECT_EQ(DataManager::UserData().session(), session) << later.count() << " minutes after the last save";
    }
}

TEST_F(DataManagerTest, AnOverflowingWalletLoadsAsAHundredWithAToast) {
    for (const auto& [stored, loaded] : {std::pair{2000000, 100}, std::pair{150000, 150000}}) {
        GameData data = SaveWithUser();
        data.user->SetTotalCoin(stored);
        WriteSave(data);
        Restart();
        // Has to exist before Start(), as the load shows the toast, and is made again in each
        // round because Restart() comes first.
        engine::GameObject::Create("Toast")->AddComponent<UIToast>();
        Start();
        EXPECT_EQ(DataManager::UserData().totalCoin(), loaded) << stored;
        // Comparing two conditions checks both rounds: the toast appears for 2000000 and is absent
        // for 150000.
        EXPECT_EQ(UIToast::CurrentText() == "Don't do that!", stored == 2000000) << stored;
    }
}

TEST_F(DataManagerTest, VersionsAndStarsAreStampedAtLoad) {
    GameData data = SaveWithUser();
    // Wrong on purpose: the load must replace 9 with the 2 stars summed over the stages.
    data.user->SetTotalStar(9);
    auto played = Stage("song_b", 1, true);
    played->star = 2;
    data.stages.push_back(played);
    WriteSave(data);
    engine::GameObject::Create("UI")->AddComponent<UIManager>()->bundleVersion = 1234;
    Start();
    EXPECT_EQ(DataManager::UserData().versionInstall(), 1234);
    EXPECT_EQ(DataManager::UserData().versionCurrent(), 1234);
    EXPECT_EQ(DataManager::UserData().totalStar(), 2) << "the sum over the live catalogue";
}

TEST_F(DataManagerTest, ASavedSongTheCatalogueNoLongerListsIsKept) {
    GameData data = SaveWithUser();
    // Its id is not in the packaged list, so a merge that walked that list alone would lose it.
    auto gone = Stage("retired_song", 7, true);
    gone->totalPlay = 12;
    data.stages.push_back(gone);
    WriteSave(data);
    Start();
    const auto kept = DataManager::StageDatas()->Find("retired_song");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->totalPlay, 12);
}

TEST_F(DataManagerTest, TheSaveKeepsPlayedStagesAndPaidBalls) {
    Start();
    auto extra = std::make_shared<Velora::Data::BallData>(1, "ball_ads", "Ads ball", "", false, false, false, 3,
                                                          UnlockType::Ads);
    // One of three payments: the ball stays locked but has progress worth saving.
    extra->unlockPay = 1;
    DataManager::BallDatas()->list.push_back(extra);
    DataManager::StageDatas()->Find("song_c")->totalPlay = 5;  // locked, never paid: not saved
    // Called for its effect: it selects and unlocks song_a, which is then the one stage the save
    // keeps.
    DataManager::CurrentStage();
    DataManager::Save();
    const auto saved = SaveSerializer::LoadData("GameData");
    ASSERT_NE(saved, nullptr);
    std::vector<std::string> stageIds;
    for (const auto& s : saved->stages) stageIds.push_back(s->id);
    EXPECT_EQ(stageIds, std::vector<std::string>{"song_a"}) << "the current stage became unlocked";
    ASSERT_EQ(saved->balls.size(), 2u);
    EXPECT_EQ(saved->balls[1].id, "ball_ads");
    EXPECT_FALSE(saved->balls[1].isUnlocked);
    EXPECT_EQ(saved->balls[1].unlockPay, 1);
    EXPECT_TRUE(HasLogContaining("ConvertData in "));
    EXPECT_TRUE(HasLogContaining("[SaveData] Done: GameData\n"));
}

TEST_F(DataManagerTest, TestModeLeavesTheFileUntouched) {
    WriteSave(SaveWithUser());
    const std::string before = ReadText(SavePath());
    Start();
    DataManager::SetIsTestFTUE(true);
    EXPECT_TRUE(DataManager::IsTestFTUE());
    // A changed value makes sure that a write, if one happened, would show in the file.
    DataManager::UserData().SetTotalCoin(777);
    DataManager::Save();
    EXPECT_EQ(ReadText(SavePath()), before);
    EXPECT_FALSE(Exists(SavePath() + ".bak"));
}

TEST_F(DataManagerTest, ASaveBeforeTheLoadHasFinishedWritesNothing) {
    GameData data = SaveWithUser();
    data.user->SetTotalCoin(4321);
    WriteSave(data);
    const std::string before = ReadText(SavePath());
    DataManager* manager = BuildScene();
    // The case covered here is this default record with 5 coins replacing the saved 4321.
    DataManager::UserData().SetTotalCoin(5);  // a premature read makes a default record
    DataManager::Save();
    manager->StartRoutine(DataManager::DOLoad());
    // A saved start takes 7 frames, so after 3 the load is still under way; the 4 frames below
    // complete it.
    RunFrames(3);
    DataManager::Save();
    EXPECT_EQ(ReadText(SavePath()), before);
    RunFrames(4);
    ASSERT_TRUE(DataManager::IsLoaded());
    EXPECT_EQ(DataManager::UserData().totalCoin(), 4321);
    DataManager::Save();
    EXPECT_NE(ReadText(SavePath()), before);
}

TEST_F(DataManagerTest, GoingToTheBackgroundSavesUnlessAnAdShows) {
    Start();
    engine::GameObject::Create("Ads")->AddComponent<AdsManager>();
    // The status must be set before the pause, since that is when the save decides whether to run.
    AdsManager::SetStatus(AdType::VideoReward, AdEvent::Show, "Reward");
    engine::Application::Instance().NotifyPause(true);
    EXPECT_FALSE(Exists(SavePath())) << "an ad in front writes nothing";
    engine::Application::Instance().NotifyPause(false);
    AdsManager::SetStatus(AdType::VideoReward, AdEvent::Close, "Reward");
    // The second half has to begin with isBusy lowered, so that the outcome depends on the order
    // in which the pause is handled.
    EXPECT_FALSE(GameStateManager::isBusy);

    engine::Application::Instance().NotifyPause(true);
    EXPECT_TRUE(Exists(SavePath())) << "the save ran before the state manager raised isBusy";
    EXPECT_TRUE(GameStateManager::isBusy);
}

TEST_F(DataManagerTest, QuittingSavesAndHandsTheRecordToTheCloudHook) {
    DataManager& manager = Start();
    manager.saveOnQuit = true;
    engine::Application::Instance().RequestQuit();
    EXPECT_TRUE(Exists(SavePath()));
    EXPECT_TRUE(HasLog("SaveCloud Done!"));
}

TEST_F(DataManagerTest, RunsOnOneFolderCreateLoadAndRecoverFromTheBackup) {
    // First run on an empty folder: the quit writes the file.
    Start();
    DataManager::UserData().SetTotalCoin(30);
    engine::Application::Instance().RequestQuit();
    ASSERT_TRUE(Exists(SavePath()));

    // Second run loads it; its own quit keeps the first file as the backup.
    Restart();
    Start();
    EXPECT_TRUE(HasLog("[LoadData] Done: GameData"));
    EXPECT_EQ(DataManager::UserData().totalCoin(), 30);
    // From here the two files will differ: 40 in the new save, 30 in the backup, which tells below
    // which one was read.
    DataManager::UserData().SetTotalCoin(40);
    engine::Application::Instance().RequestQuit();
    ASSERT_TRUE(Exists(SavePath() + ".bak"));

    // Damaged by hand: the third run reads the backup and warns.
    WriteText(SavePath(), "{\"format\":\"velora-save\",\"version\":1,\"gameData\":{\"user\":");
    Restart();
    // Warnings from the first two runs must not satisfy the check below.
    warningLines.clear();
    Start();
    EXPECT_EQ(DataManager::UserData().totalCoin(), 30);
    EXPECT_TRUE(std::any_of(warningLines.begin(), warningLines.end(),
                            [](const std::string& l) { return l.find("loaded the backup") != std::string::npos; }));
    DataManager::Save();
    EXPECT_TRUE(Exists(SavePath() + ".corrupt")) << "the damaged file was kept aside, not written over";
    EXPECT_NE(SaveSerializer::LoadData("GameData"), nullptr);
}

TEST_F(DataManagerTest, ResetDataDeletesTheSaveAndItsBackup) {
    Start();
    DataManager::Save();
    // The second save turns the first file into the backup, so both exist for the reset to delete.
    DataManager::Save();
    ASSERT_TRUE(Exists(SavePath() + ".bak"));
    engine::Preferences::SetInt("latency", 3);
    DataManager::ResetData();
    EXPECT_FALSE(Exists(SavePath()));
    EXPECT_FALSE(Exists(SavePath() + ".bak"));
    EXPECT_FALSE(engine::Preferences::HasKey("latency"));
    EXPECT_TRUE(HasLog("Reset game data"));
}

TEST_F(DataManagerTest, ResetUserDataKeepsTheConfiguration) {
    Start();
    GameConfig* config = DataManager::GameConfig();
    DataManager::UserData().SetTotalCoin(300);
    DataManager::StageDatas()->list[1]->isUnlocked = true;
    DataManager::ResetUserData(true);
    EXPECT_EQ(DataManager::GameConfig(), config);
    EXPECT_EQ(DataManager::UserData().totalCoin(), 0);
    EXPECT_EQ(DataManager::CurrentStage(), DataManager::StageDatas()->list[0]);
    EXPECT_FALSE(DataManager::StageDatas()->list[1]->isUnlocked);
    // Start() writes no file for a new profile, so this one comes from the reset.
    EXPECT_TRUE(Exists(SavePath()));
    EXPECT_TRUE(HasLog("Reset user data"));
}

TEST_F(DataManagerTest, ACloudCopyWinsOnlyWithMorePlayTime) {
    Start();
    DataManager::UserData().SetTotalTimePlay(100);
    int loaded = 0;
    // Added after Start(), so the first load is not counted; the older copy adds nothing either,
    // which leaves 1.
    auto sub = DataManager::OnLoaded.Add([&](GameData&) { ++loaded; });
    GameData older;
    older.user->SetTotalTimePlay(50);
    DataManager::CloudData_OnLoaded(older);
    EXPECT_EQ(DataManager::UserData().totalTimePlay(), 100);
    GameData newer;
    newer.user->SetTotalTimePlay(500);
    DataManager::CloudData_OnLoaded(newer);
    EXPECT_EQ(DataManager::UserData().totalTimePlay(), 500);
    EXPECT_EQ(loaded, 1);
}

TEST_F(DataManagerTest, DeveloperReorderByAnalysedDifficulty) {
    DataManager& manager = Start();
    manager.ReoderStageByMidiLevel(nullptr);
    EXPECT_TRUE(HasLog("midiLevelDatas NUL or EMPTY -> Play to start Analysic before"));
    // An entry holds an id, an index and a total point. song_c appears twice, and index 9 with 1.0
    // beats index 0 with 10.0, so the lower total decides and not the order of the entries.
    const std::vector<DataManager::MidiLevelData> levels = {{"song_c", 0, 10.0}, {"song_a", 2, 30.0}, {"song_c", 9, 1.0}};
    manager.ReoderStageByMidiLevel(&levels);
    EXPECT_EQ(manager.stageDatas->Find("song_a")->index, 2);
    EXPECT_EQ(manager.stageDatas->Find("song_c")->index, 9) << "the lowest total point wins";
}

TEST_F(DataManagerTest, ProgressOfStagesAShortListRemovedSurvivesARestart) {
    Start();
    const auto b = DataManager::StageDatas()->Find("song_b");
    b->isUnlocked = true;
    b->star = 3;
    b->totalPlay = 8;
    StageDatasExtension::StageList shortList;
    // A header and a single row: updating with this list drops song_b from the catalogue.
    ASSERT_TRUE(StageDatasExtension::TryParseStage(std::string_view("header\n0,song_a,A,D,True,Default,0,Default,,,,\n"),
                                                  shortList));
    StageDatasExtension::UpdateStageToDatas(shortList, *DataManager::StageDatas());
    ASSERT_EQ(DataManager::StageDatas()->Find("song_b"), nullptr);
    // song_b is no longer in the catalogue at this point, yet its progress must still go into the
    // file.
    DataManager::Save();

    Restart();
    Start();
    const std::string full = ReadText(std::string(GAME_FIXTURES_DIR) + "/csv/resources/stage_list.csv");
    StageDatasExtension::StageList fullList;
    ASSERT_TRUE(StageDatasExtension::TryParseStage(std::string_view(full), fullList));
    // Listing the stage again must give it its stored progress, 3 stars and 8 plays, and not a
    // fresh entry.
    StageDatasExtension::UpdateStageToDatas(fullList, *DataManager::StageDatas());
    const auto back = DataManager::StageDatas()->Find("song_b");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->star, 3);
    EXPECT_EQ(back->totalPlay, 8);
    EXPECT_TRUE(back->isUnlocked);
}
