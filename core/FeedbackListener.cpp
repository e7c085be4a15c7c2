/*
 * Ties a bus subscription to the enabled state and delays the matching reaction through the
 * manager.
 */
#include "core/FeedbackListener.h"

#include "core/FeedbackManager.h"
#include "platform/engine/Handle.h"

void FeedbackListener::OnEnabled() {
    listening = FeedbackManager::onFeedbackListener.Add([this](FeedbackState fs) { OnFeedback(fs); });
}

// Stops new states only: a reaction already waiting still raises its event.
void FeedbackListener::OnDisabled() { listening.Reset(); }

void FeedbackListener::OnFeedback(FeedbackState fs) {
    if (fs != feedbackState) return;
    const engine::Handle<FeedbackListener> self(this);
    FeedbackManager::DelayCall(delay, [self] {
        if (FeedbackListener* listener = self.Get()) listener->listenEvents.Invoke();
    });
}
