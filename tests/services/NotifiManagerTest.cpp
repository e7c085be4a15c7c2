/*
 * Drives the notification manager through its static calls and reads back what it did from
 * notifications.json, the captured log lines and the data handed to subscribers. The wall clock is
 * held at one fixed evening, so fire times, file order and logged dates can be written out as
 * exact values. Most tests call Init first, then schedule, and where needed pause, advance the
 * clock and resume to imitate a player who leaves and returns. A scripted service can replace the
 * file-backed one for failures and worker-thread deliveries, and it is put in place before Init.
 */
#include "ServicesTest.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/WallClock.h"
#include "platform/sdk/NotificationFile.h"
#include "platform/sdk/NotificationScript.h"
#include "platform/store/FileSystem.h"
#include "services/NotifiManager.h"

#include <nlohmann/json.hpp>

#include <ctime>
#include <filesystem>
#include <fstream>

using namespace std::chrono;
using nlohmann::json;

namespace {
// A local date and time, as the player's clock shows it.
system_clock::time_point Local(int year, int month, int day, int hour, int minute = 0) {
    // std::tm counts years from 1900 and months from 0, so January 2024 is stored as 124 and 0.
    // With tm_isdst at -1, mktime works out for itself whether summer time applies on that date.
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_isdst = -1;
    return system_clock::from_time_t(std::mktime(&local));
}

// Holds the fixed clock, the one manager component and the data its listener received. A test that
// needs items on the component calls AddManager before Init, and both work on the same instance.
class NotifiManagerTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // Set after the base set-up and before the test body, so that everything the test
        // schedules is measured from the fixed evening.
        engine::WallClock::Set(now);
    }
    void TearDown() override {
        engine::WallClock::UseSystem();
        ServicesTest::TearDown();
    }

    // Creates the component on the first call and returns the same one afterwards, so Init never
    // adds a second manager beside one the test has already configured.
    NotifiManager& AddManager() {
        if (manager == nullptr) manager = engine::GameObject::Create("Notifications")->AddComponent<NotifiManager>();
        return *manager;
    }
    // The single frame is needed because the initialising routine is still running when
    // StartRoutine returns.
    void Init() {
        AddManager().StartRoutine(NotifiManager::DOInit());
        RunFrames(1);
    }
    // The reference is taken before the move, since the unique_ptr is empty afterwards. It stays
    // usable only while the service holds the script.
    sdk::NotificationScript& Script() {
        auto script = std::make_unique<sdk::NotificationScript>();
        sdk::NotificationScript& ref = *script;
        sdk::Notifications::SetService(std::move(script));
        return ref;
    }
    std::string FilePath() const { return dataDir + "/notifications.json"; }
    // Parses without exceptions: a file that is absent or malformed gives a discarded value
    // instead of ending the test with a throw.
    json File() const {
        std::ifstream in(FilePath());
        return json::parse(in, nullptr, false);
    }
    // Titles come in file order, which lets callers check the sorting too. The parsed document is
    // kept in a named variable because the loop walks a reference into it.
    std::vector<std::string> ScheduledTitles() const {
        std::vector<std::string> titles;
        const json file = File();
        for (const json& n : file["scheduled"]) titles.push_back(n["title"]);
        return titles;
    }
    void Listen() {
        subscription =
            NotifiManager::OnNotificationReceived.Add([this](const std::string& data) { received.push_back(data); });
    }

    // 20:00 local time on 10 January 2024. Late enough that nine in the morning has passed and
    // nine in the evening has not, which the fire time cases depend on.
    const system_clock::time_point now = Local(2024, 1, 10, 20);
    NotifiManager* manager = nullptr;
    std::vector<std::string> received;
    engine::Subscription subscription;
};

// Five calls give five identical warnings, one for each entry point, and none of them creates the
// file.
TEST_F(NotifiManagerTest, BeforeInitOnlyWarns) {
    NotifiManager::CreateNoti("Title", "Text", now + 1h);
    NotifiManager::CreateNoti(NotiItem("1", "Title", "Text", ""));
    NotifiManager::CancelAll();
    NotifiManager::Cancel("1");
    EXPECT_FALSE(NotifiManager::GetLastNotification(true));
    EXPECT_EQ(warningLines, std::vector<std::string>(5, "NotifiManager NOT init"));
    EXPECT_FALSE(engine::FileSystem::Exists(FilePath()));
}

TEST_F(NotifiManagerTest, InitRegistersTheChannelAndEndsOneFrameLater) {
    const engine::RoutineHandle init = AddManager().StartRoutine(NotifiManager::DOInit());
    EXPECT_TRUE(init.IsRunning());
    RunFrames(1);
    EXPECT_FALSE(init.IsRunning());
    ASSERT_TRUE(NotifiManager::IsInit);
    const json channel = File()["channels"][0];
    EXPECT_EQ(channel["id"], "default");
    EXPECT_EQ(channel["name"], "Default Channel");
    EXPECT_EQ(channel["description"], "Generic notifications");
    EXPECT_EQ(channel["importance"], 3);
    EXPECT_EQ(channel["vibrationPattern"], json({100, 200, 300, 400, 500}));
    EXPECT_EQ(channel["lockScreenVisibility"], "public");
}

// Created out of order on purpose: Later fires at 08:00 and Sooner at 04:00 on the 11th, Last at
// 20:00 on the 13th. Index 1 in the file is therefore Later, the first one created, which also
// shows the default icons because it passed none.
TEST_F(NotifiManagerTest, SchedulingAndCancellingEditTheFileWhole) {
    Init();
    NotifiManager::CreateNoti("Later", "Songs wait", now + 12h, R"({"id":"s1"})");
    NotifiManager::CreateNoti("Sooner", "More songs", now + 8h, "", "small", "large");
    NotifiManager::CreateNoti("Last", "Come back", now + 72h);
    EXPECT_TRUE(HasLog("[NotifiManager] Create Noti 08:00 11:01:2024 Later"));
    const json scheduled = File()["scheduled"];
    ASSERT_EQ(scheduled.size(), 3u);
    EXPECT_EQ(ScheduledTitles(), (std::vector<std::string>{"Sooner", "Later", "Last"})) << "in fire order";
    EXPECT_EQ(scheduled[1]["smallIcon"], "icon_small");
    EXPECT_EQ(scheduled[1]["largeIcon"], "icon_large");
    EXPECT_EQ(scheduled[1]["data"], R"({"id":"s1"})");
    EXPECT_EQ(scheduled[0]["smallIcon"], "small");
    EXPECT_EQ(scheduled[1]["fireTime"], duration_cast<seconds>((now + 12h).time_since_epoch()).count());

    // An id must be a number from its first character to its last. A lenient parse would read "1x"
    // and " 1" as 1 and could cancel a real notification.
    for (const char* notANumber : {"abc", "1x", "", " 1"}) NotifiManager::Cancel(notANumber);
    EXPECT_EQ(File()["scheduled"].size(), 3u);
    NotifiManager::Cancel(std::to_string(scheduled[1]["id"].get<int>()));
    EXPECT_EQ(ScheduledTitles(), (std::vector<std::string>{"Sooner", "Last"}));
    NotifiManager::CancelAll();
    EXPECT_TRUE(File()["scheduled"].empty());
    for (const auto& entry : std::filesystem::directory_iterator(dataDir))
        EXPECT_EQ(entry.path().filename(), "notifications.json") << "no temporary left behind";
}

// Needs no Init, as fireTime works from the item's own fields and the wall clock. A calendar time
// already past moves on a day: nine on the 10th becomes nine on the 11th. Day 22 runs over into 1
// February. Any relative offset replaces the calendar fields: 2 minutes and 30 seconds is 150 s.
// An offset of 120 - 300 = -180 s lands at 19:57, already past, so it too gains 24 hours.
TEST_F(NotifiManagerTest, FireTimesComeFromTheWallClock) {
    struct Case {
        const char* what;
        NotiItem item;
        system_clock::time_point expected;
    };
    auto item = [](int addDay, int addHour, int fireInMinute = 0, int fireInSecond = 0) {
        NotiItem n;
        n.addDay = addDay;
        n.addHour = addHour;
        n.fireInMinute = fireInMinute;
        n.fireInSecond = fireInSecond;
        return n;
    };
    const std::vector<Case> cases = {
        {"tomorrow at nine", item(1, 9), Local(2024, 1, 11, 9)},
        {"today at nine, already past", item(0, 9), Local(2024, 1, 11, 9)},
        {"today at nine in the evening", item(0, 21), Local(2024, 1, 10, 21)},
        {"across the month", item(22, 9), Local(2024, 2, 1, 9)},
        {"relative wins over the calendar", item(5, 9, 2, 30), now + 150s},
        {"relative in the past", item(0, 0, 2, -300), now - 180s + 24h},
    };
    for (const Case& c : cases) EXPECT_EQ(c.item.fireTime(), c.expected) << c.what;
}

// The lists win over the item's single title and text, so "unused" must not appear. Songs fires at
// 20:30 the same evening and the gift at nine the next morning, hence their order in the file.
// Either gift title is accepted, so the test does not depend on which one the seed draws.
TEST_F(NotifiManagerTest, CreateAllDrawsTitlesAndTextsFromTheirLists) {
    Init();
    engine::Random::Seed(7);
    NotifiManager& notifications = AddManager();
    NotiItem drawn("gift", "unused", "unused", "");
    drawn.titles = {"Gift one", "Gift two"};
    drawn.descriptions = {"Open it"};
    drawn.addDay = 1;
    drawn.addHour = 9;
    NotiItem plain("songs", "Songs", "New songs", json{{"stage", 3}});
    plain.fireInMinute = 30;
    notifications.notiItems = {drawn, plain};
    notifications.CreateAll();
    const json scheduled = File()["scheduled"];
    ASSERT_EQ(scheduled.size(), 2u);
    EXPECT_EQ(scheduled[0]["title"], "Songs");
    EXPECT_EQ(scheduled[0]["data"], R"({"stage":3})");
    EXPECT_TRUE(scheduled[1]["title"] == "Gift one" || scheduled[1]["title"] == "Gift two");
    EXPECT_EQ(scheduled[1]["text"], "Open it");
    EXPECT_EQ(scheduled[1]["fireTime"], duration_cast<seconds>(Local(2024, 1, 11, 9).time_since_epoch()).count());
}

TEST_F(NotifiManagerTest, AFailedNotificationIsLoggedAsAFailure) {
    sdk::NotificationScript& script = Script();
    Init();
    // Only the next send fails, so Lost is refused and Kept, sent right after with the same time,
    // goes through.
    script.failSends = 1;
    NotifiManager::CreateNoti("Lost", "Text", now + 1h);
    NotifiManager::CreateNoti("Kept", "Text", now + 1h);
    EXPECT_FALSE(HasLogContaining("Create Noti 21:00 10:01:2024 Lost"));
    ASSERT_EQ(errorLines.size(), 1u);
    EXPECT_NE(errorLines[0].find("Create Noti FAILED 21:00 10:01:2024 Lost: scripted failure"), std::string::npos);
    EXPECT_TRUE(HasLog("[NotifiManager] Create Noti 21:00 10:01:2024 Kept"));
    ASSERT_EQ(script.scheduled.size(), 1u);
    EXPECT_EQ(script.scheduled[0].title, "Kept");
}

// The three contents are text that is not JSON, JSON whose root is an array, and a file one byte
// over the limit. Each costs one logged error and the new notification is still saved.
TEST_F(NotifiManagerTest, ABrokenOrHugeFileIsReplacedByAnEmptyList) {
    Init();
    const std::vector<std::string> broken = {"not json", "[1, 2]",
                                             std::string(sdk::NotificationFile::MaxFileBytes + 1, ' ')};
    for (const std::string& bytes : broken) {
        // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
        // before CreateNoti reads them.
        std::ofstream(FilePath(), std::ios::binary | std::ios::trunc) << bytes;
        NotifiManager::CreateNoti("Fresh", "Text", now + 1h);
        EXPECT_EQ(ScheduledTitles(), std::vector<std::string>{"Fresh"}) << bytes.substr(0, 10);
    }
    EXPECT_EQ(errorLines.size(), broken.size());
}

TEST_F(NotifiManagerTest, UnreadableEntriesAreLeftOutAndTheRestKept) {
    Init();
    NotifiManager::CreateNoti("Good", "Text", now + 1h);
    json file = File();
    // An id that is text, a fire time far beyond any 64-bit integer, and a title of 5000
    // characters. The next CreateNoti rewrites the file without them.
    file["scheduled"].push_back({{"id", "x"}, {"fireTime", 1}});
    file["scheduled"].push_back({{"id", 9}, {"fireTime", 1e30}});
    file["scheduled"].push_back({{"id", 10}, {"fireTime", 5}, {"title", std::string(5000, 'a')}});
    std::ofstream(FilePath(), std::ios::trunc) << file.dump();
    NotifiManager::CreateNoti("Next", "Text", now + 2h);
    EXPECT_EQ(ScheduledTitles(), (std::vector<std::string>{"Good", "Next"}));
    EXPECT_GT(File()["scheduled"][1]["id"].get<int>(), File()["scheduled"][0]["id"].get<int>());
}

// Away for three hours: the two that fired meanwhile reach the game when it
// comes back, and the newest is the one the player tapped.
TEST_F(NotifiManagerTest, WhatFiredWhileAwayIsDeliveredOnReturn) {
    Init();
    Listen();
    NotifiManager::CreateNoti("One", "First", now + 1h, "d1");
    NotifiManager::CreateNoti("Two", "Second", now + 2h, "d2");
    NotifiManager::CreateNoti("Five", "Later", now + 5h, "d5");
    engine::Application::Instance().NotifyPause(true);
    engine::WallClock::Advance(3h);
    // Moving the clock alone delivers nothing; the return from the pause does.
    EXPECT_TRUE(received.empty());
    engine::Application::Instance().NotifyPause(false);
    EXPECT_EQ(received, (std::vector<std::string>{"d1", "d2"}));
    EXPECT_TRUE(HasLogContaining("Notification received : 1\n\n .Title: One\n .Body: First\n .Channel: default\n .Data: d1"));
    EXPECT_EQ(ScheduledTitles(), std::vector<std::string>{"Five"});

    // Ids count up from 1 in creation order, so "2" is the notification due at two hours, the
    // later of the two that fired.
    const std::optional<NotiItem> opening = NotifiManager::GetLastNotification(false);
    ASSERT_TRUE(opening);
    EXPECT_EQ(opening->id, "2");
    EXPECT_EQ(opening->title, "Two");
    EXPECT_EQ(opening->description, "Second");
    EXPECT_EQ(opening->data, "d2");
    EXPECT_TRUE(HasLog("[NotifiManager] GetLastNotification : 2\n\n .Title: Two\n .Body: Second\n .Data: d2"));
    // Read once; later reads answer the same item and cancelAll clears the rest.
    const std::optional<NotiItem> again = AddManager().GetLast();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->id, "2");
    EXPECT_TRUE(HasLog("[NotifiManager] GetLastNotification : "));
    EXPECT_TRUE(File()["scheduled"].empty());
}

TEST_F(NotifiManagerTest, WhatFiredWhileClosedIsDeliveredAtStart) {
    // Written straight to the file with a fire time an hour ago, as an earlier run would have left
    // it. The listener is added before Init because the delivery happens during Init.
    sdk::NotificationFile(FilePath()).Send({0, "Closed", "Text", "s", "l", "while closed", "default", now - 1h}, nullptr);
    Listen();
    Init();
    EXPECT_EQ(received, std::vector<std::string>{"while closed"});
    EXPECT_EQ(NotifiManager::GetLastNotification(true)->title, "Closed");
}

// The player came back on their own: no notification opened the game.
TEST_F(NotifiManagerTest, AReturnWithNothingFiredOpensOnNothing) {
    sdk::NotificationFile(FilePath()).Send({0, "Closed", "Text", "s", "l", "", "default", now - 1h}, nullptr);
    Init();
    engine::Application::Instance().NotifyPause(true);
    engine::Application::Instance().NotifyPause(false);
    EXPECT_FALSE(NotifiManager::GetLastNotification(false));
}

TEST_F(NotifiManagerTest, ADeliveryFromAWorkerThreadReachesTheGameOnTheMainThread) {
    sdk::NotificationScript& script = Script();
    Init();
    Listen();
    script.DeliverFromWorker({7, "Hi", "There", "", "", "payload", "default", now});
    EXPECT_TRUE(received.empty()) << "not on the worker's own time";
    // One frame is enough only if the delivery is already queued for the main thread when
    // DeliverFromWorker returns.
    RunFrames(1);
    EXPECT_EQ(received, std::vector<std::string>{"payload"});
}

// Pausing schedules the component's items, returning clears them, and a quit request schedules
// them again at once, without a frame in between.
TEST_F(NotifiManagerTest, AutoCreateSchedulesWhenAwayAndCancelsOnReturn) {
    NotifiManager& notifications = AddManager();
    NotiItem reminder("r", "Reminder", "Play", "");
    reminder.fireInMinute = 60;
    notifications.notiItems = {reminder};
    notifications.IsAutoCreate = true;
    Init();
    engine::Application::Instance().NotifyPause(true);
    EXPECT_EQ(ScheduledTitles(), std::vector<std::string>{"Reminder"});
    engine::Application::Instance().NotifyPause(false);
    EXPECT_TRUE(File()["scheduled"].empty());
    engine::Application::Instance().RequestQuit();
    EXPECT_EQ(ScheduledTitles(), std::vector<std::string>{"Reminder"});
}

// Both halves matter: Reminder is never scheduled on the pause, and Kept is not cancelled on the
// return.
TEST_F(NotifiManagerTest, WithoutAutoCreateTheComponentLeavesTheScheduleAlone) {
    AddManager().notiItems = {NotiItem("r", "Reminder", "Play", "")};
    Init();
    NotifiManager::CreateNoti("Kept", "Text", now + 1h);
    engine::Application::Instance().NotifyPause(true);
    engine::Application::Instance().NotifyPause(false);
    EXPECT_EQ(ScheduledTitles(), std::vector<std::string>{"Kept"});
}
}  // namespace
