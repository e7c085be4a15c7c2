#include "gameplay/PlayerAnimator.h"

#include "core/GameStateManager.h"
#include "gameplay/PlayerController.h"
#include "platform/engine/Time.h"

void PlayerAnimator::OnCreated() {
    booleans["Preview"] = false;
    booleans["Init"] = false;
    GameStateManager::OnStateChanged.Add(*this, [this](GameState current, GameState last) { OnPlayerStateChanged(current, last); });
    PlayerController::OnPlayerMoveStateUpdate.Add(*this, [this](MoveType type, float duration) { OnPlayerMoveStateUpdate(type, duration); });
    OnPlayerStateChanged(GameStateManager::CurrentState(), GameStateManager::LastState());
}

bool PlayerAnimator::Bool(const std::string& name) const {
    const auto found = booleans.find(name);
    return found != booleans.end() && found->second;
}

void PlayerAnimator::Trigger(const std::string& name) { lastTrigger = name; }

void PlayerAnimator::OnPlayerStateChanged(GameState current, GameState) {
    lastTrigger.clear();
    switch (current) {
    case GameState::Idle:
        booleans["Preview"] = booleans["Init"] = false;
        Trigger("Idle");
        break;
    case GameState::LoadGame:
        booleans["Preview"] = booleans["Init"] = false;
        Trigger("Hide");
        break;
    case GameState::Ready:
        booleans["Init"] = true;
        Trigger("Reset");
        break;
    case GameState::Play: Trigger("Roll"); break;
    case GameState::Shop:
        booleans["Preview"] = true;
        Trigger("Reset");
        break;
    default: break;
    }
}

void PlayerAnimator::OnPlayerMoveStateUpdate(MoveType type, float) {
    lastTrigger.clear();
    lastMove = type;
    switch (type) {
    case MoveType::Idle: Trigger("Idle"); break;
    case MoveType::Jump: Trigger("Jump"); break;
    case MoveType::Run: Trigger("Roll"); break;
    default: break;
    }
}

void PlayerAnimator::OnFrame() {
    if (lastTrigger != "Roll") return;
    // Rolls forward about its own x axis.
    transform().Rotate({rollSpeed * static_cast<float>(engine::Time::deltaTime()), 0.0f, 0.0f});
}
