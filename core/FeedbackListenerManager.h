#pragma once
#include "core/FeecbackBase.h"
#include "core/FeedbackState.h"
#include "core/FeedbackStateEvent.h"

// One event per gameplay moment, raised at once when the bus announces it.
// Listens from its first frame until it is destroyed, enabled or not.
class FeedbackListenerManager : public FeecbackBase {
public:
    FeedbackStateEvent OnActionHit;
    FeedbackStateEvent OnActionPerfect;
    FeedbackStateEvent OnActionNormal;
    FeedbackStateEvent OnActionMiss;
    FeedbackStateEvent OnInRange;
    FeedbackStateEvent OnCheckpoint_1;
    FeedbackStateEvent OnCheckpoint_2;
    FeedbackStateEvent OnCheckpoint_3;
    // No state raises it; kept so scenes bound to it still load.
    FeedbackStateEvent OnEndOfCombo;

    // The event fs raises; none for Start, End and EndOfCombo.
    FeedbackStateEvent* EventOf(FeedbackState fs);

protected:
    void OnFirstFrame() override;
};
