/*
 * Groups the object's handlers by state once, at creation, and runs a state's group before passing
 * that state to the bus.
 */
#include "core/FeedbackHandlerManager.h"

#include "core/FeedbackManager.h"
#include "platform/engine/GameObject.h"

void FeedbackHandlerManager::OnCreated() {
    for (FeedbackHandler* handler : gameObject().GetComponents<FeedbackHandler>())
        allHandlers[handler->feedbackState].emplace_back(handler);
}

void FeedbackHandlerManager::HandleAll(FeedbackState fs) const {
    // Looking up with find leaves the map unchanged, so a state without handlers gains no empty
    // entry.
    const auto found = allHandlers.find(fs);
    if (found == allHandlers.end()) return;
    // A handler destroyed since it was gathered reads as null and is skipped.
    for (const engine::Handle<FeedbackHandler>& handle : found->second)
        if (FeedbackHandler* handler = handle.Get()) handler->Handle();
}

void FeedbackHandlerManager::DoFeedback(FeedbackState fs, bool notificationToManager) {
    HandleAll(fs);
    if (notificationToManager) FeedbackManager::Send(fs);
}

// Handlers run without the data: it goes to the bus alone, and is unused when
// notificationToManager is false.
void FeedbackHandlerManager::DoFeedback(FeedbackState fs, const FeedbackData& data, bool notificationToManager) {
    HandleAll(fs);
    if (notificationToManager) FeedbackManager::Send(fs, data);
}
