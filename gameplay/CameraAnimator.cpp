#include "gameplay/CameraAnimator.h"

#include "core/GameStateManager.h"

const char* CameraAnimator::TriggerFor(GameState state) {
    switch (state) {
    case GameState::LoadData: return "LoadMain";
    case GameState::Idle: return "Main";
    case GameState::LoadGame: return "LoadGame";
    case GameState::Ready: return "InGame";
    case GameState::WaitGameOver:
    case GameState::GameOver:
    case GameState::WaitComplete:
    case GameState::Complete: return "Result";
    default: return "";
    }
}

void CameraAnimator::OnFirstFrame() {
    GameStateManager::OnStateChanged.Add(*this, [this](GameState current, GameState) { OnStateChanged(current); });
}

void CameraAnimator::OnStateChanged(GameState current) {
    const std::string trigger = TriggerFor(current);
    if (trigger.empty()) return;
    // Only the latest few matter to the blend.
    if (anim.size() >= 8) anim.erase(anim.begin());
    anim.push_back(trigger);
}
