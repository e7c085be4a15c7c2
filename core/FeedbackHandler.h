#pragma once
#include "core/FeecbackBase.h"
#include "core/FeedbackState.h"
#include "core/FeedbackStateEvent.h"

// One reaction to a state, run by the object's FeedbackHandlerManager.
class FeedbackHandler : public FeecbackBase {
public:
    float delay = 0.0f;
    FeedbackState feedbackState = FeedbackState::Start;
    FeedbackStateEvent handleEvents;

    // Raises handleEvents after delay, unless this handler is gone by then.
    void Handle();
};
