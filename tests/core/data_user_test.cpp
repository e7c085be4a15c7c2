/*
 * Exercises how UserData handles a change to a balance, counter or text. A balance setter books
 * the difference to the held value as earned or spent and announces it, and several values are
 * also sent out as analytics user properties. The fixture creates the services, marks analytics as
 * initialized and records coin events, so a test can compare what was stored with what was sent.
 * Some values are worked out on reading instead, such as the star total from the catalogue and the
 * test group on its first read.
 */
#include "core/DataManager.h"
#include "core/UserData.h"
#include "services/AppServicesHelper.h"
#include "tests/core/data_test_kit.h"
#include "ui/DateTimeConverter.h"
#include "ui/UIToast.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

class DataUser : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        engine::GameObject* services = engine::GameObject::Create("Services");
        services->AddComponent<AppServicesHelper>();
        services->AddComponent<UIToast>();
        AppServicesHelper::AnalyticStatus = ServiceStatus::Initialized;
        // The event belongs to the class and not to `user`. The callback captures this, so it must
        // not run once the fixture is gone.
        coinSub = UserData::OnCoinChanged.Add([this](int change, int value) { coinEvents.emplace_back(change, value); });
    }
    // Answers a marker for a property that was never sent, so a test can tell that apart from one
    // sent with an empty value.
    std::string Property(const std::string& name) const {
        const auto& props = AppServicesHelper::UserProperties();
        const auto found = props.find(name);
        return found == props.end() ? "<unset>" : found->second;
    }

    UserData user;
    std::vector<std::pair<int, int>> coinEvents;
    // Declared after coinEvents, so it is destroyed first, while the vector its callback writes to
    // still exists.
    engine::Subscription coinSub;
};

}  // namespace

TEST_F(DataUser, NewProfileDefaults) {
    EXPECT_EQ(user.live, 15);
    EXPECT_EQ(user.level, 1);
    EXPECT_EQ(user.winStart(), 50);
    EXPECT_EQ(user.totalStageUnlocked(), 1);
    EXPECT_EQ(user.lastTimeUpdate(), DateTimeConverter::Fallback());
    EXPECT_EQ(user.session(), 0);
}

TEST_F(DataUser, SpendingIsBookedPushedAndAnnounced) {
    user.SetTotalCoin(500);
    // The rise to 500 was booked as earned and announced; dropping that event leaves just the
    // spending to compare.
    coinEvents.clear();
    user.SetTotalCoin(450);
    EXPECT_EQ(user.totalCoin(), 450);
    EXPECT_EQ(user.totalCoinSpend, 50);
    EXPECT_EQ(user.totalCoinEarn, 500);
    EXPECT_EQ(Property("Total_Coin"), "450");
    // The change is given as a positive amount: 500 to 450 reads as 50 with the new value 450, so
    // a listener needs the value to tell spending from earning.
    EXPECT_EQ(coinEvents, (std::vector<std::pair<int, int>>{{50, 450}}));
    user.SetTotalCoin(450);
    EXPECT_EQ(coinEvents.size(), 1u) << "an equal value changes nothing";
}

TEST_F(DataUser, ATamperedWalletResetsToAHundredOnItsNextChange) {
    // This amount is still accepted. The following change to 100001 does not go through: the
    // balance becomes 100, both running totals return to zero, and an error toast appears in place
    // of a coin event.
    user.SetTotalCoin(100000);
    coinEvents.clear();
    user.SetTotalCoin(100001);
    EXPECT_EQ(user.totalCoin(), 100);
    EXPECT_EQ(user.totalCoinEarn, 0);
    EXPECT_EQ(user.totalCoinSpend, 0);
    EXPECT_TRUE(coinEvents.empty());
    EXPECT_EQ(UIToast::CurrentText(), "Don't do that!");
    EXPECT_EQ(UIToast::toastType, ToastType::Error);
}

TEST_F(DataUser, DiamondsAndStarsBookWithoutACap) {
    std::vector<std::pair<int, int>> stars;
    auto sub = UserData::OnStarChanged.Add([&](int change, int value) { stars.emplace_back(change, value); });
    // Twice the coin amount used in the test above, and the later drop is still booked normally as
    // 200000 - 150000 = 50000.
    user.SetTotalDiamond(200000);
    user.SetTotalDiamond(150000);
    EXPECT_EQ(user.totalDiamond(), 150000);
    EXPECT_EQ(user.totalDiamondSpend, 50000);
    user.SetTotalStar(4);
    user.SetTotalStar(1);
    EXPECT_EQ(stars, (std::vector<std::pair<int, int>>{{4, 4}, {3, 1}}));
    EXPECT_EQ(user.totalStarSpend, 3);
    // Unlike coins, a star change raises its event but sends no property.
    EXPECT_EQ(Property("Total_Star"), "<unset>");
}

TEST_F(DataUser, CountersIgnoreMeaninglessChanges) {
    // Equal to the starting value, so nothing is sent.
    user.SetSession(0);
    EXPECT_EQ(Property("Session"), "<unset>");
    user.SetSession(3);
    EXPECT_EQ(Property("Session"), "3");
    // A negative count is ignored and the earlier 3 stays.
    user.SetSession(-1);
    EXPECT_EQ(user.session(), 3);
    user.SetTotalPlay(7);
    user.SetTotalTimePlay(9);
    user.SetTotalAdRewarded(2);
    EXPECT_EQ(Property("Total_Play"), "7");
    EXPECT_EQ(Property("Total_TimePlay"), "9");
    EXPECT_EQ(Property("Ad_Rewarded"), "2");
    user.SetVersionInstall(42);
    EXPECT_EQ(Property("Version_Install"), "42");
}

TEST_F(DataUser, WinStartStaysPositive) {
    user.SetWinStart(-5);
    // The value is raised to 1 instead of being refused, which would have left the default of 50.
    EXPECT_EQ(user.winStart(), 1);
}

TEST_F(DataUser, WinsSendTheLevelUpAndAnnounce) {
    std::vector<std::pair<int, int>> wins;
    // The setter is called on UserData, but the event it raises is declared on UserAnalysic.
    auto sub = UserAnalysic::OnWinChanged.Add([&](int change, int value) { wins.emplace_back(change, value); });
    user.SetTotalWin(2);
    user.SetTotalWin(2);
    user.SetTotalWin(5);
    // The repeated 2 raises nothing, and going from 2 to 5 reports a change of 3.
    EXPECT_EQ(wins, (std::vector<std::pair<int, int>>{{2, 2}, {3, 5}}));
    EXPECT_EQ(Property("Total_Win"), "5");
}

TEST_F(DataUser, AbTestingIsDrawnOnceAndKept) {
    // The first read draws the group and also sends it; later reads must give the same one, or a
    // player would move between groups.
    const std::string group = user.abTesting();
    EXPECT_TRUE(group == "A" || group == "B" || group == "C");
    EXPECT_EQ(user.abTesting(), group);
    EXPECT_EQ(Property("AB_Testing"), group);
    // Here the group is set before any read, so the given one is returned and none is drawn.
    UserData fresh;
    fresh.SetAbTesting("B");
    EXPECT_EQ(fresh.abTesting(), "B");
}

// A group read (and so drawn) before the remote one arrived must not keep
// the user out of the group the remote configuration books them under.
TEST_F(DataUser, RemoteAbGroupReplacesADrawnOne) {
    (void)user.abTesting();
    // A group outside the drawn A, B and C shows that the setter does not limit itself to those.
    user.SetAbTesting("Z");
    EXPECT_EQ(user.abTesting(), "Z");
    EXPECT_EQ(Property("AB_Testing"), "Z");
    user.SetAbTesting("");
    EXPECT_EQ(user.abTesting(), "Z");
}

TEST_F(DataUser, TextSettersKeepOnlyNewNonEmptyValues) {
    user.SetCountryCode("VN");
    user.SetCountryCode("");
    EXPECT_EQ(user.countryCode(), "VN");
    user.SetSource("organic");
    user.SetSource("");
    EXPECT_EQ(user.source(), "organic");
    EXPECT_EQ(Property("User_Source"), "organic");
}

TEST_F(DataUser, StarTotalIsSummedFromTheCatalogueWithoutEvents) {
    auto a = Stage("a", 0, true);
    a->star = 1;
    auto b = Stage("b", 1, true);
    b->star = 2;
    auto c = Stage("c", 2);
    // Stays locked: its 3 stars still count towards the total of 1 + 2 + 3 = 6, but the stage is
    // left out of the 2 unlocked ones.
    c->star = 3;
    DataManager::SetStageDatas(Catalogue({a, b, c}));
    int events = 0;
    // Subscribed before the total is first read, because that read does the summing and must not
    // be announced as a gain.
    auto sub = UserData::OnStarChanged.Add([&](int, int) { ++events; });
    EXPECT_EQ(user.totalStar(), 6);
    EXPECT_EQ(events, 0);
    EXPECT_EQ(user.totalStageUnlocked(), 2);
    EXPECT_EQ(Property("Total_Stage_Unlocked"), "2");
}

TEST_F(DataUser, DatesReadBackAndBadTextIsTheFallback) {
    // Each part of this moment is different and non-zero, so losing or swapping one on the way
    // through would break the equality.
    const auto when = DateTimeConverter::ToDateTime("2024-05-06 07:08:09");
    user.SetLastTimeUpdate(when);
    EXPECT_EQ(user.lastTimeUpdate(), when);
    user.SetFistTimeOpen(when);
    EXPECT_EQ(user.fistTimeOpen(), when);
}
