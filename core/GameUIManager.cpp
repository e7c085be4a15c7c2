#include "core/GameUIManager.h"

#include "content/LoadGameContent.h"
#include "core/DataManager.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Log.h"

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

void GameUIManager::LoadGame() {
    const engine::Handle<GameUIManager> self(this);
    LoadGameContent::PrepairDataToPlay(DataManager::CurrentStage(), [self](FileStatus status, const std::string& message) {
        if (GameUIManager* me = self.Get()) me->OnContentLoaded(status, message);
    });
}

// On success the loader itself moves on to Init. A failure goes back to the
// song list with its message in the log.
void GameUIManager::OnContentLoaded(FileStatus status, const std::string& message) {
    if (status == FileStatus::Success || message.empty()) return;
    engine::Log::ErrorF("GameUIManager", "The stage cannot be played ({}): {}", static_cast<int>(status), message);
    GameStateManager::Idle(true);
}

void GameUIManager::NextGame() { GameStateManager::LoadGame(); }

void GameUIManager::RebornContinueGame() { GameStateManager::Init(); }

void GameUIManager::RebornCheckPointGame() { GameStateManager::Init(); }
