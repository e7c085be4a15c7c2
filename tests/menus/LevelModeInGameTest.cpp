// The whole game on the packaged songs: a scripted tap on Hard before the
// run starts reloads the first song in Hard, starts no run on the way, and
// the unlock earned with Easy stars is in the save.
#include "content/SaveSerializer.h"
#include "core/DataManager.h"
#include "core/GameConfig.h"
#include "core/GameData.h"
#include "core/GameScene.h"
#include "core/GameStateManager.h"
#include "core/StageData.h"
#include "core/StageDatas.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/headless/InputScript.h"
#include "tests/support/HeadlessGameTest.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Plays the built scene from its first idle state to a song reloaded in Hard, then reads the save
// back. The terms of the Hard track are met by editing the live catalogue, a script does the
// tapping, and a subscription records the states passed on the way. The catalogue has to be edited
// before LoadGame.
class LevelModeInGameTest : public HeadlessGameTest {};

TEST_F(LevelModeInGameTest, TappingHardBeforeTheRunReloadsTheSongInHard) {
    GameScene::Build();
    ASSERT_TRUE(RunUntil([] { return DataManager::IsLoaded() && GameStateManager::CurrentState() == GameState::Idle; }));
    DataManager::GameConfig()->SetGameShowLevelMode(ShowGameLevelMode::InGame);
    const auto stage = DataManager::StageDatas()->Find("sunrise_run");
    ASSERT_TRUE(stage);
    const auto hard = stage->getTrack(LevelMode::Hard);
    ASSERT_TRUE(hard) << "the packaged first song has a Hard track";
    ASSERT_EQ(hard->unlockType, UnlockType::Star);
    ASSERT_FALSE(hard->isUnlocked);
    // Played once, with the stars the Hard track asks for.
    stage->count = 1;
    // Exactly the price, while isUnlocked stays false: the tap itself has to unlock the track.
    stage->getTrack(LevelMode::Easy)->star = hard->unlockPrice;
    DataManager::StageDatas()->SetCurrent(stage);
    GameStateManager::LoadGame();
    ASSERT_TRUE(RunUntil([] { return GameStateManager::CurrentState() == GameState::Ready; }, 3600));

    std::vector<GameState> states;
    // Subscribed after the first Ready, so the single Ready counted below can only be the
    // reload's.
    const engine::Subscription seen =
        GameStateManager::OnStateChanged.Add([&states](GameState current, GameState) { states.push_back(current); });
    Backend().SetScript(*engine::InputScript::Parse("wait Hard\ntap Hard\n"));
    ASSERT_TRUE(RunUntil([&states] { return std::count(states.begin(), states.end(), GameState::Ready) == 1; }, 3600));
    // The whole sequence is compared, so a Play slipped in by the tap fails here even if Ready
    // comes afterwards.
    EXPECT_EQ(states, (std::vector<GameState>{GameState::LoadGame, GameState::Init, GameState::Ready}));
    EXPECT_TRUE(Backend().scriptPlayer().failure().empty()) << Backend().scriptPlayer().failure();
    EXPECT_EQ(stage->levelMode(), LevelMode::Hard);
    EXPECT_EQ(stage->track(), hard);
    EXPECT_TRUE(HasLog("[LevelModeSelecter] OnLevelModeChanged: Hard"));

    const std::unique_ptr<GameData> saved = SaveSerializer::LoadData(DataManager::SaveName);
    ASSERT_TRUE(saved);
    // The loaded save has stage objects of its own, so the song is found by id; null entries are
    // passed over before their id is read.
    const auto savedStage = std::find_if(saved->stages.begin(), saved->stages.end(),
                                         [](const auto& s) { return s && s->id == "sunrise_run"; });
    ASSERT_NE(savedStage, saved->stages.end());
    const auto savedHard = (*savedStage)->getTrack(LevelMode::Hard);
    ASSERT_TRUE(savedHard);
    EXPECT_TRUE(savedHard->isUnlocked);
}

}  // namespace
