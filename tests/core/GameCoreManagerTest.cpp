/*
 * Checks how the core manager reacts to game states: when a level is initialised, started and
 * cleaned, what happens to the run's statistics, and how time is scaled. Tests drive it through
 * the static GameStateManager setters and read the results from counters on LevelManager, from
 * GameStatistics and from the time scale. A level start is delayed after Play and runs in unscaled
 * time, so many tests check just before and just after it. Most use the scene built by the
 * fixture; one rebuilds it with the managers in another order.
 */
#include "core/GameCoreManager.h"

#include "core/GameScene.h"
#include "core/GameStatistics.h"
#include "core/GameUIManager.h"
#include "level/LevelManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/StaticReset.h"
#include "platform/tween/TweenManager.h"
#include "tests/support/GameTest.h"

namespace {

class GameCoreManagerTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Builds the full scene, so the screen manager and the level manager react to the states
        // as well. Some results below, such as a continue ending in Init, come from them together.
        GameScene::Build();
        // First frames: subscriptions, the save loads, the start-up reaches Idle.
        ASSERT_TRUE(RunUntil([] { return GameStateManager::CurrentState() == GameState::Idle; }));
    }

    // Leaves values that differ from those after a reset, so a test can tell a kept run from a
    // cleared one.
    void ScoreSomething() {
        GameStatistics::SetScore(120);
        GameStatistics::SetStars(2);
    }
};

TEST_F(GameCoreManagerTest, PauseThenPlayResumesWithoutStartingTheLevelAgain) {
    GameStateManager::Init();
    GameStateManager::Ready();
    GameStateManager::Play();
    RunSeconds(0.5);
    EXPECT_EQ(LevelManager::startCount, 1);
    GameStateManager::Pause();
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    // Play is reached twice, but only the first one starts a level. The resume just restores the
    // time scale, and half a second later the start count is still 1.
    GameStateManager::Play();
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    RunSeconds(0.5);
    EXPECT_EQ(LevelManager::startCount, 1);
}

TEST_F(GameCoreManagerTest, LevelStartsInUnscaledTimeEvenAtTimeScaleZero) {
    GameStateManager::Init();
    GameStateManager::Ready();
    engine::Time::SetTimeScale(0.0f);
    GameStateManager::Play();
    // Nothing has started after 0.25 s, and after 0.35 s in total the level has. Time scale zero
    // holds back neither the wait nor the start.
    RunSeconds(0.25);
    EXPECT_EQ(LevelManager::startCount, 0);
    RunSeconds(0.1);
    EXPECT_EQ(LevelManager::startCount, 1);
}

TEST_F(GameCoreManagerTest, LeavingPlayBeforeTheStartCancelsIt) {
    GameStateManager::Init();
    GameStateManager::Ready();
    GameStateManager::Play();
    RunSeconds(0.1);
    // Only 0.1 s of the wait has passed. Half a second more would be enough for a pending start,
    // so zero starts means it was cancelled.
    GameStateManager::WaitGameOver();
    RunSeconds(0.5);
    EXPECT_EQ(LevelManager::startCount, 0);
}

TEST_F(GameCoreManagerTest, PauseBeforeTheStartPostponesItToTheResume) {
    GameStateManager::Init();
    GameStateManager::Ready();
    GameStateManager::Play();
    RunSeconds(0.1);
    GameStateManager::Pause();
    RunSeconds(0.5);
    EXPECT_EQ(LevelManager::startCount, 0);
    GameStateManager::Play();
    // Checked without running a frame: the resume starts the level immediately instead of waiting
    // again. The later check shows that no second start was left pending.
    EXPECT_EQ(LevelManager::startCount, 1);
    RunSeconds(0.5);
    EXPECT_EQ(LevelManager::startCount, 1);
}

TEST_F(GameCoreManagerTest, InitResetsTheRunStatistics) {
    ScoreSomething();
    GameStateManager::Init();
    EXPECT_EQ(GameStatistics::Score(), 0);
    EXPECT_EQ(GameStatistics::Stars(), 0);
    EXPECT_EQ(GameStatistics::TotalProcess(), 1.0f);
    EXPECT_EQ(LevelManager::initCount, 1);
}

// The screen manager turns a continue into Init from inside its handler; the
// core manager hears the continue first, so Init keeps the run's score.
TEST_F(GameCoreManagerTest, ContinueKeepsTheStatisticsAndUsesTheStartTime) {
    // Both kinds of continue must behave alike, so the loop runs over pointers to the two static
    // setters.
    for (auto reborn : {&GameStateManager::RebornCheckPoint, &GameStateManager::RebornContinue}) {
        GameStateManager::Init();
        ScoreSomething();
        GameStateManager::GameOver();
        GameCoreManager::LevelStartTime = 42.5f;
        reborn();
        // The state is already Init when the call returns, because the change is made from inside
        // the announcement of the continue.
        EXPECT_EQ(GameStateManager::CurrentState(), GameState::Init);
        EXPECT_EQ(LevelManager::lastInitTime, 42.5f);
        EXPECT_EQ(GameStatistics::Score(), 120);
        EXPECT_EQ(GameStatistics::Stars(), 2);
        GameStateManager::Restart();
        RunSeconds(0.3);  // the screen manager goes on to Init after 0.25 s
        EXPECT_EQ(GameStateManager::CurrentState(), GameState::Init);
        EXPECT_EQ(GameStatistics::Score(), 0);
        // A restart is a new run: the 42.5 used for the continue is gone and the level is
        // initialised from 0 again.
        EXPECT_EQ(LevelManager::lastInitTime, 0.0f);
    }
}

TEST_F(GameCoreManagerTest, AScreenManagerMadeFirstStillHearsAContinueAfterTheCore) {
    // The same scene made in the other order: the phases keep the core first.
    engine::StaticReset::ResetAll();
    engine::TweenManager::Install();
    auto* root = engine::GameObject::Create("Wrong");
    root->AddComponent<GameStateManager>();
    root->AddComponent<GameStatistics>();
    root->AddComponent<GameUIManager>();
    root->AddComponent<GameCoreManager>();
    engine::GameObject::Create("LevelManager")->AddComponent<LevelManager>();
    RunFrames(3);
    GameStateManager::Init();
    ScoreSomething();
    GameStateManager::GameOver();
    GameStateManager::RebornContinue();
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Init);
    EXPECT_EQ(GameStatistics::Score(), 120);
}

TEST_F(GameCoreManagerTest, IdleCleansTheLevelAndRestoresTime) {
    GameStateManager::Init();
    GameStateManager::Ready();
    GameStateManager::Play();
    GameStateManager::Pause();
    GameCoreManager::LevelStartTime = 3.0f;
    GameStateManager::Idle();
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_EQ(GameCoreManager::LevelStartTime, 0.0f);
    // SetUp has already passed through Idle, so the test asks for at least one cleaning and not an
    // exact number.
    EXPECT_GE(LevelManager::cleanCount, 1);
}

TEST_F(GameCoreManagerTest, NextGoesOnToLoadGame) {
    GameStateManager::Next();
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::LoadGame);
}

TEST_F(GameCoreManagerTest, SlowMotionRunsInUnscaledTime) {
    bool done = false;
    GameCoreManager::Instance()->DOSlowMotion(0.2f, 0.5f, [&] { done = true; });
    // Covers the 0.5 s ramp in unscaled time. Measured in game time it would take longer, since
    // time slows down while it runs.
    RunSeconds(0.6);
    EXPECT_TRUE(done);
    EXPECT_NEAR(engine::Time::timeScale(), 0.2f, 1e-4);
    done = false;
    GameCoreManager::StopSlowMotion(0.1f, 0.5f, 0.2f, [&] { done = true; });
    // The starting scale of 0.1 applies at once, before a frame has run. The two durations add up
    // to 0.7 s, so after 0.8 s the scale is back at 1 and the callback has run.
    EXPECT_NEAR(engine::Time::timeScale(), 0.1f, 1e-4);
    RunSeconds(0.8);
    EXPECT_TRUE(done);
    EXPECT_NEAR(engine::Time::timeScale(), 1.0f, 1e-4);
}

TEST_F(GameCoreManagerTest, AutoPlayFlag) {
    EXPECT_FALSE(GameCoreManager::IsAuto());
    GameCoreManager::SetIsAuto(true);
    EXPECT_TRUE(GameCoreManager::IsAuto());
}

}  // namespace
