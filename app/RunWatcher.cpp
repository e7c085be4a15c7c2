#include "app/RunWatcher.h"

#include "core/GameStateManager.h"
#include "platform/ui/UiSystem.h"

void RunWatcher::OnCreated() {
    GameStateManager::Listen(StatePhase::Session, *this, [this](GameState current, GameState) {
        const bool playing = current == GameState::Play;
        // Each state shows screens of its own: the keys start from none focused.
        engine::UiSystem::SetFocus(nullptr);
        engine::UiSystem::SetKeyWalking(!playing);
        if (onRunPlaying) onRunPlaying(playing);
    });
}
