#include "app/AutoPlayer.h"

#include "core/GameCoreManager.h"
#include "core/GameStateManager.h"
#include "platform/engine/Time.h"

void AutoPlayer::OnCreated() {
    GameStateManager::Listen(StatePhase::Session, *this, [this](GameState current, GameState) {
        if (current == GameState::Ready && tapPanel) tapPanel();
    });
}

void AutoPlayer::OnFirstFrame() { GameCoreManager::SetIsAuto(true); }

void AutoPlayer::OnFrame() {
    // A tap the interface held back (its loading blocker is still up when the
    // level turns ready) is tried again every half second.
    if (tapPanel && GameStateManager::CurrentState() == GameState::Ready && engine::Time::frameCount() % 30 == 0)
        tapPanel();
}
