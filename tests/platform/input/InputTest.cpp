/*
 * Feeds hand-made frames to the static Input and checks what its queries answer until the next
 * frame. Key lists carry only presses and releases, so Input has to remember what is held, while
 * touches and the steering value last for just the frame that brings them. Queued taps are merged
 * into the touches when a frame is set. Input and Screen are static, so the fixture resets both
 * around each test.
 */
#include "platform/engine/Log.h"
#include "platform/input/Input.h"
#include "platform/input/Screen.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Input::Reset();
        Screen::Reset();
    }
    void TearDown() override {
        Input::Reset();
        Screen::Reset();
    }

    // Sets one whole frame: a key named in neither list keeps its held state, and the presses and
    // releases of the frame before are over.
    static void Keys(std::vector<Key> down, std::vector<Key> up) {
        InputFrame frame;
        frame.keysDown = std::move(down);
        frame.keysUp = std::move(up);
        Input::SetFrame(frame);
    }
};

TEST_F(InputTest, KeyIsDownForOneFrameHeldUntilReleasedThenUpForOneFrame) {
    Keys({Key::Space}, {});
    EXPECT_TRUE(Input::GetKeyDown(Key::Space));
    EXPECT_TRUE(Input::GetKey(Key::Space));
    Keys({}, {});
    EXPECT_FALSE(Input::GetKeyDown(Key::Space));
    EXPECT_TRUE(Input::GetKey(Key::Space));
    Keys({}, {Key::Space});
    EXPECT_TRUE(Input::GetKeyUp(Key::Space));
    EXPECT_FALSE(Input::GetKey(Key::Space));
    Keys({}, {});
    EXPECT_FALSE(Input::GetKeyUp(Key::Space));
}

TEST_F(InputTest, PressAndReleaseInOneFrameReportsBothButIsNotHeld) {
    Keys({Key::Escape}, {Key::Escape});
    // The key is pressed as Escape and read as Back, so the two names must reach the same state.
    EXPECT_TRUE(Input::GetKeyDown(Key::Back));
    EXPECT_TRUE(Input::GetKeyUp(Key::Back));
    EXPECT_FALSE(Input::GetKey(Key::Back));
}

TEST_F(InputTest, OutOfRangeKeysAndTouchesAreHarmless) {
    // The test uses only EXPECT checks, which do not leave the function, so the console is turned
    // on again at the end even when one fails.
    Log::SetConsole(false);
    Keys({static_cast<Key>(9999)}, {});
    EXPECT_FALSE(Input::GetKey(static_cast<Key>(9999)));
    InputFrame frame;
    frame.touches.push_back(Touch{3, {10, 20}, {1, 2}, TouchPhase::Moved});
    Input::SetFrame(frame);
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(1, 2));
    // GetTouch takes an index and not a finger id; past either end it answers with finger 0 rather
    // than the real touch, which is finger 3.
    EXPECT_EQ(Input::GetTouch(1).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(-1).fingerId, 0);
    Input::SetFrame({});
    EXPECT_EQ(Input::touchCount(), 0);
    Log::SetConsole(true);
}

// A queued tap presses after the real fingers on the next frame taken and
// lifts on the one after; another queued meanwhile is the same tap.
TEST_F(InputTest, AQueuedTapPressesThenLiftsAfterTheRealFingers) {
    Input::QueueTap({30, 40});
    InputFrame frame;
    frame.touches.push_back(Touch{0, {1, 2}, {0, 0}, TouchPhase::Moved});
    Input::SetFrame(frame);
    // Queued while the first tap is pressed, so it is dropped: the lift below is still at {30, 40}
    // and no second press follows.
    Input::QueueTap({70, 80});
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(1).fingerId, Input::keyFinger);
    EXPECT_EQ(Input::GetTouch(1).position, glm::vec2(30, 40));
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    Input::SetFrame({});
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(30, 40));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Input::SetFrame({});
    EXPECT_EQ(Input::touchCount(), 0);
}

// Frames with nothing in them after one with nothing change nothing, but a
// tap queued meanwhile and a stick let go still come through.
TEST_F(InputTest, EmptyFramesStillBringAQueuedTapAndTheSticksReturn) {
    Input::SetFrame({});
    Input::QueueTap({5, 6});
    Input::SetFrame({});
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    Input::SetFrame({});
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Input::SetFrame({});
    EXPECT_EQ(Input::touchCount(), 0);
    InputFrame stick;
    stick.steer = 0.5f;
    Input::SetFrame(stick);
    EXPECT_EQ(Input::SteerAxis(), 0.5f);
    // Steering is a level and not an edge, so a frame that does not set it brings the axis back to
    // 0.
    Input::SetFrame({});
    EXPECT_EQ(Input::SteerAxis(), 0.0f);
}

TEST_F(InputTest, EveryKeyNameParsesBackToItsKey) {
    // Walks the values from 0 up to Count, so Count has to stay last and each value below it needs
    // a name that ParseKey accepts.
    for (int i = 0; i < static_cast<int>(Key::Count); ++i) {
        const Key key = static_cast<Key>(i);
        const std::optional<Key> parsed = Input::ParseKey(Input::KeyName(key));
        ASSERT_TRUE(parsed.has_value()) << Input::KeyName(key);
        EXPECT_EQ(*parsed, key);
    }
    EXPECT_EQ(Input::ParseKey("Back"), Key::Escape);
    EXPECT_EQ(Input::ParseKey("7"), Key::Digit7);
    EXPECT_FALSE(Input::ParseKey("Nope").has_value());
    EXPECT_FALSE(Input::ParseKey("").has_value());
}

TEST_F(InputTest, ScreenDefaultsToAPortraitPhoneAndNeverShrinksToZero) {
    EXPECT_EQ(Screen::width(), 1080);
    EXPECT_EQ(Screen::height(), 1920);
    // Each side is raised to at least 1 on its own, for zero and negative sizes alike.
    Screen::SetSize(0, -5);
    EXPECT_EQ(Screen::width(), 1);
    EXPECT_EQ(Screen::height(), 1);
    Screen::SetSize(540, 960);
    EXPECT_EQ(Screen::width(), 540);
}

}  // namespace
