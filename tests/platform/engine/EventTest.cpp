/*
 * Checks how an event keeps and calls its listeners: the order they are heard in, what happens
 * when a listener adds, removes, invokes or destroys during a call, and what ends a listener. A
 * listener ends with the Subscription that Add returns, with the component passed to Add, or with
 * Clear for one added by AddForever. The tests hold Subscriptions in named locals, because a
 * dropped one stops its listener at once.
 */
#include "EngineTestKit.h"

#include "platform/engine/Event.h"

#include <optional>

using namespace engine;

namespace {

class EventTest : public enginetest::EngineTest {};

TEST_F(EventTest, ListenersRunInOrderWithTheArguments) {
    Event<int, const std::string&> event;
    std::vector<std::string> seen;
    // Built by appending: g++ 12 at -O3 warns falsely (-Wrestrict) on "a" + text.
    Subscription a = event.Add([&](int n, const std::string& s) { seen.push_back(std::string("a").append(std::to_string(n)).append(s)); });
    Subscription b = event.Add([&](int n, const std::string& s) { seen.push_back(std::string("b").append(std::to_string(n)).append(s)); });
    event.Invoke(1, "x");
    EXPECT_EQ(seen, (std::vector<std::string>{"a1x", "b1x"}));
    EXPECT_EQ(event.size(), 2u);
}

TEST_F(EventTest, ListenersWithAnOrderAreHeardByItAndThoseWithoutAfterThem) {
    Event<> event;
    std::vector<std::string> seen;
    // The name is copied into the listener because the parameter is gone by the time Invoke runs,
    // while seen is shared by reference.
    const auto hear = [&seen](std::string name) { return [&seen, name] { seen.push_back(name); }; };
    Subscription plain = event.Add(hear("plain"));
    Subscription late = event.Add(2, hear("late"));
    Subscription early = event.Add(0, hear("early"));
    // Same order number as late, so the order of adding settles it: 0, 1, 2, 2, then the one
    // without a number.
    Subscription lateToo = event.Add(2, hear("late too"));
    event.AddForever(1, hear("middle"));
    event.Invoke();
    EXPECT_EQ(seen, (std::vector<std::string>{"early", "middle", "late", "late too", "plain"}));
}

TEST_F(EventTest, ListenerAddedDuringDispatchWaitsForTheNextInvoke) {
    Event<> event;
    int late = 0;
    std::optional<Subscription> added;
    Subscription adder = event.Add([&] {
        // Without the check the second Invoke would assign a new Subscription over the first,
        // ending that listener before its turn, and late would stay 0.
        if (!added) added = event.Add([&] { ++late; });
    });
    event.Invoke();
    EXPECT_EQ(late, 0);
    event.Invoke();
    EXPECT_EQ(late, 1);
}

TEST_F(EventTest, ListenerRemovedDuringDispatchIsSkipped) {
    Event<> event;
    int secondCalls = 0;
    // Declared first so that the lambda below can refer to it; it gets its listener only
    // afterwards.
    Subscription second;
    Subscription first = event.Add([&] { second.Reset(); });
    second = event.Add([&] { ++secondCalls; });
    event.Invoke();
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(event.size(), 1u);
}

TEST_F(EventTest, InvokeInsideAListenerIsReentrant) {
    Event<int> event;
    std::vector<int> seen;
    Subscription s = event.Add([&](int depth) {
        seen.push_back(depth);
        if (depth < 3) event.Invoke(depth + 1);
    });
    event.Invoke(1);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST_F(EventTest, SubscriptionUnsubscribesOnResetDestructionAndMove) {
    Event<> event;
    int calls = 0;
    {
        Subscription scoped = event.Add([&] { ++calls; });
        Subscription moved = std::move(scoped);
        EXPECT_FALSE(scoped.active());
        EXPECT_TRUE(moved.active());
        event.Invoke();
    }
    event.Invoke();
    // One call from inside the scope; the Invoke after it finds no listener, as moved was
    // destroyed.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(event.empty());

    Subscription reset = event.Add([&] { ++calls; });
    reset.Reset();
    reset.Reset();
    event.Invoke();
    EXPECT_EQ(calls, 1);
}

TEST_F(EventTest, AnEventNobodyHeardYetInvokesNothingAndTakesListenersLater) {
    Event<int> event;
    event.Invoke(1);
    event.Clear();
    EXPECT_TRUE(event.empty());
    int total = 0;
    Subscription listening = event.Add([&](int n) { total += n; });
    event.Invoke(2);
    EXPECT_EQ(total, 2);
    EXPECT_EQ(event.size(), 1u);
}

TEST_F(EventTest, SubscriptionOutlivingItsEventIsHarmless) {
    Subscription survivor;
    {
        Event<> event;
        survivor = event.Add([] {});
    }
    EXPECT_FALSE(survivor.active());
    survivor.Reset();
}

TEST_F(EventTest, ListenerMayDestroyTheEventItIsCalledFrom) {
    auto event = std::make_unique<Event<>>();
    int after = 0;
    // The listener destroys the event while its Invoke is still running, so Invoke must not touch
    // the event's own members after this call returns.
    event->AddForever([&] { event.reset(); });
    event->AddForever([&] { ++after; });
    event->Invoke();
    EXPECT_EQ(event, nullptr);
    EXPECT_EQ(after, 0);  // cleared with the event
}

TEST_F(EventTest, OwnedSubscriptionEndsWithItsComponent) {
    Event<int> event;
    int total = 0;
    struct Listener : Component {};
    auto* listener = GameObject::Create("l")->AddComponent<Listener>();
    event.Add(*listener, [&](int n) { total += n; });
    event.Invoke(2);
    Object::DestroyImmediate(listener);
    // Nobody hears the 5, so total stays at 2 instead of reaching 7.
    event.Invoke(5);
    EXPECT_EQ(total, 2);
    EXPECT_TRUE(event.empty());
}

TEST_F(EventTest, ForeverListenersStayUntilClear) {
    Event<> event;
    int calls = 0;
    event.AddForever([&] { ++calls; });
    event.Invoke();
    event.Clear();
    event.Invoke();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(event.empty());
}

}  // namespace
