/*
 * Carries feedback states from senders to listeners through one static event, so a plain Send
 * works even without a manager. The instance adds what needs storage or time: queued records per
 * state and the routines behind delayed calls.
 */
#include "core/FeedbackManager.h"

#include "platform/engine/StaticReset.h"

#include <utility>

FeedbackManager::FeedbackListenserDelegete FeedbackManager::onFeedbackListener;

namespace {
const engine::StaticReset::Entry resetStatics{&FeedbackManager::ResetStatics};
}  // namespace

void FeedbackManager::ResetStatics() { onFeedbackListener.Clear(); }

void FeedbackManager::OnCreated() { SetInstance(this); }

void FeedbackManager::Send(FeedbackState fs) { onFeedbackListener.Invoke(fs); }

void FeedbackManager::Send(FeedbackState fs, const FeedbackData& data) {
    if (FeedbackManager* manager = instance()) {
        std::deque<FeedbackData>& queue = manager->feedbackDatas[fs];
        // Queued before the state is announced, so a listener can call GetData while it is being
        // notified. If an earlier record still waits, it gets that one first.
        queue.push_back(data);
        while (queue.size() > MaxQueuedData) queue.pop_front();
    }
    Send(fs);
}

FeedbackData FeedbackManager::GetData(FeedbackState fs) {
    FeedbackManager* manager = instance();
    if (manager == nullptr) return {};
    const auto found = manager->feedbackDatas.find(fs);
    if (found == manager->feedbackDatas.end() || found->second.empty()) return {};
    FeedbackData oldest = found->second.front();
    found->second.pop_front();
    return oldest;
}

void FeedbackManager::DelayCall(float delay, std::function<void()> action) {
    // Runs inside the caller's own call, before DelayCall returns, and needs no manager.
    if (delay <= 0.0f) {
        if (action) action();
        return;
    }
    if (FeedbackManager* manager = instance()) manager->StartRoutine(manager->WaitThenRun(delay, std::move(action)));
}

const engine::Seconds* FeedbackManager::ReadyWait(float delay) const {
    // The comparison is exact: 0.5f finds a ready wait, 0.3f does not and gets its own.
    for (const engine::Seconds& wait : readyWaits)
        if (wait.seconds == delay) return &wait;
    return nullptr;
}

// Parameters are taken by value because the coroutine resumes after its caller has returned.
engine::Routine FeedbackManager::WaitThenRun(float delay, std::function<void()> action) {
    if (const engine::Seconds* ready = ReadyWait(delay)) co_await *ready;
    else co_await engine::Seconds(delay);
    if (action) action();
}
