// A built-in stage played headless in the game scene: the loading screen
// gives way to the overlay at Ready, nothing but the readouts stays over the
// road, and during play the readouts follow the play statistics.
#include "tests/support/HeadlessGameTest.h"

#include "core/DataManager.h"
#include "core/GameCoreManager.h"
#include "core/GameScene.h"
#include "core/GameStateManager.h"
#include "core/GameStatistics.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/engine/Application.h"
#include "platform/engine/Paths.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/physics/Physics.h"
#include "platform/store/Preferences.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "ui/UIInGame.h"
#include "ui/UILoadGame.h"
#include "ui/UIProcess.h"
#include "ui/UIManager.h"
#include "ui/UIScore.h"

#include <cmath>

namespace {

using HudRunTest = HeadlessGameTest;

// Control passes through waits rather than fixed delays: each RunUntil stops the test if its
// condition never holds, so the checks after it can rely on the state it names.
TEST_F(HudRunTest, LoadingGivesWayToTheOverlayWhoseReadoutsFollowThePlay) {
    GameScene::Build();
    // StageDatas() is read right after this, so the data has to be loaded and the state Idle
    // first.
    ASSERT_TRUE(RunUntil([] { return DataManager::IsLoaded() && GameStateManager::CurrentState() == GameState::Idle; }));
    auto stage = DataManager::StageDatas()->Find("sunrise_run");
    ASSERT_TRUE(stage);
    stage->SetLevelMode(LevelMode::Easy);
    DataManager::StageDatas()->SetCurrent(stage);
    // The test sends no touches, so the positive score expected below has to come from auto play.
    GameCoreManager::SetIsAuto(true);
    const engine::GameObject& version = UIManager::instance()->versionBuildTexts.front()->gameObject();
    EXPECT_TRUE(version.activeSelf()) << "the menus show the build version";
    GameStateManager::LoadGame();
    UILoadGame* loading = UILoadGame::instance();
    ASSERT_TRUE(RunUntil([loading] { return loading->anim->status == UIAnimStatus::IsShow; }, 600));
    EXPECT_EQ(UIInGame::Status(), UIAnimStatus::IsHide);
    ASSERT_TRUE(RunUntil([] { return GameStateManager::CurrentState() == GameState::Ready; }, 3600));
    // Reaching Ready does not mean the screens have finished changing over. This second wait
    // covers the overlay's show and the switching off of the loading object, so the checks below
    // see a settled screen.
    ASSERT_TRUE(RunUntil([loading] { return UIInGame::Status() == UIAnimStatus::IsShow && !loading->gameObject().activeSelf(); }, 120));

    EXPECT_FALSE(version.activeSelf()) << "the build version leaves the road";
    EXPECT_TRUE(UIInGame::instance()->stageName->gameObject().activeInHierarchy());
    GameStateManager::Play();
    // Eight seconds of play move the statistics off zero; otherwise the readouts could match them
    // just by showing their starting values.
    RunSeconds(8.0);
    EXPECT_FALSE(UIInGame::instance()->stageName->gameObject().activeInHierarchy()) << "the name goes with the prompt";
    UIScore* score = UIScore::instance();
    EXPECT_GT(GameStatistics::Score(), 0);
    EXPECT_EQ(score->scoreTxt->text, std::to_string(GameStatistics::Score()));
    EXPECT_EQ(score->comboTxt->text, std::to_string(GameStatistics::Perfect()));
    // The percentage is rounded down, not to the nearest: a Process() of 0.129 gives 12.9 and
    // reads "12%".
    EXPECT_EQ(UIProcess::instance()->processValue->text,
              std::to_string(static_cast<int>(std::floor(GameStatistics::Process() * 100.0f))) + "%");
    GameStateManager::Pause();
    EXPECT_TRUE(UIInGame::instance()->resumeButton->gameObject().activeInHierarchy());
}

}  // namespace
