#pragma once
#include "core/FeedbackData.h"
#include "core/FeedbackState.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Routine.h"
#include "platform/engine/StaticInstance.h"

#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>

// The scene's feedback bus: raises named gameplay moments to whoever listens,
// keeps the records sent with them, and runs delayed reactions in game time.
class FeedbackManager : public engine::Component, public engine::StaticInstance<FeedbackManager> {
public:
    using FeedbackListenserDelegete = engine::Event<FeedbackState>;

    // Nothing has to take the records, so a queue keeps only the newest 64
    // per state: older ones give way rather than growing without end.
    static constexpr std::size_t MaxQueuedData = 64;

    static FeedbackListenserDelegete onFeedbackListener;
    std::map<FeedbackState, std::deque<FeedbackData>> feedbackDatas;

    static void Send(FeedbackState fs);
    // Without a manager the record has nowhere to wait and is dropped.
    static void Send(FeedbackState fs, const FeedbackData& data);
    // The oldest record of fs, taken off its queue; all zero when none waits.
    static FeedbackData GetData(FeedbackState fs);
    // Runs action after delay seconds of game time on the manager's routines
    // (at once for no delay); without a manager a delayed action is dropped.
    static void DelayCall(float delay, std::function<void()> action);

    static void ResetStatics();

protected:
    void OnCreated() override;

private:
    // Frequent feedback waits one of these: no wait is made per call.
    const engine::Seconds* ReadyWait(float delay) const;
    engine::Routine WaitThenRun(float delay, std::function<void()> action);

    std::array<engine::Seconds, 4> readyWaits{engine::Seconds(0.1f), engine::Seconds(0.2f), engine::Seconds(0.5f),
                                              engine::Seconds(1.0f)};
};
