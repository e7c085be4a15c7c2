/*
 * Checks the timing and limits of ActionQueueManager's named queues. An action passes through two
 * steps: one takes it from the waiting list into current, and a later one runs it, so an undelayed
 * action added between frames runs in the second frame after. Tests add recording actions, step
 * frames and compare the frame numbers noted. Adding past a queue's limit also steps it, without
 * waiting for a frame.
 */
#include "core/ActionQueueManager.h"

#include "core/QueueName.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "tests/support/GameTest.h"

#include <array>
#include <memory>

namespace {

class ActionQueueManagerTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::GameObject::Create("Queues")->AddComponent<ActionQueueManager>();
        ActionQueueManager::AddQueue(QueueName::roadtile, 15);
        ActionQueueManager::AddQueue(QueueName::roadroadsegment, 10);
    }
    // Frame numbers (1-based) in which each action ran.
    std::vector<int> ran;
    int frame = 0;
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) {
            // Counted up before the frame runs, so an action running inside it records that
            // frame's own number.
            ++frame;
            RunFrames(1);
        }
    }
    std::function<void()> Record() {
        return [this] { ran.push_back(frame); };
    }
};

TEST_F(ActionQueueManagerTest, ThreeActionsRunEverySecondStep) {
    for (int i = 0; i < 3; ++i) ActionQueueManager::AddAction(QueueName::roadtile, Record(), 0.0f);
    Step(7);
    // Frame 1 takes the first action and frame 2 runs it, frame 3 takes the second, and so on: one
    // action per two frames.
    EXPECT_EQ(ran, (std::vector<int>{2, 4, 6}));
}

TEST_F(ActionQueueManagerTest, AnActionAddedAfterIdleFramesStillRuns) {
    Step(3);
    ActionQueueManager::AddAction(QueueName::roadtile, Record(), 0.0f);
    Step(3);
    // Three idle frames pass first; the action is then taken in frame 4 and run in frame 5.
    EXPECT_EQ(ran, (std::vector<int>{5}));
}

// Work added by running work is stepped in the same late frame; once every
// queue ran dry they rest, and the next addition wakes them.
TEST_F(ActionQueueManagerTest, WorkAddedByWorkAndAfterTheQueuesRanDryRuns) {
    ActionQueueManager::AddAction(
        QueueName::roadtile,
        [this] {
            ran.push_back(frame);
            ActionQueueManager::AddAction(QueueName::roadroadsegment, Record(), 0.0f);
        },
        0.0f);
    Step(6);
    ActionQueueManager::AddAction(QueueName::roadtile, Record(), 0.0f);
    Step(3);
    // The first action runs in frame 2 and adds to the other queue, which is stepped later in that
    // same frame and takes the new one, so it runs in frame 3. After six frames the last addition
    // is taken in frame 7 and run in frame 8.
    EXPECT_EQ(ran, (std::vector<int>{2, 3, 8}));
}

TEST_F(ActionQueueManagerTest, AdditionPastTheLimitStepsAtOnce) {
    // Fifteen waiting actions are exactly the limit, so nothing has been taken yet. The sixteenth
    // exceeds it and forces a step that moves one into current, leaving 15 waiting; the
    // seventeenth exceeds it again, and that step runs the taken one. No frame passes in this
    // test.
    for (int i = 0; i < 15; ++i) ActionQueueManager::AddAction(QueueName::roadtile, Record(), 0.0f);
    EXPECT_FALSE(ActionQueueManager::Find(QueueName::roadtile)->current.has_value());
    ActionQueueManager::AddAction(QueueName::roadtile, Record(), 0.0f);  // 16 waiting
    const auto* queue = ActionQueueManager::Find(QueueName::roadtile);
    EXPECT_TRUE(queue->current.has_value());
    EXPECT_EQ(queue->actions.size(), 15u);
    ActionQueueManager::AddAction(QueueName::roadtile, Record(), 0.0f);  // runs the taken item
    EXPECT_EQ(ran.size(), 1u);
}

TEST_F(ActionQueueManagerTest, ActionThatOverfillsItsQueueNeverRunsTwice) {
    int selfRuns = 0;
    ActionQueueManager::AddAction(
        QueueName::roadroadsegment,
        [&] {
            ++selfRuns;
            // The limit is 10, so the eleventh and twelfth additions step the queue while this
            // action is still running. It must have left current before being called, or one of
            // those steps would start it again.
            for (int i = 0; i < 12; ++i) ActionQueueManager::AddAction(QueueName::roadroadsegment, [] {}, 0.0f);
        },
        0.0f);
    Step(40);
    EXPECT_EQ(selfRuns, 1);
}

TEST_F(ActionQueueManagerTest, DelayCountsFromTheQueuesLastRun) {
    ActionQueueManager::AddAction(QueueName::roadtile, Record(), 0.0f);
    Step(2);  // runs at frame 2
    ASSERT_EQ(ran, std::vector<int>{2});
    Step(12);  // 0.2 s later
    ActionQueueManager::AddAction(QueueName::roadtile, Record(), 0.5f);
    Step(1);
    EXPECT_TRUE(ActionQueueManager::Find(QueueName::roadtile)->current.has_value());
    // Frames last 1/60 s, so half a second is 30 frames and the action may run from frame 32 on;
    // this stops at frame 31. Counted from its addition after frame 14, it could not run before
    // frame 44, past the end of the test at frame 35.
    Step(16);  // 0.47 s since the run: not yet
    EXPECT_EQ(ran.size(), 1u);
    Step(4);
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_GE(ran[1], 2 + 30);
}

TEST_F(ActionQueueManagerTest, AtTimeScaleZeroOnlyUndelayedItemsRun) {
    engine::Time::SetTimeScale(0.0f);
    ActionQueueManager::AddAction(QueueName::roadtile, Record(), 0.1f);
    ActionQueueManager::AddAction(QueueName::roadroadsegment, Record(), 0.0f);
    Step(30);
    // Game time stands still, so the 0.1 s delay does not run out, while the undelayed action
    // still runs in frame 2.
    EXPECT_EQ(ran, std::vector<int>{2});
}

TEST_F(ActionQueueManagerTest, StopDropsPendingWorkAndPauseHoldsIt) {
    ActionQueueManager::AddAction(QueueName::roadtile, Record(), 0.0f);
    ActionQueueManager::AddAction(QueueName::roadtile, Record(), 0.0f);
    // One step leaves the first action in current and the second waiting, so Stop() has to clear
    // both places. The queue stays usable afterwards, as the next addition shows.
    Step(1);
    ActionQueueManager::Stop();
    Step(10);
    EXPECT_TRUE(ran.empty());
    ActionQueueManager::AddAction(QueueName::roadtile, Record(), 0.0f);
    ActionQueueManager::Pause();
    Step(10);
    EXPECT_TRUE(ran.empty());
    ActionQueueManager::Resume();
    Step(2);
    EXPECT_EQ(ran.size(), 1u);
}

// Small lambdas are held in place and larger ones on the heap: both run in
// order with what they captured, and both let go of it once run or dropped.
TEST_F(ActionQueueManagerTest, SmallAndLargeActionsRunInOrderAndReleaseWhatTheyHold) {
    const auto held = std::make_shared<int>(0);
    // The array makes the closure at least 32 ints larger, enough to need the heap instead of the
    // in-place storage.
    std::array<int, 32> wide{};
    wide.back() = 7;
    ActionQueueManager::AddAction(QueueName::roadtile, [this, held] { ran.push_back(1); }, 0.0f);
    ActionQueueManager::AddAction(QueueName::roadtile, [this, held, wide] { ran.push_back(wide.back()); }, 0.0f);
    ActionQueueManager::AddAction(QueueName::roadtile, [held, wide] { static_cast<void>(wide); }, 0.0f);
    ActionQueueManager::AddAction(QueueName::roadtile, [held] {}, 0.0f);
    // Four closures and the local pointer make 5. Four frames run two actions, leaving 3, and
    // Stop() drops the two still waiting, leaving 1. In this test ran holds markers, not frame
    // numbers.
    EXPECT_EQ(held.use_count(), 5);
    Step(4);
    EXPECT_EQ(ran, (std::vector<int>{1, 7}));
    EXPECT_EQ(held.use_count(), 3);
    ActionQueueManager::Stop();
    EXPECT_EQ(held.use_count(), 1);
}

TEST_F(ActionQueueManagerTest, UnknownQueuesAndMissingActionsAreIgnored) {
    ActionQueueManager::AddAction("nowhere", Record(), 0.0f);
    ActionQueueManager::AddAction(QueueName::roadtile, nullptr, 0.0f);
    EXPECT_TRUE(ActionQueueManager::Find(QueueName::roadtile)->actions.empty());
    // Adding a queue under an existing name keeps the old limit of 15 and does not replace it with
    // 3.
    ActionQueueManager::AddQueue(QueueName::roadtile, 3);  // exists: unchanged
    EXPECT_EQ(ActionQueueManager::Find(QueueName::roadtile)->maxAction, 15);
    ActionQueueManager::RemoveQueue(QueueName::roadtile);
    EXPECT_EQ(ActionQueueManager::Find(QueueName::roadtile), nullptr);
}

}  // namespace
