#include "ServicesTest.h"

#include "platform/engine/GameObject.h"
#include "services/NotifiManager.h"

using namespace std::chrono;

namespace {
class RoutineHost : public engine::Component {};

class NotifiManagerTest : public ServicesTest {
protected:
    const system_clock::time_point fireTime = sys_days{2024y / May / 1} + 9h;
};

TEST_F(NotifiManagerTest, BeforeInitOnlyWarns) {
    NotifiManager::CreateNoti("Title", "Text", fireTime);
    NotifiManager::CancelAll();
    EXPECT_TRUE(NotifiManager::scheduled().empty());
    EXPECT_EQ(logLines, (std::vector<std::string>{"NotifiManager NOT init", "NotifiManager NOT init"}));
}

TEST_F(NotifiManagerTest, InitEndsOneFrameLaterAndSchedulingWorks) {
    auto* host = engine::GameObject::Create("Notifications")->AddComponent<RoutineHost>();
    const engine::RoutineHandle init = host->StartRoutine(NotifiManager::DOInit());
    EXPECT_TRUE(init.IsRunning());
    RunFrames(1);
    EXPECT_FALSE(init.IsRunning());
    ASSERT_TRUE(NotifiManager::IsInit);

    NotifiManager::CreateNoti("Come back", "Songs wait", fireTime, R"({"id":"s1"})");
    NotifiManager::CreateNoti("Again", "More songs", fireTime, "", "small", "large");
    const auto& scheduled = NotifiManager::scheduled();
    ASSERT_EQ(scheduled.size(), 2u);
    EXPECT_EQ(scheduled[0].iconSmall, "icon_small");
    EXPECT_EQ(scheduled[0].iconLarge, "icon_large");
    EXPECT_EQ(scheduled[0].data, R"({"id":"s1"})");
    EXPECT_EQ(scheduled[1].iconSmall, "small");
    EXPECT_EQ(scheduled[1].fireTime, fireTime);
    NotifiManager::CancelAll();
    EXPECT_TRUE(NotifiManager::scheduled().empty());
}
}  // namespace
