#pragma once
#include "core/FeecbackBase.h"
#include "core/FeedbackStateEvent.h"
#include "core/GameState.h"

// One event per group of game states, raised at once on each announced
// change. Listens from its first frame until it is destroyed, enabled or not.
class GSFeedbackListener : public FeecbackBase {
public:
    FeedbackStateEvent OnNone;
    FeedbackStateEvent OnIdle;
    FeedbackStateEvent OnShop;
    FeedbackStateEvent OnInit;
    FeedbackStateEvent OnReady;
    FeedbackStateEvent OnPlay;
    FeedbackStateEvent OnPause;
    FeedbackStateEvent OnRestart;
    FeedbackStateEvent OnReborn;
    FeedbackStateEvent OnGameOver;
    FeedbackStateEvent OnComplete;
    FeedbackStateEvent OnNext;

    // The event a change to state raises; none for the passing states
    // (loading, the waits before an end, the tutorial).
    FeedbackStateEvent* EventOf(GameState state);

protected:
    void OnFirstFrame() override;
};
