/*
 * Defers a handler's event through the manager, holding a handle because the wait can outlast the
 * handler.
 */
#include "core/FeedbackHandler.h"

#include "core/FeedbackManager.h"
#include "platform/engine/Handle.h"

void FeedbackHandler::Handle() {
    const engine::Handle<FeedbackHandler> self(this);
    FeedbackManager::DelayCall(delay, [self] {
        if (FeedbackHandler* handler = self.Get()) handler->handleEvents.Invoke();
    });
}
