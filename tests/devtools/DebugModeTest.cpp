#include "DevtoolsTest.h"

#include "core/GameCoreManager.h"
#include "devtools/DebugMode.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/WallClock.h"
#include "ui/UIToast.h"

#include <cstdlib>
#include <ctime>

using namespace std::chrono;

namespace {
class DebugModeTest : public DevtoolsTest {
protected:
    void SetUp() override {
        DevtoolsTest::SetUp();
        // Log times are local; UTC makes them the same on every machine.
        setenv("TZ", "UTC", 1);
        tzset();
        engine::WallClock::Set(sys_days{2024y / March / 5} + 13h + 7min + 9s);
    }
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
    EXPECT_EQ(DebugMode::events().front(), "01:07:09 PM - hello\n");
}

TEST_F(DebugModeTest, TwelveHourClockTable) {
    struct Case {
        hours hour;
        const char* expected;
    };
    const Case cases[] = {{0h, "12:00:00 AM - x\n"}, {11h, "11:00:00 AM - x\n"},
                          {12h, "12:00:00 PM - x\n"}, {23h, "11:00:00 PM - x\n"}};
    AddDebugMode();
    for (const Case& c : cases) {
        engine::WallClock::Set(sys_days{2024y / March / 5} + c.hour);
        DebugMode::Log("x");
        EXPECT_EQ(DebugMode::events().front(), c.expected);
    }
}

TEST_F(DebugModeTest, ErrorIsColouredTaggedAndFramed) {
    AddDebugMode();
    DebugMode::Log("plain");
    DebugMode::LogError("broken");
    const auto& events = DebugMode::events();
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
    EXPECT_EQ(events.back(), "01:07:09 PM - 5\n");
}

TEST_F(DebugModeTest, ErrorAtTheCapRemovesOneAndAddsThree) {
    AddDebugMode();
    for (int i = 0; i < 200; ++i) DebugMode::Log(std::to_string(i));
    DebugMode::LogError("e");
    EXPECT_EQ(DebugMode::events().size(), 202u);
    EXPECT_EQ(DebugMode::events().back(), "01:07:09 PM - 1\n");
}

TEST_F(DebugModeTest, SetOnAnnouncesEveryCallAndStoresUnderObjectName) {
    AddDebugMode();
    std::vector<bool> heard;
    auto listening = DebugMode::OnDebugModeChanged.Add([&heard](bool on) { heard.push_back(on); });
    DebugMode::SetOn(true);
    DebugMode::SetOn(true);
    DebugMode::SetOn(false);
    EXPECT_EQ(heard, (std::vector<bool>{true, true, false}));
    EXPECT_FALSE(DebugMode::IsOn());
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

TEST_F(DebugModeTest, SwitchAutoPlayReachesTheCoreManager) {
    engine::GameObject::Create("Core")->AddComponent<GameCoreManager>();
    DebugMode::SwitchAutoPlay();
    EXPECT_TRUE(GameCoreManager::IsAuto());
}
}  // namespace
