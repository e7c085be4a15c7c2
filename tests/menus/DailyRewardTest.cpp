// The daily reward as the scene builds it, over small catalogues made in
// code, with the wall clock moved by the test: one claim per day in order,
// each day's reward granted once, the cycle, the claim stamp, a claim kept
// by an older build, and the state the popup hands back.
#include "core/BallDatas.h"
#include "core/DataManager.h"
#include "core/GameStateManager.h"
#include "core/StageDatas.h"
#include "core/UserData.h"
#include "menus/daily/PopupDailyLogin.h"
#include "menus/gift/PopupReward.h"
#include "platform/engine/Subscription.h"
#include "platform/engine/WallClock.h"
#include "platform/input/Input.h"
#include "platform/store/Preferences.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "services/LocalizedManager.h"
#include "tests/ui/UiTest.h"
#include "menus/daily/DailyScreen.h"
#include "menus/gift/GiftScreen.h"
#include "ui/ToastScreen.h"
#include "ui/UIToast.h"

#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <set>

namespace {

using namespace std::chrono;
using Velora::Data::BallData;
using Velora::Data::StageData;

// A UTC moment in March 2026: At(2, 10) is 10:00 on 2 March. Hours are simply added, so adding 28
// hours to At(2, 3) gives 07:00 on 3 March.
sys_seconds At(int day, int hour, int minute = 0) {
    return sys_days{2026y / March / day} + hours{hour} + minutes{minute};
}

// Only entry 0 starts unlocked and selected. Five balls therefore leave four to win and four songs
// leave three, enough for the two balls and the one song of a full week.
template <class Items, class Entry>
std::shared_ptr<Items> MakeCatalogue(int count) {
    auto catalogue = std::make_shared<Items>();
    for (int i = 0; i < count; ++i) {
        auto entry = std::make_shared<Entry>();
        entry->id = entry->name = "item" + std::to_string(i);
        entry->index = i;
        entry->isUnlocked = entry->isSelected = i == 0;
        catalogue->list.push_back(entry);
    }
    return catalogue;
}

// Tests take this count before and after a claim, so the difference tells how many items were
// granted, not which ones.
template <class Catalogue>
int Unlocked(const Catalogue& catalogue) {
    return static_cast<int>(std::count_if(catalogue.list.begin(), catalogue.list.end(), [](const auto& e) { return e->isUnlocked; }));
}

// Two kinds of time are at work here. RunFrames, RunSeconds and RunUntil pass frames, which drive
// the animations, while the wall clock stands still until a test sets or advances it. Waiting for
// a popup to close therefore never makes the next day due.
class DailyRewardTest : public UiRootTest {
protected:
    void SetUp() override {
        UiRootTest::SetUp();
        // Claim days are local days: the test's days are UTC days.
        if (const char* zone = std::getenv("TZ")) savedZone = zone;
        setenv("TZ", "UTC", 1);
        // The C library picks up a changed TZ reliably only after tzset.
        tzset();
        engine::WallClock::Set(At(2, 10));
        DataManager::SetBallDatas(MakeCatalogue<BallDatas, BallData>(5));
        DataManager::SetStageDatas(MakeCatalogue<StageDatas, StageData>(4));
        engine::GameObject::Create("GameManager")->AddComponent<GameStateManager>();
        ToastScreen::Build(*root);
    }
    void TearDown() override {
        // An empty savedZone means TZ was not set at all, so it is removed again rather than set
        // to some value. The zone belongs to the whole process, and without this later tests would
        // run in UTC.
        if (savedZone) setenv("TZ", savedZone->c_str(), 1);
        else unsetenv("TZ");
        tzset();
        UiRootTest::TearDown();
    }

    // Passing false leaves out the gift screen, so that a claim has no gift popup to show its
    // reward in.
    void Build(bool withGift = true) {
        popup = DailyScreen::Build(*root);
        if (withGift) GiftScreen::Build(*root);
        RunFrames(1);
    }
    // A failed ASSERT in a helper ends only the helper, so the calling test still goes on after a
    // popup that did not open.
    void Open() {
        PopupDailyLogin::Show();
        ASSERT_TRUE(RunUntil([] { return PopupDailyLogin::Status() == UIAnimStatus::IsShow; }));
    }
    // Until every gift has shown and the popup has closed.
    bool WaitClosed() {
        // Both popups must be hidden in the same check. The result is returned rather than
        // asserted here, so that the ASSERT_TRUE around each call stops the test itself.
        return RunUntil([] { return PopupDailyLogin::Status() == UIAnimStatus::IsHide && PopupReward::animStatus() == UIAnimStatus::IsHide; },
                        60 * 60);
    }
    // The back key as the backend reports it, through the input stage.
    static void PressBackKey() {
        engine::InputFrame frame;
        frame.keysDown.push_back(engine::Key::Back);
        engine::Input::SetFrame(frame);
        engine::UiSystem::ProcessInput();
    }
    // Days count from zero here: the seventh day is Cell(6). Build must have run, as popup is null
    // before it.
    DailyLoginUI* Cell(int day) { return popup->list[static_cast<std::size_t>(day)].Get(); }
    int Coins() { return DataManager::UserData().totalCoin(); }
    // The claim as the profile (and so the save) holds it.
    static PopupDailyLogin::ClaimRecord Profile() {
        const UserData& user = DataManager::UserData();
        return {user.lastClaimTime, user.lastClaimIndex};
    }
    bool Shown(const engine::Handle<engine::Button>& button) { return button->gameObject().activeInHierarchy(); }

    std::optional<std::string> savedZone;
    PopupDailyLogin* popup = nullptr;
};

// Each day's tile shows what it gives, one picture per reward; a claimed
// day shows one check.
TEST_F(DailyRewardTest, EachTileShowsWhatItGives) {
    Build();
    const std::string diamonds = DailyScreen::PictureOf(RewardType::Coin)->name;
    const std::string ball = DailyScreen::PictureOf(RewardType::Skin)->name;
    const std::string song = DailyScreen::PictureOf(RewardType::Stage)->name;
    // The three pictures must differ, or the comparison of names below could not tell one reward
    // from another.
    EXPECT_EQ((std::set<std::string>{diamonds, ball, song}).size(), 3u);
    const std::vector<std::vector<std::string>> week = {{diamonds}, {diamonds}, {ball},          {diamonds},
                                                        {song},     {diamonds}, {diamonds, ball}};
    for (int day = 0; day < 7; ++day) {
        SCOPED_TRACE("day " + std::to_string(day + 1));
        std::vector<std::string> shown;
        // A thumb without a sprite is listed under an empty name instead of being dereferenced, so
        // it appears in the failure output.
        for (const auto& picture : Cell(day)->thumbs) shown.push_back(picture->sprite ? picture->sprite->name : "");
        EXPECT_EQ(shown, week[static_cast<std::size_t>(day)]);
    }
    Open();
    popup->Claim();
    ASSERT_TRUE(WaitClosed());
    EXPECT_EQ(Cell(0)->thumbs[0]->sprite, Cell(0)->spriteIsClaimed);
    EXPECT_EQ(Cell(1)->thumbs[0]->sprite->name, diamonds) << "not claimed yet";
}

TEST_F(DailyRewardTest, SevenDaysGrantEachRewardOnceAndTheCycleStartsAgain) {
    Build();
    struct Day {
        int coins, balls, stages, gifts;
    };
    // The scene's week: diamonds, a ball on the third and the last day, a song on the fifth.
    const Day week[] = {{100, 0, 0, 1}, {150, 0, 0, 1}, {0, 1, 0, 1}, {200, 0, 0, 1},
                        {0, 0, 1, 1}, {300, 0, 0, 1}, {500, 1, 0, 2}};
    // Each gift opens on its own, after the one before has closed.
    int gifts = 0;
    // Counts each opening at its start, through IsAnimationShow, so a gift counts once however
    // long it stays open. The lambda refers to gifts, which is declared first and so outlives the
    // subscription.
    const engine::Subscription opening = PopupReward::instance()->anim->OnStatusChanged.Add([&gifts](UIAnimStatus status) {
        if (status == UIAnimStatus::IsAnimationShow) ++gifts;
    });
    for (int day = 0; day < 7; ++day) {
        SCOPED_TRACE("day " + std::to_string(day + 1));
        Open();
        ASSERT_EQ(popup->current.Get(), Cell(day));
        gifts = 0;
        const int coins = Coins();
        const int balls = Unlocked(*DataManager::BallDatas());
        const int stages = Unlocked(*DataManager::StageDatas());
        popup->Claim();
        // The last claim completes the row, which starts over at once.
        const bool last = day == 6;
        // Checked before the wait, because the status and the profile must change inside Claim
        // itself and not when the gift closes. On the seventh day the index goes from 5 straight
        // to -1 and the tile reads NotTime, not IsClaimed.
        EXPECT_EQ(Cell(day)->data.status(), last ? RewardStatus::NotTime : RewardStatus::IsClaimed);
        EXPECT_EQ(Profile().index, last ? -1 : day);
        ASSERT_TRUE(WaitClosed());
        // The differences are taken once the gifts have closed, so a reward paid again by a gift
        // would show up here. The last day gives 500 diamonds and a ball, hence two gifts.
        EXPECT_EQ(Coins() - coins, week[day].coins);
        EXPECT_EQ(Unlocked(*DataManager::BallDatas()) - balls, week[day].balls);
        EXPECT_EQ(Unlocked(*DataManager::StageDatas()) - stages, week[day].stages);
        EXPECT_EQ(gifts, week[day].gifts);
        // The same day gives nothing twice, however often the popup opens.
        Open();
        // With no day due, current is null and both kinds of claim must leave the diamonds as they
        // are, the doubled one too.
        EXPECT_EQ(popup->current.Get(), nullptr);
        popup->Claim();
        popup->ClaimXValue(2);
        EXPECT_EQ(Coins() - coins, week[day].coins);
        PopupDailyLogin::Hide();
        ASSERT_TRUE(WaitClosed());
        // The clock goes from 10:00 to 10:00 the next day, three hours past the moment at which
        // that day opens.
        engine::WallClock::Advance(hours{24});
    }
    // Seven claims later the clock stands at 10:00 on 9 March. Only the first day is due, and the
    // index stays -1 because opening the popup claims nothing.
    Open();
    for (int day = 1; day < 7; ++day) EXPECT_EQ(Cell(day)->data.status(), RewardStatus::NotTime) << day;
    EXPECT_EQ(popup->current.Get(), Cell(0));
    EXPECT_EQ(Profile().index, -1);
    const int coins = Coins();
    popup->Claim();
    ASSERT_TRUE(WaitClosed());
    EXPECT_EQ(Coins() - coins, 100);
}

TEST_F(DailyRewardTest, AMissedDayMovesOnToTheNextDayInOrder) {
    Build();
    Open();
    popup->Claim();
    ASSERT_TRUE(WaitClosed());
    // Goes from 2 March to 6 March, so three claim days pass unused before the popup opens again.
    engine::WallClock::Advance(hours{24 * 4});
    Open();
    EXPECT_EQ(popup->current.Get(), Cell(1)) << "no day is skipped and nothing starts over";
    EXPECT_EQ(Cell(0)->data.status(), RewardStatus::IsClaimed);
}

TEST_F(DailyRewardTest, ADueLastDayIsNotWipedByTheRestart) {
    Build();
    // Index 5 is the sixth day, so the seventh is next, and the stamp is 27 hours old at the
    // fixture's 10:00 on 2 March. The popup was built before this claim was stored, so FillData
    // has to read it in.
    PopupDailyLogin::StoreClaim({"2026-03-01 07:00:00", 5});
    popup->FillData();
    EXPECT_EQ(popup->current.Get(), Cell(6));
    EXPECT_EQ(Cell(0)->data.status(), RewardStatus::IsClaimed);
}

TEST_F(DailyRewardTest, AClaimStampsSevenInTheMorningOfItsDay) {
    struct Case {
        int claimHour;
        int hoursClosed;
    };
    // A late claim opens the next day soon, an early one more than a day later.
    for (const Case c : {Case{23, 8}, Case{3, 28}, Case{10, 21}}) {
        SCOPED_TRACE(c.claimHour);
        // Clearing the claim makes the first day due again for each case. The popup is built once
        // and kept, so FillData has to run after the clock is set to bring it up to date.
        DataManager::UserData().lastClaimTime.clear();
        DataManager::UserData().lastClaimIndex = -1;
        if (!popup) Build();
        engine::WallClock::Set(At(2, c.claimHour));
        popup->FillData();
        ASSERT_NE(popup->current.Get(), nullptr);
        popup->Claim();
        ASSERT_TRUE(WaitClosed());
        // An early claim stores a time still ahead of it.
        EXPECT_EQ(Profile().time, "2026-03-02 07:00:00");
        engine::WallClock::Set(At(2, c.claimHour) + hours{c.hoursClosed});
        EXPECT_FALSE(PopupDailyLogin::IsCanClaim());
        engine::WallClock::Advance(seconds{1});
        EXPECT_TRUE(PopupDailyLogin::IsCanClaim());
    }
}

// Claimed at ten, the next day opens at seven the next morning: the popup
// counts down to it, and once it passes the popup offers that day.
TEST_F(DailyRewardTest, ThePopupCountsDownToTheNextDay) {
    Build();
    Open();
    const engine::Text* label = popup->nextClaim->countDownStatus.Get();
    EXPECT_FALSE(label->gameObject().activeSelf()) << "nothing to wait for while a day is due";
    popup->Claim();
    ASSERT_TRUE(WaitClosed());
    Open();
    EXPECT_TRUE(label->gameObject().activeInHierarchy());
    // From 10:00 to 07:00 the next morning is 21 hours.
    EXPECT_EQ(label->text, "-21:00:00");
    // The clock now reads 06:59:59. The frames that follow let the label catch up without moving
    // the wall clock, so one second is still left, and the hours drop out of the text.
    engine::WallClock::Advance(hours{21} - seconds{1});
    RunSeconds(1.1);
    EXPECT_EQ(label->text, "-00:01");
    // One second past seven, as at seven exactly the day is not yet due.
    engine::WallClock::Advance(seconds{2});
    RunSeconds(1.1);
    EXPECT_FALSE(label->gameObject().activeSelf()) << "the day is due: nothing left to count";
    ASSERT_NE(popup->current.Get(), nullptr) << "the next day is offered at once";
    EXPECT_EQ(popup->current->data.status(), RewardStatus::CanClaim);
}

TEST_F(DailyRewardTest, AnUnreadableClaimTimeReadsAsLongAgo) {
    // The profile holds no claim yet, so the stored time is read from the preferences. Text that
    // cannot be parsed is logged and becomes 1 January 1999, which leaves a day due at any test
    // date.
    engine::Preferences::SetString(PopupDailyLogin::LastClaimTimeKey, "yesterday-ish");
    EXPECT_EQ(PopupDailyLogin::StoredClaimTime(), sys_days{1999y / January / 1});
    EXPECT_TRUE(PopupDailyLogin::IsCanClaim());
    EXPECT_TRUE(HasLogContaining("yesterday-ish"));
    // A day index below none reads as none claimed.
    PopupDailyLogin::StoreClaim({"so-so", -7});
    Build();
    EXPECT_EQ(Cell(0)->data.status(), RewardStatus::CanClaim);
    EXPECT_EQ(Cell(1)->data.status(), RewardStatus::NotTime);
    EXPECT_TRUE(HasLogContaining("so-so"));
}

// An older build kept the claim in the preferences: it still counts, and the
// next claim moves it into the profile, which is saved with the rewards.
TEST_F(DailyRewardTest, AClaimKeptByAnOlderBuildCountsAndMovesIntoTheProfile) {
    engine::Preferences::SetString(PopupDailyLogin::LastClaimTimeKey, "2026-03-02 07:00:00");
    // Index 1 is the second day, the one the preferences call "Day 2" and the test calls Cell(1).
    // Its stamp is three hours old at 10:00, so nothing is due until the clock moves on a day.
    engine::Preferences::SetInt(PopupDailyLogin::LastClaimIndexKey, 1);
    engine::Preferences::SetInt("Day 2", static_cast<int>(RewardStatus::IsClaimed));
    Build();
    Open();
    EXPECT_EQ(popup->current.Get(), nullptr) << "claimed today";
    EXPECT_EQ(Cell(1)->data.status(), RewardStatus::IsClaimed);
    PopupDailyLogin::Hide();
    ASSERT_TRUE(WaitClosed());
    engine::WallClock::Advance(hours{24});
    Open();
    ASSERT_EQ(popup->current.Get(), Cell(2));
    popup->Claim();
    EXPECT_EQ(Profile().time, "2026-03-03 07:00:00");
    EXPECT_EQ(Profile().index, 2);
    // The old keys must be gone as soon as Claim returns, so that the profile is the only place
    // left holding the claim.
    for (const char* key : {PopupDailyLogin::LastClaimTimeKey, PopupDailyLogin::LastClaimIndexKey, "Day 2"})
        EXPECT_FALSE(engine::Preferences::HasKey(key)) << key;
    ASSERT_TRUE(WaitClosed());
    EXPECT_EQ(Cell(2)->data.status(), RewardStatus::IsClaimed);
}

TEST_F(DailyRewardTest, TheX2ButtonDoublesWithoutAVideo) {
    Build();
    Open();
    EXPECT_TRUE(Shown(popup->claimX2Button)) << "at once";
    EXPECT_FALSE(popup->claimX2ButtonIcon->activeSelf()) << "no video icon";
    EXPECT_EQ(popup->claimX2ButtonTitle->text, "X2 VALUE");
    EXPECT_FALSE(Shown(popup->claimButton));
    // The extra tenth of a second takes the wait just past the delay, so the check does not fall
    // on its edge.
    RunSeconds(PopupDailyLogin::ClaimButtonDelay + 0.1);
    EXPECT_TRUE(Shown(popup->claimButton)) << "the plain claim comes later";
    const int coins = Coins();
    popup->claimX2Button->Press();
    ASSERT_TRUE(RunUntil([] { return PopupReward::animStatus() == UIAnimStatus::IsShow; }));
    EXPECT_EQ(PopupReward::instance()->titleReward->text, "200 Diamonds");
    // The first day's 100 diamonds are doubled to 200 and are already paid while the gift is
    // showing. The same check after closing proves that the gift does not pay them again.
    EXPECT_EQ(Coins() - coins, 200);
    ASSERT_TRUE(WaitClosed());
    EXPECT_EQ(Coins() - coins, 200);
}

TEST_F(DailyRewardTest, TheRewardIsGrantedEvenWhenNoGiftCanShow) {
    Build(false);
    Open();
    const int coins = Coins();
    popup->Claim();
    // The diamonds arrive within Claim, before any frame runs, so the grant does not depend on a
    // gift being shown. WaitClosed still works, since PopupReward reports IsHide without a screen.
    EXPECT_EQ(Coins() - coins, 100);
    ASSERT_TRUE(WaitClosed());
    EXPECT_EQ(Coins() - coins, 100);
}

TEST_F(DailyRewardTest, ADayNotYetDueSaysComeBackTomorrow) {
    Build();
    Open();
    // Claim is called directly because the tile's button is not interactable and a press could not
    // be relied on to reach it. A refused claim returns null and leaves its reason in the toast.
    EXPECT_EQ(Cell(1)->Claim(), nullptr);
    EXPECT_EQ(UIToast::CurrentText(), LocalizedManager::Key(DailyLoginUI::NotYetKey));
    EXPECT_FALSE(Cell(1)->button->interactable);
    EXPECT_TRUE(Cell(0)->button->interactable);
}

TEST_F(DailyRewardTest, PressingTheDueDayClaimsItAtFaceValue) {
    Build();
    Open();
    const int coins = Coins();
    // Pressing the tile pays 100, not the 200 of the X2 button, and both the diamonds and the
    // status change before the next frame.
    Cell(0)->button->Press();
    EXPECT_EQ(Coins() - coins, 100);
    EXPECT_EQ(Cell(0)->data.status(), RewardStatus::IsClaimed);
}

TEST_F(DailyRewardTest, ThePopupGivesBackTheStateItFoundHoweverItCloses) {
    Build();
    const std::function<void(PopupDailyLogin&)> closes[] = {
        [](PopupDailyLogin& daily) { daily.closeButton->Press(); },
        [](PopupDailyLogin&) { PressBackKey(); },
        [](PopupDailyLogin& daily) { daily.Claim(); },
    };
    for (std::size_t i = 0; i < std::size(closes); ++i) {
        SCOPED_TRACE(i);
        // Each pass starts from Idle again, because an open popup switches the state to None. The
        // first two ways out claim nothing and the clock stands still, so the day is still due
        // when the third one claims it.
        GameStateManager::Idle(true);
        Open();
        EXPECT_EQ(GameStateManager::CurrentState(), GameState::None);
        closes[i](*popup);
        RunFrames(2);
        ASSERT_TRUE(WaitClosed());
        EXPECT_EQ(GameStateManager::CurrentState(), GameState::Idle);
    }
}

TEST_F(DailyRewardTest, TheMainScreenOpensItAtStartOnlyWhenADayIsDue) {
    PopupDailyLogin::showOnStart = true;
    Build();
    GameStateManager::Idle(true);
    ASSERT_TRUE(RunUntil([] { return PopupDailyLogin::Status() == UIAnimStatus::IsShow; }));
    popup->Claim();
    ASSERT_TRUE(WaitClosed());
    PopupDailyLogin::ResetStatics();
    // Set again after ResetStatics, so that the reset cannot undo it. What keeps the popup shut is
    // then the claim in the profile and not a cleared flag.
    PopupDailyLogin::showOnStart = true;
    GameStateManager::Idle(true);
    // There is no event to wait for when nothing should happen, so a fixed 30 frames give the
    // popup its chance to open.
    RunFrames(30);
    EXPECT_EQ(PopupDailyLogin::Status(), UIAnimStatus::IsHide) << "nothing is due until tomorrow";
}

}  // namespace
