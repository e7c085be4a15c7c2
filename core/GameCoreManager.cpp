/*
 * Carries the level through the game's states: the base class calls a handler for a state change,
 * and the handlers here build the level, start it, freeze time and clean up. Init builds from
 * LevelStartTime, then Play schedules a delayed start. Two shared flags track that start, and the
 * handlers that leave the run clear them through CancelPendingStart first. The isReborn flag
 * carries a continue over to the next Init.
 */
#include "core/GameCoreManager.h"

#include "core/GameStatistics.h"
#include "level/LevelManager.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/tween/TweenManager.h"

GameCoreManager::UpdateDelegate GameCoreManager::OnUpdate;

namespace {
constexpr float LevelStartDelay = 0.3f;
constexpr const char* LevelStartTweenId = "GameCoreManager.StartLevel";

const engine::StaticReset::Entry resetStatics{&GameCoreManager::ResetStatics};
}  // namespace

void GameCoreManager::ResetStatics() {
    OnUpdate.Clear();
    LevelStartTime = 0.0f;
    playerDeathIndex = 0;
    playerDeathIndexCount = 0;
}

bool GameCoreManager::IsAuto() {
    const GameCoreManager* manager = Instance();
    return manager != nullptr && manager->isAuto;
}

void GameCoreManager::SetIsAuto(bool on) {
    if (GameCoreManager* manager = Instance()) manager->isAuto = on;
}

void GameCoreManager::StopSlowMotion(float startValue, float timeAnimation, float timeDelay,
                                     std::function<void()> actionOnDone) {
    if (GameCoreManager* manager = Instance()) {
        manager->DOStopSlowMotion(startValue, timeAnimation, timeDelay, std::move(actionOnDone));
    }
}

void GameCoreManager::OnFrame() {
    if (OnUpdate.empty()) {
        RestFrames(true);
        return;
    }
    OnUpdate.Invoke(engine::Time::deltaTime());
    // The B key asks for a debugger pause, which only means something inside
    // an editor; there is none here.
}

void GameCoreManager::IdleGame() {
    CancelPendingStart();
    engine::Time::SetTimeScale(1.0f);
    LevelStartTime = 0.0f;
    LevelManager::CleanLevel();
}

void GameCoreManager::InitGame() {
    CancelPendingStart();
    LevelManager::InitLevel(LevelStartTime);
    // A continued run has its level built like any other but keeps its score, stars and progress;
    // the resets below are for fresh runs.
    if (isReborn) return;
    GameStatistics::SetProcess(0.0f);
    GameStatistics::SetScore(0);
    GameStatistics::SetPerfectToScale(0);
    GameStatistics::SetPerfect(0);
    GameStatistics::Combo = 0;
    GameStatistics::SetScore(0);
    GameStatistics::SetStars(0);
    GameStatistics::SetTotalProcess(1.0f);
}

void GameCoreManager::PlayGame() {
    CancelPendingStart();
    startScheduled = true;
    engine::TweenManager::DelayedCall(LevelStartDelay, [this]() { StartLevelWhenPlaying(); }, true)
        .SetId(LevelStartTweenId)
        .SetTarget(this);
}

void GameCoreManager::StartLevelWhenPlaying() {
    if (!startScheduled) return;
    // A call that comes due during a pause only marks the start as due. Paused 0.2 s after Play,
    // for example, the call at 0.3 s lands here and ResumeGame starts the level.
    if (GameStateManager::CurrentState() == GameState::Pause) {
        startDue = true;
        return;
    }
    // From here the request is spent: in a state other than Play the start is dropped, not
    // retried.
    startScheduled = false;
    if (GameStateManager::CurrentState() == GameState::Play) LevelManager::StartLevel();
}

void GameCoreManager::CancelPendingStart() {
    if (!startScheduled && !startDue) return;
    startScheduled = false;
    startDue = false;
    engine::TweenManager::Kill(std::string(LevelStartTweenId));
}

void GameCoreManager::PauseGame() { engine::Time::SetTimeScale(0.0f); }

void GameCoreManager::ResumeGame() {
    engine::Time::SetTimeScale(1.0f);
    // When the game resumes before the delay has run out, startDue is still false and the pending
    // call starts the level itself.
    if (startDue) {
        startDue = false;
        startScheduled = false;
        LevelManager::StartLevel();
    }
}

void GameCoreManager::RestartGame() {
    CancelPendingStart();
    engine::Time::SetTimeScale(1.0f);
    LevelStartTime = 0.0f;
    isReborn = false;
}

void GameCoreManager::NextGame() {
    CancelPendingStart();
    LevelStartTime = 0.0f;
    isReborn = false;
}

void GameCoreManager::CompleteGame() {
    CancelPendingStart();
    LevelStartTime = 0.0f;
    isReborn = false;
}

void GameCoreManager::RebornContinueGame() {
    CancelPendingStart();
    engine::Time::SetTimeScale(1.0f);
    // LevelStartTime is left alone, unlike in RestartGame, so the next InitGame builds from the
    // song time set for the continue.
    isReborn = true;
}

void GameCoreManager::RebornCheckPointGame() {
    CancelPendingStart();
    engine::Time::SetTimeScale(1.0f);
    isReborn = true;
}
