#include "app/RunWatcher.h"

#include "core/GameStateManager.h"
#include "platform/ui/UiSystem.h"

void RunWatcher::OnCreated() {
    GameStateManager::Listen(StatePhase::Session, *this, [this](GameState current, GameState) {
        const bool playing = current == GameState::Play;
        engine::UiSystem::SetKeyWalking(!playing);
        if (onRunPlaying) onRunPlaying(playing);
    });
}
