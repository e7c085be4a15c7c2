#pragma once
#include "core/FeecbackBase.h"
#include "core/FeedbackState.h"
#include "core/FeedbackStateEvent.h"
#include "platform/engine/Subscription.h"

// Hears the bus only while enabled; on its state raises listenEvents after delay.
class FeedbackListener : public FeecbackBase {
public:
    float delay = 0.0f;
    FeedbackState feedbackState = FeedbackState::Start;
    FeedbackStateEvent listenEvents;

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void OnFeedback(FeedbackState fs);

    engine::Subscription listening;
};
