#pragma once
#include "core/FeecbackBase.h"
#include "core/FeedbackStateEvent.h"
#include "core/GameState.h"

// Raises listenEvents after delay whenever the game enters gameState, while
// enabled or, with listenningWhileDisable, also while disabled. Listens from
// its creation until it is destroyed.
class GameStateFeedbackListener : public FeecbackBase {
public:
    float delay = 0.0f;
    GameState gameState = GameState::None;
    FeedbackStateEvent listenEvents;
    bool listenningWhileDisable = false;

protected:
    void OnCreated() override;
    void OnEnabled() override { isActive = true; }
    void OnDisabled() override { isActive = false; }

private:
    void OnStateChanged(GameState current);

    bool isActive = false;
};
