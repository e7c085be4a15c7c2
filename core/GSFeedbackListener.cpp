/*
 * Turns announced game state changes into the component's own events through a constant table,
 * raising each in the same call as the announcement.
 */
#include "core/GSFeedbackListener.h"

#include "core/GameStateManager.h"

#include <utility>

namespace {
using Member = FeedbackStateEvent GSFeedbackListener::*;
using Entry = std::pair<GameState, Member>;
// Both reborn states lead to OnReborn, so its listeners cannot tell a continue from a checkpoint.
// States left out raise nothing.
constexpr Entry events[] = {
    {GameState::None, &GSFeedbackListener::OnNone},
    {GameState::Idle, &GSFeedbackListener::OnIdle},
    {GameState::Init, &GSFeedbackListener::OnInit},
    {GameState::Ready, &GSFeedbackListener::OnReady},
    {GameState::Play, &GSFeedbackListener::OnPlay},
    {GameState::Pause, &GSFeedbackListener::OnPause},
    {GameState::RebornContinue, &GSFeedbackListener::OnReborn},
    {GameState::RebornCheckPoint, &GSFeedbackListener::OnReborn},
    {GameState::GameOver, &GSFeedbackListener::OnGameOver},
    {GameState::Complete, &GSFeedbackListener::OnComplete},
    {GameState::Restart, &GSFeedbackListener::OnRestart},
    {GameState::Next, &GSFeedbackListener::OnNext},
    {GameState::Shop, &GSFeedbackListener::OnShop},
};
}  // namespace

FeedbackStateEvent* GSFeedbackListener::EventOf(GameState state) {
    for (const auto& [listed, member] : events)
        if (listed == state) return &(this->*member);
    return nullptr;
}

// Only the new state counts; the previous one is ignored. Going from Pause back to Play therefore
// raises OnPlay again, just as the first start does.
void GSFeedbackListener::OnFirstFrame() {
    // Owned by this component, so a destroyed listener hears nothing more.
    GameStateManager::Listen(StatePhase::Looks, *this, [this](GameState current, GameState) {
        if (FeedbackStateEvent* event = EventOf(current)) event->Invoke();
    });
}
