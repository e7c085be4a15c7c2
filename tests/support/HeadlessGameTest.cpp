/*
 * Takes the headless game from scene building to a loaded stage, frame by frame.
 */
#include "tests/support/HeadlessGameTest.h"

#include "core/DataManager.h"
#include "core/GameCoreManager.h"
#include "core/GameScene.h"
#include "core/GameStateManager.h"
#include "core/StageData.h"
#include "core/StageDatas.h"

#include <gtest/gtest.h>

// Mode and current stage are set before LoadGame. A failed ASSERT leaves only this function, so
// the caller's test goes on.
void HeadlessGameTest::LoadStageToReady(const std::string& id, LevelMode mode, bool automatic) {
    GameScene::Build();
    ASSERT_TRUE(RunUntil([] { return DataManager::IsLoaded() && GameStateManager::CurrentState() == GameState::Idle; }));
    auto stage = DataManager::StageDatas()->Find(id);
    ASSERT_TRUE(stage) << id;
    stage->SetLevelMode(mode);
    DataManager::StageDatas()->SetCurrent(stage);
    if (automatic) GameCoreManager::SetIsAuto(true);
    GameStateManager::LoadGame();
    // 3600 frames are a minute of game time at 1/60 s each.
    ASSERT_TRUE(RunUntil([] { return GameStateManager::CurrentState() == GameState::Ready; }, 3600));
}

engine::HeadlessBackend& HeadlessGameTest::Backend() {
    return static_cast<engine::HeadlessBackend&>(*engine::Application::Instance().backend());
}
