/*
 * Runs queued steps one at a time. Play enters Advance, which calls the next step to make its
 * tween and hooks that tween's completion to enter Advance again, until no steps remain and
 * onComplete runs. Copies of a sequence share one State, so killing one copy stops them all.
 */
#include "platform/tween/TweenSequence.h"

#include "platform/tween/TweenManager.h"

#include <utility>

namespace engine {

TweenSequence& TweenSequence::Append(Step step) {
    state_->steps.push_back(std::move(step));
    return *this;
}

TweenSequence& TweenSequence::AppendInterval(float seconds, bool unscaled) {
    return Append([seconds, unscaled] { return TweenManager::DelayedCall(seconds, [] {}, unscaled); });
}

TweenSequence& TweenSequence::AppendCallback(std::function<void()> callback) {
    // A zero wait keeps every step a tween, so the chaining stays one path.
    return Append([callback = std::move(callback)] {
        if (callback) callback();
        return TweenManager::DelayedCall(0.0f, [] {}, true);
    });
}

TweenSequence& TweenSequence::OnComplete(std::function<void()> callback) {
    state_->onComplete = std::move(callback);
    return *this;
}

void TweenSequence::Play() {
    if (state_->playing || state_->killed) return;
    state_->playing = true;
    Advance(state_);
}

void TweenSequence::Kill() {
    state_->killed = true;
    state_->playing = false;
    state_->current.Kill();
}

bool TweenSequence::IsPlaying() const { return state_->playing; }

void TweenSequence::Advance(const std::shared_ptr<State>& state) {
    if (state->killed) return;
    if (state->next >= state->steps.size()) {
        state->playing = false;
        if (state->onComplete) state->onComplete();
        return;
    }
    const Step& step = state->steps[state->next++];
    state->current = step();
    // An inactive handle is not waited on; the next step starts within the same call.
    if (!state->current.IsActive()) {
        Advance(state);
        return;
    }
    // Weak, so a running tween does not keep State alive: once the last copy of the sequence is
    // gone, the chain ends here.
    const std::weak_ptr<State> weak = state;
    state->current.OnComplete([weak] {
        if (auto alive = weak.lock()) Advance(alive);
    });
}

}  // namespace engine
