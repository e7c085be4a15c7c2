/*
 * Checks how script text becomes an ordered list of steps, and which lines are refused with which
 * message. Good scripts are parsed, flattened to short words by Outline and compared as whole
 * sequences, so a wrong order shows as clearly as a wrong action. Bad ones come from a table of
 * texts paired with a piece of the expected error. Scripts can also be built in code with
 * AddTouch, AddKey and Drag, whose events are kept by frame and read back with EventsAt and
 * lastFrame.
 */
#include "platform/headless/InputScript.h"

#include "platform/engine/Log.h"
#include "tests/support/TestFolder.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <type_traits>
#include <vector>

namespace engine {
namespace {

class InputScriptTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetConsole(false); }
    void TearDown() override { Log::Reset(); }
};

// std::get throws when the action is of another kind, so a wrong step fails the test. The result
// refers into the action and must not outlive it.
const ScriptTouch& TouchOf(const ScriptAction& action) { return std::get<ScriptTouch>(action); }
const ScriptKey& KeyOf(const ScriptAction& action) { return std::get<ScriptKey>(action); }

// The steps as "line:when action" words, for comparing whole sequences.
std::vector<std::string> Outline(const InputScript& script) {
    std::vector<std::string> out;
    for (const ScriptStep& step : script.steps()) {
        // std::visit needs the same return type for every kind of action, hence the explicit
        // std::string: the key branch alone would return a const char*.
        std::string what = std::visit(
            [](const auto& a) -> std::string {
                using A = std::decay_t<decltype(a)>;
                // if constexpr drops the branches that do not fit, so a.fingerId is compiled for
                // touches alone. The last branch takes whatever is not named above it and needs a
                // name field.
                if constexpr (std::is_same_v<A, ScriptTouch>) return "touch" + std::to_string(a.fingerId);
                else if constexpr (std::is_same_v<A, ScriptKey>) return a.down ? "down" : "up";
                else if constexpr (std::is_same_v<A, ScriptWait>) return "wait " + a.name;
                else if constexpr (std::is_same_v<A, ScriptApp>) return "app " + std::to_string(static_cast<int>(a.command));
                else return "tap " + a.name;
            },
            step.action);
        const std::string when = step.timed ? fmt::format("{}s", step.seconds) : std::to_string(step.frame);
        out.push_back(std::to_string(step.line) + ":" + (step.relative ? "+" : "") + when + " " + what);
    }
    return out;
}

TEST_F(InputScriptTest, ParsesTouchesAndKeysByFrame) {
    // Mixes what the parser must put up with: a comment line, a blank line, a Windows line end,
    // leading spaces, a trailing comment and words in any case.
    const std::string text =
        "# a drag and a back press\n"
        "\n"
        "0 touch Began 0 540 200\r\n"
        "  3 touch moved 0 600.5 200   # steer right\n"
        "3 key down Escape\n"
        "4 touch Stationary 0 600.5 200\n"
        "5 KEY UP Escape\n"
        "5 touch ended 0 610 -4e1\n";
    std::string error;
    const auto script = InputScript::Parse(text, &error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(Outline(*script), (std::vector<std::string>{"3:0 touch0", "4:3 touch0", "5:3 down", "6:4 touch0",
                                                          "7:5 up", "8:5 touch0"}));
    const auto& steps = script->steps();
    EXPECT_EQ(TouchOf(steps[0].action).phase, TouchPhase::Began);
    EXPECT_EQ(TouchOf(steps[0].action).position, glm::vec2(540, 200));
    EXPECT_EQ(TouchOf(steps[1].action).phase, TouchPhase::Moved);
    EXPECT_EQ(TouchOf(steps[1].action).position, glm::vec2(600.5f, 200));
    EXPECT_EQ(KeyOf(steps[2].action).key, Key::Escape);
    // Positions may be negative and written with an exponent: -4e1 is -40.
    EXPECT_EQ(TouchOf(steps[5].action).position, glm::vec2(610, -40));
}

TEST_F(InputScriptTest, NumberedLinesNeedNotBeInFrameOrder) {
    // The lift is written first, yet the script is accepted, so fingers are checked in the order
    // the steps run and not in the order of the text.
    const auto script = InputScript::Parse("9 touch ended 1 0 0\n2 touch began 1 0 0\n");
    ASSERT_TRUE(script);
    EXPECT_EQ(Outline(*script), (std::vector<std::string>{"2:2 touch1", "1:9 touch1"}));
}

// Waits, taps and relative lines keep their place; numbered lines between
// them still run by frame.
TEST_F(InputScriptTest, ASessionReadsInOrderWithWaitsTapsAndRelativeFrames) {
    const std::string text =
        "wait Pause\n"
        "tap Pause\n"
        "+30 WAIT Resume   # the box slides in\n"
        "+2 tap Resume\n"
        "600 key down Escape\n"
        "500 key up Escape\n"
        "tap  Song Row  \n";
    std::string error;
    const auto script = InputScript::Parse(text, &error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(Outline(*script),
              (std::vector<std::string>{"1:+0 wait Pause", "2:+0 tap Pause", "3:+30 wait Resume", "4:+2 tap Resume",
                                        "6:500 up", "5:600 down", "7:+0 tap Song Row"}));
}

// Times read in seconds; numbered ones next to each other run by time, and
// a frame number beside them keeps its place.
TEST_F(InputScriptTest, TimedLinesReadInSecondsAndRunByTime) {
    // Sorting stays within a run of neighbouring timed lines. 2.5s and 0.25s swap, and so do 3s
    // and 1s, but 1s does not move ahead of the relative line or of frame 90, although its time is
    // earlier than 2.5s.
    const std::string text =
        "2.5s touch began 0 1 2\n"
        "0.25S key down A\n"
        "+0.125s touch moved 0 3 4\n"
        "90 key up A\n"
        "3s touch ended 0 3 4\n"
        "1s key down B\n";
    std::string error;
    const auto script = InputScript::Parse(text, &error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(Outline(*script), (std::vector<std::string>{"2:0.25s down", "1:2.5s touch0", "3:+0.125s touch0",
                                                          "4:90 up", "6:1s down", "5:3s touch0"}));
}

TEST_F(InputScriptTest, AppLinesSendTheGameAwayBackAndClosed) {
    std::string error;
    const auto script = InputScript::Parse("wait Pause\n+60 app background\n+30 APP Return\n200 app quit\n", &error);
    ASSERT_TRUE(script) << error;
    // The digits are the enum values of the commands: 0 for background, 1 for return and 2 for
    // quit. Reordering that enum changes these strings.
    EXPECT_EQ(Outline(*script),
              (std::vector<std::string>{"1:+0 wait Pause", "2:+60 app 0", "3:+30 app 1", "4:200 app 2"}));
}

// Added in any order, below zero too, the frame table ends at its highest frame.
TEST_F(InputScriptTest, TheFrameTableEndsAtItsHighestFrame) {
    InputScript script;
    script.AddKey(-5, Key::A, true);
    // An empty script reports -1, so a highest frame that simply started from -1 would be wrong
    // here: the one event is on -5.
    EXPECT_EQ(script.lastFrame(), -5);
    script.AddKey(7, Key::Space, true).AddTouch(3, TouchPhase::Began, 0, glm::vec2(1.0f)).AddKey(-2, Key::A, false);
    // Frames 3 and -2 were added after 7 and must not pull the end back.
    EXPECT_EQ(script.lastFrame(), 7);
    script.Drag(6, 1, glm::vec2(0.0f), glm::vec2(10.0f), 4);
    // A drag that starts on frame 6 and takes 4 steps lifts on frame 10.
    EXPECT_EQ(script.lastFrame(), 10);
}

TEST_F(InputScriptTest, EmptyTextIsAnEmptyScript) {
    const auto script = InputScript::Parse("# nothing\n\n");
    // Text without events is accepted, which is not the same as being refused: the result holds a
    // script, and its last frame, -1, lies before frame 0.
    ASSERT_TRUE(script);
    EXPECT_TRUE(script->empty());
    EXPECT_EQ(script->lastFrame(), -1);
}

// A script that must be refused, with a part of the message it must give. Some rows leave out the
// line number or the exact limit, and so do not depend on them.
struct BadScript {
    const char* text;
    const char* error;
};

// Joins the log setup of the fixture with gtest's parameter, which TEST_P needs in order to run
// once per row.
class InputScriptBadLine : public InputScriptTest, public ::testing::WithParamInterface<BadScript> {};

TEST_P(InputScriptBadLine, IsRefusedWithTheLineAndTheReason) {
    std::string error;
    EXPECT_FALSE(InputScript::Parse(GetParam().text, &error));
    // Looks for a fragment and prints the full message on a mismatch, since the row alone does not
    // show what the parser said.
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << "error was: " << error;
}

// A line may start with an event word, so "x" is refused as an unknown event, but "+x" as a bad
// frame number. A fraction needs the "s": "1.5" alone is no frame. The finger rows follow state
// from line to line: a finger must be down to move, hold or lift, must not go down twice, and must
// not go down again in the frame or at the time it lifted. "+0" and "+0s" count as that same
// moment.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputScriptBadLine,
    ::testing::Values(
        BadScript{"x touch began 0 1 2", "line 1: unknown event 'x' (touch, key, wait, tap, swipe or app)"},
        BadScript{"+x touch began 0 1 2", "line 1: a line starts with a frame number"},
        BadScript{"+-3 key down A", "line 1: a line starts with a frame number"},
        BadScript{"+100000001 key down A", "frame number"},
        BadScript{"wait", "line 1: expected 'wait <Name>'"},
        BadScript{"12 tap   # no name", "line 1: expected 'tap <Name>'"},
        BadScript{"-1 key down A", "line 1: a line starts with a frame number"},
        BadScript{"100000001 key down A", "frame number"},
        BadScript{"7", "line 1: missing the event"},
        BadScript{"# ok\n0 drag 0 1 2", "line 2: unknown event 'drag'"},
        BadScript{"# ok\n0 swipe 0 1 2", "line 2: expected 'swipe <Name> <left|right|up|down>'"},
        BadScript{"swipe Cards", "line 1: expected 'swipe <Name> <left|right|up|down>'"},
        BadScript{"swipe left", "line 1: expected 'swipe <Name> <left|right|up|down>'"},
        BadScript{"0 touch began 0 1", "line 1: expected '<frame> touch"},
        BadScript{"0 touch began 0 1 2 3", "line 1: expected '<frame> touch"},
        BadScript{"0 touch pressed 0 1 2", "unknown touch phase 'pressed'"},
        BadScript{"0 touch began 16 1 2", "finger '16'"},
        BadScript{"0 touch began -1 1 2", "finger '-1'"},
        BadScript{"0 touch began 0 1 2x", "position '1 2x'"},
        BadScript{"0 touch began 0 nan 2", "position 'nan 2'"},
        BadScript{"0 touch began 0 inf 2", "position 'inf 2'"},
        BadScript{"0 key press A", "key direction 'press'"},
        BadScript{"0 key down Banana", "unknown key 'Banana'"},
        BadScript{"0 key down", "line 1: expected '<frame> key"},
        BadScript{"app", "line 1: expected 'app <background|return|quit>'"},
        BadScript{"+2 app sleep", "line 1: expected 'app <background|return|quit>'"},
        BadScript{"0 app quit now", "line 1: expected 'app <background|return|quit>'"},
        BadScript{"0 touch moved 0 1 2", "line 1: finger 0 is not down"},
        BadScript{"0 touch stationary 2 1 2", "line 1: finger 2 is not down"},
        BadScript{"0 touch began 0 1 2\n4 touch ended 0 1 2\n5 touch ended 0 1 2", "line 3: finger 0 is not down"},
        BadScript{"0 touch began 0 1 2\n1 touch began 0 1 2", "line 2: finger 0 began while already down"},
        BadScript{"0 touch began 0 1 2\n0 touch ended 0 1 2\n0 touch began 0 1 2",
                  "line 3: finger 0 began again in the frame it ended"},
        BadScript{"touch began 0 1 2\n+4 touch ended 0 1 2\n+0 touch began 0 1 2",
                  "line 3: finger 0 began again in the frame it ended"},
        BadScript{"wait Go\ntouch moved 3 1 2", "line 2: finger 3 is not down"},
        BadScript{"1.5 key down A", "line 1: a line starts with a frame number"},
        BadScript{"-1s key down A", "line 1: a line starts with a frame number"},
        BadScript{"+.5s key down A", "line 1: a line starts with a frame number"},
        BadScript{"1.5.2s key down A", "line 1: a line starts with a frame number"},
        BadScript{"1000001s key down A", "a time in seconds up to"},
        BadScript{"s key down A", "line 1: unknown event 's'"},
        BadScript{"1s touch began 0 1 2\n2s touch ended 0 1 2\n2s touch began 0 1 2",
                  "line 3: finger 0 began again at the time it ended"},
        BadScript{"1s touch began 0 1 2\n+1s touch ended 0 1 2\n+0s touch began 0 1 2",
                  "line 3: finger 0 began again at the time it ended"}));

TEST_F(InputScriptTest, RefusesOverlongLinesAndText) {
    std::string error;
    // The event itself is valid and spaces at the end are otherwise ignored, so the limit must
    // count the line as written, before any trimming.
    EXPECT_FALSE(InputScript::Parse("0 key down A" + std::string(300, ' '), &error));
    EXPECT_NE(error.find("line 1: longer than"), std::string::npos) << error;
    // One byte over the cap, and all of it comment: the size of the text is enough to refuse it,
    // whatever it holds.
    const std::string huge(InputScript::maxTextBytes + 1, '#');
    EXPECT_FALSE(InputScript::Parse(huge, &error));
    EXPECT_NE(error.find("more than"), std::string::npos) << error;
}

TEST_F(InputScriptTest, LoadsAFileAndRefusesAMissingOne) {
    const TestFolder folder("input-script");
    const std::filesystem::path path = folder.File("script.txt");
    // The stream is a temporary, destroyed at the end of this statement. That writes the text out
    // and closes the file before Load opens it.
    std::ofstream(path) << "2 key down Space\n";
    const auto script = InputScript::Load(path.string());
    ASSERT_TRUE(script);
    EXPECT_EQ(Outline(*script), (std::vector<std::string>{"1:2 down"}));
    // Removing the file just read gives a path that is known to be missing, in a folder that does
    // exist.
    std::filesystem::remove(path);

    std::string error;
    EXPECT_FALSE(InputScript::Load(path.string(), &error));
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}

TEST_F(InputScriptTest, DragDownMovesInEvenStepsAndLifts) {
    InputScript script;
    // Four steps over 40 units move the finger 10 a frame: x is 10 on frame 11, 30 on frame 13 and
    // 40 on frame 14.
    script.Drag(10, 1, {0, 100}, {40, 100}, 4);
    // Five events for four steps: the touch down, three moves, and a lift that makes the last step
    // itself, with no separate move to the end point.
    ASSERT_EQ(script.size(), 5u);
    EXPECT_EQ(TouchOf(script.EventsAt(10)[0]).phase, TouchPhase::Began);
    EXPECT_EQ(TouchOf(script.EventsAt(11)[0]).position, glm::vec2(10, 100));
    EXPECT_EQ(TouchOf(script.EventsAt(13)[0]).position, glm::vec2(30, 100));
    // Copied and not held by reference, because TouchOf returns a reference into the action, and
    // the list from EventsAt need not live past this line.
    const ScriptTouch lift = TouchOf(script.EventsAt(14).at(0));
    EXPECT_EQ(lift.phase, TouchPhase::Ended);
    EXPECT_EQ(lift.position, glm::vec2(40, 100));
    EXPECT_EQ(lift.fingerId, 1);
}

}  // namespace
}  // namespace engine
