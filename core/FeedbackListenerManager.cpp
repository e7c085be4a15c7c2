/*
 * Translates each state heard on the bus into one of the component's own events through a constant
 * table, and raises it in the same call, with no delay.
 */
#include "core/FeedbackListenerManager.h"

#include "core/FeedbackManager.h"

#include <utility>

namespace {
using Member = FeedbackStateEvent FeedbackListenerManager::*;
using Entry = std::pair<FeedbackState, Member>;
// Pointers to members let one table serve every instance; EventOf applies them to its own object.
// A new state needs a row here before it can raise anything.
constexpr Entry events[] = {
    {FeedbackState::ActionPerfect, &FeedbackListenerManager::OnActionPerfect},
    {FeedbackState::ActionNormal, &FeedbackListenerManager::OnActionNormal},
    {FeedbackState::ActionMiss, &FeedbackListenerManager::OnActionMiss},
    {FeedbackState::InRange, &FeedbackListenerManager::OnInRange},
    {FeedbackState::Checkpoint_1, &FeedbackListenerManager::OnCheckpoint_1},
    {FeedbackState::Checkpoint_2, &FeedbackListenerManager::OnCheckpoint_2},
    {FeedbackState::Checkpoint_3, &FeedbackListenerManager::OnCheckpoint_3},
    {FeedbackState::ActionHit, &FeedbackListenerManager::OnActionHit},
};
}  // namespace

FeedbackStateEvent* FeedbackListenerManager::EventOf(FeedbackState fs) {
    for (const auto& [state, member] : events)
        if (state == fs) return &(this->*member);
    return nullptr;
}

void FeedbackListenerManager::OnFirstFrame() {
    // Owned by this component, so a destroyed manager hears nothing more.
    FeedbackManager::onFeedbackListener.Add(*this, [this](FeedbackState fs) {
        // States without a row give null and pass silently.
        if (FeedbackStateEvent* event = EventOf(fs)) event->Invoke();
    });
}
