#include "core/GameUIManager.h"

#include "core/DataManager.h"

#include "platform/tween/TweenManager.h"

void GameUIManager::OnManagerFirstFrame() { StartRoutine(DOStart()); }

engine::Routine GameUIManager::DOStart() {
    GameStateManager::LoadData();
    co_await DataManager::DOLoad();
    GameStateManager::Idle();
}

void GameUIManager::RestartGame() {
    engine::TweenManager::DelayedCall(RestartDelay, [] { GameStateManager::Init(); }, true).SetTarget(this);
}

void GameUIManager::NextGame() { GameStateManager::LoadGame(); }

void GameUIManager::RebornContinueGame() { GameStateManager::Init(); }

void GameUIManager::RebornCheckPointGame() { GameStateManager::Init(); }
