/*
 * Waits for one chosen game state and, after a delay, fires the events attached to the listener.
 */
#include "core/GameStateFeedbackListener.h"

#include "core/FeedbackManager.h"
#include "core/GameStateManager.h"
#include "platform/engine/Handle.h"

void GameStateFeedbackListener::OnCreated() {
    // Owned by this component, so a destroyed listener hears nothing more.
    GameStateManager::Listen(StatePhase::Looks, *this, [this](GameState current, GameState) { OnStateChanged(current); });
}

void GameStateFeedbackListener::OnStateChanged(GameState current) {
    if (current != gameState || !(isActive || listenningWhileDisable)) return;
    // The call runs later, when the listener may already be destroyed, so it holds a handle and
    // looks the listener up again instead of keeping this.
    const engine::Handle<GameStateFeedbackListener> self(this);
    FeedbackManager::DelayCall(delay, [self] {
        if (GameStateFeedbackListener* listener = self.Get()) listener->listenEvents.Invoke();
    });
}
