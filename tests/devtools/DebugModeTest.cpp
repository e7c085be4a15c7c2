/*
 * Tests the developer log, the rules that open developer mode, and the auto play switch. Log lines
 * go to the console, and also into a newest-first list once a DebugMode component exists. The
 * on/off state is shared by the whole program: taps, the toggle and SetOn all lead to it, and
 * subscribers, listeners and the stored preference follow from it. The stored value lies under the
 * name of the component's object, so the tests create that object as DebugPanel and read the same
 * key. Tests that need the mode on are skipped in a release build, where it cannot be opened.
 */
#include "DevtoolsTest.h"

#include "core/GameCoreManager.h"
#include "devtools/DebugMode.h"
#include "devtools/DebugModeListener.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/WallClock.h"
#include "ui/UIToast.h"
#include "ui/UIToggle.h"

#include <cstdlib>
#include <ctime>

using namespace std::chrono;

namespace {
// Pins the clock and the time zone so that whole log lines can be compared as text.
class DebugModeTest : public DevtoolsTest {
protected:
    void SetUp() override {
        DevtoolsTest::SetUp();
        // Log times are local; UTC makes them the same on every machine.
        setenv("TZ", "UTC", 1);
        // Makes the C library read TZ again; without it a zone picked up earlier in the process
        // could still be used.
        tzset();
        // 13:07:09 is an afternoon time, so the expected lines read 01:07:09 PM.
        engine::WallClock::Set(sys_days{2024y / March / 5} + 13h + 7min + 9s);
    }
    // The object's name doubles as the preference key. Many tests drop the result, because the
    // component's mere existence makes the log keep its lines.
    static DebugMode& AddDebugMode() { return *engine::GameObject::Create("DebugPanel")->AddComponent<DebugMode>(); }
};

TEST_F(DebugModeTest, WithoutComponentLogsToConsoleOnly) {
    DebugMode::Log("hello");
    DebugMode::LogError("broken");
    EXPECT_TRUE(DebugMode::events().empty());
    EXPECT_TRUE(HasLog("hello"));
    EXPECT_TRUE(HasLog("broken"));
}

TEST_F(DebugModeTest, LineIsTwelveHourTimeThenText) {
    AddDebugMode();
    DebugMode::Log("hello");
    ASSERT_EQ(DebugMode::events().size(), 1u);
    // Hour 13 becomes 01 with PM, and the line break is part of the stored entry.
    EXPECT_EQ(DebugMode::events().front(), "01:07:09 PM - hello\n");
}

TEST_F(DebugModeTest, TwelveHourClockTable) {
    struct Case {
        hours hour;
        const char* expected;
    };
    // The hours where a twelve-hour clock goes wrong: 0 and 12 must both read 12, and 11 and 23
    // are the last hours of AM and PM.
    const Case cases[] = {{0h, "12:00:00 AM - x\n"}, {11h, "11:00:00 AM - x\n"},
                          {12h, "12:00:00 PM - x\n"}, {23h, "11:00:00 PM - x\n"}};
    AddDebugMode();
    for (const Case& c : cases) {
        engine::WallClock::Set(sys_days{2024y / March / 5} + c.hour);
        DebugMode::Log("x");
        // The newest entry is at the front, so lines from the earlier cases do not matter.
        EXPECT_EQ(DebugMode::events().front(), c.expected);
    }
}

TEST_F(DebugModeTest, ErrorIsColouredTaggedAndFramed) {
    AddDebugMode();
    DebugMode::Log("plain");
    DebugMode::LogError("broken");
    const auto& events = DebugMode::events();
    // An error takes three entries, a rule above, the coloured line and a rule below; with the
    // plain line that makes four. The older plain line comes last.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0], "--------------------\n");
    EXPECT_EQ(events[1], "<color=#CC0000>01:07:09 PM - [ERROR] - broken</color>\n");
    EXPECT_EQ(events[2], "--------------------\n");
    EXPECT_EQ(events[3], "01:07:09 PM - plain\n");
    EXPECT_EQ(DebugMode::logData(), events[0] + events[1] + events[2] + events[3]);
}

TEST_F(DebugModeTest, KeepsNewestTwoHundredLinesNewestFirst) {
    AddDebugMode();
    for (int i = 0; i < 205; ++i) DebugMode::Log(std::to_string(i));
    const auto& events = DebugMode::events();
    ASSERT_EQ(events.size(), 200u);
    EXPECT_EQ(events.front(), "01:07:09 PM - 204\n");
    // 205 lines numbered 0 to 204 exceed the cap of 200 by five, so 0 to 4 are gone and 5 is the
    // oldest left.
    EXPECT_EQ(events.back(), "01:07:09 PM - 5\n");
}

// The cap holds after every entry: an error's three lines push out three.
TEST_F(DebugModeTest, ErrorAtTheCapStaysAtTheCap) {
    AddDebugMode();
    for (int i = 0; i < 200; ++i) DebugMode::Log(std::to_string(i));
    DebugMode::LogError("e");
    EXPECT_EQ(DebugMode::events().size(), 200u);
    // Index 0 holds the upper rule, so the error text is at 1. Its three entries pushed out 0, 1
    // and 2, which leaves 3 at the end.
    EXPECT_EQ(DebugMode::events()[1], "<color=#CC0000>01:07:09 PM - [ERROR] - e</color>\n");
    EXPECT_EQ(DebugMode::events().back(), "01:07:09 PM - 3\n");
    for (int i = 0; i < 5; ++i) DebugMode::LogError("again");
    EXPECT_EQ(DebugMode::events().size(), 200u);
}

TEST_F(DebugModeTest, UnlockRulesPerBuild) {
    // The build kind is a template argument, so the rules of both builds are verified at compile
    // time whichever one is being built. Ten taps is the threshold in a developer build; no number
    // of taps is enough in a release build.
    static_assert(!DebugUnlock<true>::TapsOpen(9) && DebugUnlock<true>::TapsOpen(10) && DebugUnlock<true>::TapsOpen(11));
    static_assert(DebugUnlock<true>::Allowed(true) && !DebugUnlock<true>::Allowed(false));
    static_assert(!DebugUnlock<false>::TapsOpen(10) && !DebugUnlock<false>::TapsOpen(1000));
    static_assert(!DebugUnlock<false>::Allowed(true));
    SUCCEED();
}

TEST_F(DebugModeTest, TenthTapOpensDeveloperModeOnlyInADeveloperBuild) {
    engine::GameObject::Create("Toast")->AddComponent<UIToast>();
    DebugMode& mode = AddDebugMode();
    std::vector<bool> heard;
    auto listening = DebugMode::OnDebugModeChanged.Add([&heard](bool on) { heard.push_back(on); });
    for (int i = 0; i < 9; ++i) mode.ShowDebugMode();
    EXPECT_FALSE(DebugMode::IsOn());
    EXPECT_TRUE(heard.empty());
    mode.ShowDebugMode();
    mode.ShowDebugMode();
    // Taps are counted in both builds; only their effect differs.
    EXPECT_EQ(mode.showDebugModeCount, 11);
    EXPECT_EQ(DebugMode::IsOn(), DebugMode::developerBuild);
    if (DebugMode::developerBuild) {
        // The tenth and the eleventh tap each switch the mode on, and each is announced although
        // the second changes nothing.
        EXPECT_EQ(heard, (std::vector<bool>{true, true}));
        EXPECT_EQ(UIToast::CurrentText(), "Debug mode is show!");
    } else {
        EXPECT_EQ(heard, (std::vector<bool>{}));
        DebugMode::SetOn(true);
        EXPECT_FALSE(DebugMode::IsOn()) << "nothing opens it in a release build";
    }
}

TEST_F(DebugModeTest, ToggleRestoresTheFlagAndHidesItselfWhenOff) {
    if (!DebugMode::developerBuild) GTEST_SKIP() << "developer mode stays shut in a release build";
    // The stored flag, the toggle and the group are all in place before the first frame, which is
    // when the flag is read.
    engine::Preferences::SetInt("DebugPanel", 1);
    DebugMode& mode = AddDebugMode();
    auto* toggle = engine::GameObject::Create("DebugToggle")->AddComponent<UIToggle>();
    engine::GameObject* panel = engine::GameObject::Create("Panel");
    mode.debugModeToggle = toggle;
    mode.debugGroup = {panel};
    int onEvents = 0;
    int offEvents = 0;
    mode.debugModeIsOnEvent.AddForever([&onEvents] { ++onEvents; });
    mode.debugModeIsOffEvent.AddForever([&offEvents] { ++offEvents; });
    RunFrames(1);
    EXPECT_TRUE(DebugMode::IsOn());
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(panel->activeSelf());
    // Switching the toggle off by hand must reach the shared flag, the stored value, the group and
    // the toggle's own object, with one off event.
    toggle->SetIsOn(false);
    EXPECT_FALSE(DebugMode::IsOn());
    EXPECT_FALSE(toggle->gameObject().activeSelf());
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(engine::Preferences::GetInt("DebugPanel"), 0);
    EXPECT_EQ(onEvents, 1);
    EXPECT_EQ(offEvents, 1);
    // The tap counter is never reset: one more tap is the tenth.
    for (int i = 0; i < 10; ++i) mode.ShowDebugMode();
    EXPECT_TRUE(DebugMode::IsOn());
    // The toggle hid itself when the mode went off, so the taps are the way to bring it back.
    EXPECT_TRUE(toggle->gameObject().activeSelf());
}

// Restoring the flag depends on a toggle being assigned: a stored 1 alone does not open the mode.
TEST_F(DebugModeTest, WithoutToggleTheStoredFlagIsNotRead) {
    engine::Preferences::SetInt("DebugPanel", 1);
    AddDebugMode();
    RunFrames(1);
    EXPECT_FALSE(DebugMode::IsOn());
}

TEST_F(DebugModeTest, ListenerFollowsTheFlagFromItsFirstFrame) {
    if (!DebugMode::developerBuild) GTEST_SKIP() << "developer mode stays shut in a release build";
    DebugMode::SetOn(true);
    // Created after the mode went on, so the first "on" comes from the listener reading the flag
    // in its first frame and not from an announcement.
    auto* listener = engine::GameObject::Create("Follower")->AddComponent<DebugModeListener>();
    std::vector<std::string> heard;
    listener->isOnEvent.AddForever([&heard] { heard.emplace_back("on"); });
    listener->isOffEvent.AddForever([&heard] { heard.emplace_back("off"); });
    RunFrames(1);
    DebugMode::SetOn(false);
    engine::GameObject::Destroy(&listener->gameObject());
    // Lets the destruction take effect; the SetOn after it must add no second "off".
    RunFrames(1);
    DebugMode::SetOn(false);
    EXPECT_EQ(heard, (std::vector<std::string>{"on", "off"}));
}

TEST_F(DebugModeTest, SetOnAnnouncesEveryCallAndStoresUnderObjectName) {
    if (!DebugMode::developerBuild) GTEST_SKIP() << "developer mode stays shut in a release build";
    AddDebugMode();
    std::vector<bool> heard;
    auto listening = DebugMode::OnDebugModeChanged.Add([&heard](bool on) { heard.push_back(on); });
    DebugMode::SetOn(true);
    DebugMode::SetOn(true);
    DebugMode::SetOn(false);
    // A repeated true is announced again, so subscribers must cope with being told the same value
    // twice.
    EXPECT_EQ(heard, (std::vector<bool>{true, true, false}));
    EXPECT_FALSE(DebugMode::IsOn());
    // The default of -1 tells a stored 0 apart from a value that was never written.
    EXPECT_EQ(engine::Preferences::GetInt("DebugPanel", -1), 0);
}

TEST_F(DebugModeTest, SwitchAutoPlayFlipsAndTellsThePlayer) {
    engine::GameObject::Create("Toast")->AddComponent<UIToast>();
    DebugMode::SwitchAutoPlay();
    EXPECT_TRUE(DebugMode::IsAuto);
    EXPECT_EQ(UIToast::CurrentText(), "Auto play is turned ON!");
    DebugMode::SwitchAutoPlay();
    EXPECT_FALSE(DebugMode::IsAuto);
    EXPECT_EQ(UIToast::CurrentText(), "Auto play is turned OFF!");
}

// The core manager reports the same switch, so a flip made through DebugMode is seen there at
// once, without a frame in between.
TEST_F(DebugModeTest, SwitchAutoPlayReachesTheCoreManager) {
    engine::GameObject::Create("Core")->AddComponent<GameCoreManager>();
    DebugMode::SwitchAutoPlay();
    EXPECT_TRUE(GameCoreManager::IsAuto());
}
}  // namespace
