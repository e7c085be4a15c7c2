#include "platform/headless/InputScript.h"

#include "platform/engine/Log.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <string>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace engine {
namespace {

class InputScriptTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetConsole(false); }
    void TearDown() override { Log::Reset(); }
};

const ScriptTouch& TouchOf(const ScriptAction& action) { return std::get<ScriptTouch>(action); }
const ScriptKey& KeyOf(const ScriptAction& action) { return std::get<ScriptKey>(action); }

TEST_F(InputScriptTest, ParsesTouchesAndKeysByFrame) {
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
    EXPECT_EQ(script->size(), 6u);
    EXPECT_EQ(script->lastFrame(), 5);

    const auto first = script->EventsAt(0);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(TouchOf(first[0]).phase, TouchPhase::Began);
    EXPECT_EQ(TouchOf(first[0]).position, glm::vec2(540, 200));

    const auto third = script->EventsAt(3);
    ASSERT_EQ(third.size(), 2u);
    EXPECT_EQ(TouchOf(third[0]).phase, TouchPhase::Moved);
    EXPECT_EQ(TouchOf(third[0]).position, glm::vec2(600.5f, 200));
    EXPECT_EQ(KeyOf(third[1]).key, Key::Escape);
    EXPECT_TRUE(KeyOf(third[1]).down);

    const auto last = script->EventsAt(5);
    ASSERT_EQ(last.size(), 2u);
    EXPECT_FALSE(KeyOf(last[0]).down);
    EXPECT_EQ(TouchOf(last[1]).position, glm::vec2(610, -40));
    EXPECT_TRUE(script->EventsAt(1).empty());
}

TEST_F(InputScriptTest, LinesNeedNotBeInFrameOrder) {
    const auto script = InputScript::Parse("9 touch ended 1 0 0\n2 touch began 1 0 0\n");
    ASSERT_TRUE(script);
    EXPECT_EQ(script->EventsAt(2).size(), 1u);
    EXPECT_EQ(script->EventsAt(9).size(), 1u);
}

TEST_F(InputScriptTest, EmptyTextIsAnEmptyScript) {
    const auto script = InputScript::Parse("# nothing\n\n");
    ASSERT_TRUE(script);
    EXPECT_TRUE(script->empty());
    EXPECT_EQ(script->lastFrame(), -1);
}

struct BadScript {
    const char* text;
    const char* error;
};

class InputScriptBadLine : public InputScriptTest, public ::testing::WithParamInterface<BadScript> {};

TEST_P(InputScriptBadLine, IsRefusedWithTheLineAndTheReason) {
    std::string error;
    EXPECT_FALSE(InputScript::Parse(GetParam().text, &error));
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << "error was: " << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InputScriptBadLine,
    ::testing::Values(
        BadScript{"x touch began 0 1 2", "line 1: a line starts with a frame number"},
        BadScript{"-1 key down A", "line 1: a line starts with a frame number"},
        BadScript{"100000001 key down A", "frame number"},
        BadScript{"7", "line 1: missing the event"},
        BadScript{"# ok\n0 swipe 0 1 2", "line 2: unknown event 'swipe'"},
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
        BadScript{"0 touch moved 0 1 2", "line 1: finger 0 is not down"},
        BadScript{"0 touch stationary 2 1 2", "line 1: finger 2 is not down"},
        BadScript{"0 touch began 0 1 2\n4 touch ended 0 1 2\n5 touch ended 0 1 2", "line 3: finger 0 is not down"},
        BadScript{"0 touch began 0 1 2\n1 touch began 0 1 2", "line 2: finger 0 began while already down"},
        BadScript{"0 touch began 0 1 2\n0 touch ended 0 1 2\n0 touch began 0 1 2",
                  "line 3: finger 0 began again in the frame it ended"}));

TEST_F(InputScriptTest, RefusesOverlongLinesAndText) {
    std::string error;
    EXPECT_FALSE(InputScript::Parse("0 key down A" + std::string(300, ' '), &error));
    EXPECT_NE(error.find("line 1: longer than"), std::string::npos) << error;
    const std::string huge(InputScript::maxTextBytes + 1, '#');
    EXPECT_FALSE(InputScript::Parse(huge, &error));
    EXPECT_NE(error.find("more than"), std::string::npos) << error;
}

TEST_F(InputScriptTest, LoadsAFileAndRefusesAMissingOne) {
    const TestFolder folder("input-script");
    const std::filesystem::path path = folder.File("script.txt");
    std::ofstream(path) << "2 key down Space\n";
    const auto script = InputScript::Load(path.string());
    ASSERT_TRUE(script);
    EXPECT_EQ(script->EventsAt(2).size(), 1u);
    std::filesystem::remove(path);

    std::string error;
    EXPECT_FALSE(InputScript::Load(path.string(), &error));
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}

TEST_F(InputScriptTest, DragDownMovesInEvenStepsAndLifts) {
    InputScript script;
    script.Drag(10, 1, {0, 100}, {40, 100}, 4);
    ASSERT_EQ(script.size(), 5u);
    EXPECT_EQ(TouchOf(script.EventsAt(10)[0]).phase, TouchPhase::Began);
    EXPECT_EQ(TouchOf(script.EventsAt(11)[0]).position, glm::vec2(10, 100));
    EXPECT_EQ(TouchOf(script.EventsAt(13)[0]).position, glm::vec2(30, 100));
    const ScriptTouch lift = TouchOf(script.EventsAt(14).at(0));
    EXPECT_EQ(lift.phase, TouchPhase::Ended);
    EXPECT_EQ(lift.position, glm::vec2(40, 100));
    EXPECT_EQ(lift.fingerId, 1);
}

}  // namespace
}  // namespace engine
