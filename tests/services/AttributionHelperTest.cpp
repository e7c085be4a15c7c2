/*
 * Drives the attribution helper and the SDK under it, then checks what reached the SDK's
 * JSON-lines log and the preferences. An event goes in through Log, which raises that event's
 * count and writes a plain record, followed at certain counts by a second one with a numbered
 * name. Counts are read from the preferences when the component starts, so a test that seeds a
 * count must do so before placing the helper. The last test leaves the helper out and works on the
 * SDK's start, reset and install id directly.
 */
#include "ServicesTest.h"

#include "core/UserData.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/WallClock.h"
#include "platform/sdk/AttributionSdk.h"
#include "platform/sdk/JsonLines.h"
#include "services/AttributionHelper.h"
#include "ui/DateTimeConverter.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace {

using namespace std::chrono_literals;

// The helper placed as in the game, started (its counts read) unless a test says otherwise.
class AttributionHelperTest : public ServicesTest {
protected:
    // Creating the component is not enough to have the counts: they are read during the first
    // frame. Passing false stops before that frame, which leaves the helper without its table.
    void Place(bool start = true) {
        engine::GameObject::Create("AttributionHelper")->AddComponent<AttributionHelper>();
        if (start) RunFrames(1);
    }
    // Reads the log again on every call, so a result taken earlier does not show records written
    // later.
    static std::vector<nlohmann::json> Records() { return sdk::JsonLines::Read(sdk::AttributionSdk::LogPath()); }
    static std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const auto& record : Records()) names.push_back(record.at("event").get<std::string>());
        return names;
    }
};

// An empty expected string means that the count has no numbered form. For rewarded shows, 5 and 10
// keep their own number, 7 and 11 give nothing, and 15 gives the shared suffix n. The steps depend
// on the event: a banner show still has its own number at 9, while a banner click has no form at
// 15 and reaches n at 30.
TEST_F(AttributionHelperTest, NumberedFormsThinOutAsTheCountGrows) {
    struct Case {
        AttributionEvent id;
        int count;
        std::string numbered;
    };
    const Case cases[] = {
        {AttributionEvent::ad_videorewared_show, 1, "ad_videorewared_show_1"},
        {AttributionEvent::ad_videorewared_show, 4, "ad_videorewared_show_4"},
        {AttributionEvent::ad_videorewared_show, 5, "ad_videorewared_show_5"},
        {AttributionEvent::ad_videorewared_show, 7, ""},
        {AttributionEvent::ad_videorewared_show, 10, "ad_videorewared_show_10"},
        {AttributionEvent::ad_videorewared_show, 11, ""},
        {AttributionEvent::ad_videorewared_show, 15, "ad_videorewared_show_n"},
        {AttributionEvent::ad_interstitial_click, 20, "ad_interstitial_click_n"},
        {AttributionEvent::ad_banner_show, 9, "ad_banner_show_9"},
        {AttributionEvent::ad_banner_show, 10, "ad_banner_show_10"},
        {AttributionEvent::ad_banner_click, 15, ""},
        {AttributionEvent::ad_banner_click, 30, "ad_banner_click_n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AttributionHelper::NumberedName(c.id, c.count), c.numbered) << ToString(c.id) << " " << c.count;
}

TEST_F(AttributionHelperTest, AFirstRewardedSuccessSendsBothFormsAndKeepsTheCount) {
    Place();
    AttributionHelper::Log(AttributionEvent::ad_videorewared_show);
    const auto records = Records();
    ASSERT_EQ(records.size(), 2u);
    for (const auto& record : records) {
        // Both records carry the same values: the count as text, keyed by the plain event name
        // even in the numbered record.
        EXPECT_EQ(record.at("values"), nlohmann::json({{"ad_videorewared_show", "1"}}));
        EXPECT_EQ(record.at("delivered"), false);
        EXPECT_TRUE(record.at("time_ms").is_number_integer());
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"ad_videorewared_show", "ad_videorewared_show_1"}));
    EXPECT_EQ(engine::Preferences::GetInt("ad_videorewared_show"), 1);
}

TEST_F(AttributionHelperTest, CountsCarryOverFromThePreferences) {
    // Seeded before Place, since the helper reads the stored count at its start. The first Log
    // then makes 11, which has no numbered form, so only the plain event is sent.
    engine::Preferences::SetInt("ad_videorewared_show", 10);
    Place();
    AttributionHelper::Log(AttributionEvent::ad_videorewared_show);
    EXPECT_EQ(Names(), std::vector<std::string>{"ad_videorewared_show"});
    // Four more calls take the count from 11 to 15, where the n form applies. It is the last
    // record because the plain one is written before it.
    for (int i = 0; i < 4; ++i) AttributionHelper::Log(AttributionEvent::ad_videorewared_show);
    EXPECT_EQ(Names().back(), "ad_videorewared_show_n");
    EXPECT_EQ(Records().back().at("values").at("ad_videorewared_show"), "15");
    EXPECT_TRUE(HasLog("[AttributionHelper] Log ad_videorewared_show_N RETURN 11"));
}

TEST_F(AttributionHelperTest, SessionAndLevelUpSendOnlyThePlainEvent) {
    Place();
    AttributionHelper::Log(AttributionEvent::session);
    AttributionHelper::Log(AttributionEvent::level_up);
    AttributionHelper::Log(AttributionEvent::level_up);
    EXPECT_EQ(Names(), (std::vector<std::string>{"session", "level_up", "level_up"}));
    EXPECT_EQ(Records().back().at("values").at("level_up"), "2");
}

TEST_F(AttributionHelperTest, WithoutTheCountsNothingIsSentAsACountOfZero) {
    Place(false);
    ASSERT_FALSE(AttributionHelper::HasTable());
    // Zero is the answer when there is no table, even though the call asks for a raise. Log then
    // writes neither a record nor a preference key, so a stored count cannot be overwritten by a
    // false zero.
    EXPECT_EQ(AttributionHelper::SetEvent(AttributionEvent::ad_banner_show, true), 0);
    AttributionHelper::Log(AttributionEvent::ad_banner_show);
    EXPECT_TRUE(Records().empty());
    EXPECT_FALSE(engine::Preferences::HasKey("ad_banner_show"));
}

TEST_F(AttributionHelperTest, QuittingLeavesEveryCountInThePreferences) {
    Place();
    engine::Application::Instance().RequestQuit();
    // No event was logged here, so the check also covers counts that were never raised.
    for (const AttributionEvent id : AllAttributionEvents)
        EXPECT_TRUE(engine::Preferences::HasKey(std::string(ToString(id)))) << ToString(id);
}

TEST_F(AttributionHelperTest, ASnapshotCarriesTheProfileAsTextUnderTheLowerCasedName) {
    Place();
    UserData user;
    const auto created = DateTimeConverter::ToDateTime("2024-03-01 10:00:00");
    user.SetFistTimeOpen(created);
    user.SetSession(4);
    user.SetTotalAdRewarded(12);
    user.SetAbTesting("C");
    // 36 hours after the creation time is 36 / 24 = 1.5 days, the text expected for
    // total_days_plays.
    engine::WallClock::Set(created + 36h);
    AttributionHelper::LogUser("Open_FirstTime", &user);
    // A null user adds no record, which is why one record is expected after two calls.
    AttributionHelper::LogUser("Quit", nullptr);
    const auto records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].at("event"), "open_firsttime");
    const auto& values = records[0].at("values");
    EXPECT_EQ(values.at("total_days_plays"), "1.5");
    EXPECT_EQ(values.at("session"), "4");
    EXPECT_EQ(values.at("total_ad_rewarded"), "12");
    EXPECT_EQ(values.at("ab_testing"), "C");
}

TEST_F(AttributionHelperTest, TheInstallIdIsKeptInTheDataFolderAndAnUnreadableOneReplaced) {
    // Tracking before a successful Start returns false and does not even create the log file.
    EXPECT_FALSE(sdk::AttributionSdk::TrackEvent("early", {}));
    EXPECT_FALSE(std::filesystem::exists(sdk::AttributionSdk::LogPath()));
    EXPECT_FALSE(sdk::AttributionSdk::Start(""));
    ASSERT_TRUE(sdk::AttributionSdk::Start("app.test"));
    const std::string first = sdk::AttributionSdk::UserId();
    EXPECT_EQ(first.size(), 32u);
    // Reset lets Start run afresh, so the equal id that follows must come from the data folder.
    sdk::AttributionSdk::Reset();
    ASSERT_TRUE(sdk::AttributionSdk::Start("app.test"));
    EXPECT_EQ(sdk::AttributionSdk::UserId(), first);

    // Truncating replaces the stored id with text that is not one. The next Start must then make a
    // new id of 32 characters instead of failing or using the bad text.
    std::ofstream(dataDir + "/" + sdk::AttributionSdk::InstallIdName, std::ios::trunc) << "not an id\n";
    sdk::AttributionSdk::Reset();
    ASSERT_TRUE(sdk::AttributionSdk::Start("app.test"));
    EXPECT_NE(sdk::AttributionSdk::UserId(), first);
    EXPECT_EQ(sdk::AttributionSdk::UserId().size(), 32u);
    EXPECT_TRUE(sdk::AttributionSdk::IsStarted());
    EXPECT_EQ(sdk::AttributionSdk::AppId(), "app.test");
}

}  // namespace
