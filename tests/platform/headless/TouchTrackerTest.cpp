/*
 * Feeds finger reports to a TouchTracker and checks the touch list that Step returns for each
 * simulated frame. Whatever arrives between two Steps is folded into one touch per finger, so the
 * tests alternate reports with Steps and read phase, position and delta from the result. Each test
 * builds its own tracker, so no finger carries over.
 */
#include "platform/headless/TouchTracker.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

void ExpectTouch(const Touch& touch, TouchPhase phase, glm::vec2 position, glm::vec2 delta) {
    EXPECT_EQ(touch.phase, phase);
    EXPECT_EQ(touch.position, position);
    EXPECT_EQ(touch.deltaPosition, delta);
}

TEST(TouchTracker, HeldFingerGoesBeganStationaryMovedEnded) {
    TouchTracker tracker;
    tracker.Begin(0, {10, 20});
    auto touches = tracker.Step();
    ASSERT_EQ(touches.size(), 1u);
    ExpectTouch(touches[0], TouchPhase::Began, {10, 20}, {0, 0});

    touches = tracker.Step();
    ASSERT_EQ(touches.size(), 1u);
    ExpectTouch(touches[0], TouchPhase::Stationary, {10, 20}, {0, 0});

    // Two moves before one Step fold into one touch, whose delta runs from the last reported
    // position: {15, 30} less {10, 20} is {5, 10}, not the {3, 5} of the second move alone.
    tracker.Move(0, {12, 25});
    tracker.Move(0, {15, 30});
    touches = tracker.Step();
    ASSERT_EQ(touches.size(), 1u);
    ExpectTouch(touches[0], TouchPhase::Moved, {15, 30}, {5, 10});

    tracker.End(0, {18, 30});
    touches = tracker.Step();
    ASSERT_EQ(touches.size(), 1u);
    ExpectTouch(touches[0], TouchPhase::Ended, {18, 30}, {3, 0});

    EXPECT_TRUE(tracker.Step().empty());
    EXPECT_FALSE(tracker.IsDown(0));
}

TEST(TouchTracker, TapWithinOneFrameShowsBeganThenEnded) {
    TouchTracker tracker;
    tracker.Begin(3, {5, 5});
    tracker.Move(3, {7, 5});
    tracker.End(3, {9, 5});
    auto touches = tracker.Step();
    ASSERT_EQ(touches.size(), 1u);
    // Movement in the frame it went down belongs to Began.
    ExpectTouch(touches[0], TouchPhase::Began, {9, 5}, {0, 0});
    // The lift held back behind Began comes out one Step later with no further call; its delta is
    // zero because {9, 5} was already reported.
    touches = tracker.Step();
    ASSERT_EQ(touches.size(), 1u);
    ExpectTouch(touches[0], TouchPhase::Ended, {9, 5}, {0, 0});
    EXPECT_TRUE(tracker.Step().empty());
}

TEST(TouchTracker, MoveBackToTheSamePlaceIsStationary) {
    TouchTracker tracker;
    tracker.Begin(0, {1, 1});
    tracker.Step();
    tracker.Move(0, {4, 4});
    tracker.Move(0, {1, 1});
    const auto touches = tracker.Step();
    ASSERT_EQ(touches.size(), 1u);
    ExpectTouch(touches[0], TouchPhase::Stationary, {1, 1}, {0, 0});
}

TEST(TouchTracker, FingersThatAreNotDownAreIgnored) {
    TouchTracker tracker;
    tracker.Move(1, {1, 1});
    tracker.End(2, {1, 1});
    EXPECT_TRUE(tracker.Step().empty());
}

TEST(TouchTracker, EndAllLiftsEveryFingerInIdOrder) {
    TouchTracker tracker;
    // Pressed in the order 2, 0, so a list kept in press order would fail the id checks below.
    tracker.Begin(2, {20, 0});
    tracker.Begin(0, {0, 0});
    tracker.Step();
    tracker.EndAll();
    const auto touches = tracker.Step();
    ASSERT_EQ(touches.size(), 2u);
    EXPECT_EQ(touches[0].fingerId, 0);
    EXPECT_EQ(touches[1].fingerId, 2);
    EXPECT_EQ(touches[0].phase, TouchPhase::Ended);
    EXPECT_EQ(touches[1].phase, TouchPhase::Ended);
    EXPECT_EQ(tracker.count(), 0);
}

TEST(TouchTracker, BeginOnAHeldFingerRestartsIt) {
    TouchTracker tracker;
    tracker.Begin(0, {1, 1});
    tracker.Step();
    // The restart replaces the held touch: no Ended comes out for the old press, and the jump from
    // {1, 1} does not count as delta.
    tracker.Begin(0, {50, 50});
    const auto touches = tracker.Step();
    ASSERT_EQ(touches.size(), 1u);
    ExpectTouch(touches[0], TouchPhase::Began, {50, 50}, {0, 0});
}

}  // namespace
}  // namespace engine
