// The Easy / Hard choice as the in-game overlay holds it, over a one-stage
// catalogue made in code: when it is offered, the terms of a locked Hard
// track, and what choosing a mode pays, saves and reloads.
#include "tests/ui/HudTest.h"

#include "core/CoinManager.h"
#include "core/GameStatisticsRun.h"
#include "core/StageDatas.h"
#include "ui/LevelModeSelecter.h"
#include "ui/LevelModeUI.h"
#include "platform/net/Reachability.h"
#include "platform/sdk/AdNetwork.h"
#include "platform/sdk/SdkSettings.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "services/AdsManager.h"
#include "services/LocalizedManager.h"
#include "services/MediationAdsHelper.h"
#include "ui/ToastScreen.h"
#include "ui/UIToast.h"

#include <memory>
#include <optional>

namespace {

using Velora::Data::StageData;
using Velora::Data::TrackData;

// Plays the Easy / Hard choice through the selector under the in-game overlay. A test adds a Hard
// track described by HardTerms, walks the game states to Ready, presses a toggle and reads the
// toggles, texts, coins and stage. The selector is filled when it is enabled, so tracks, coins and
// stars must be set before that, or Reenable called after a later change. The second fixture adds
// a local ad network with short times, for tracks unlocked by videos.
struct HardTerms {
    // The tests fill these by position, so the order of the fields matters: {Coin, 300} is a price
    // of 300 with nothing paid, locked and without stars.
    UnlockType type = UnlockType::Star;
    int price = 1;
    int pay = 0;
    bool unlocked = false;
    int star = 0;
};

// One stage at index 2 with its Easy track; `hard` stays null until a test calls AddHard. Index 2
// matters because the choice is offered there even with a play count of 0, which is not so for
// index 0.
class LevelModeTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        // The refused purchase gives its notice as a toast, and the tests read it from UIToast.
        ToastScreen::Build(*root);
        config->SetGameShowLevelMode(ShowGameLevelMode::InGame);
        stage = std::make_shared<StageData>(LevelMode::Easy);
        stage->id = "night_drive";
        stage->index = 2;
        easy = stage->getTrack(LevelMode::Easy);
        auto catalogue = std::make_shared<StageDatas>();
        catalogue->list = {stage};
        DataManager::SetStageDatas(catalogue);
        catalogue->SetCurrent(stage);
        selecter = overlay->gameObject().GetComponentInChildren<LevelModeSelecter>(true);
        ASSERT_NE(selecter, nullptr);
    }
    void TearDown() override {
        // The override is static and would outlast the test; an empty optional lifts it, also
        // where no test has set one.
        engine::Reachability::SetOverride(std::nullopt);
        HudTest::TearDown();
    }

    // Appends and never replaces: a loop over cases has to put trackDatas back to {easy} first, or
    // the stage would hold several Hard tracks. `hard` shares the track with the stage, so what a
    // purchase writes can be read through it.
    void AddHard(const HardTerms& terms) {
        hard = std::make_shared<TrackData>(LevelMode::Hard);
        hard->unlockType = terms.type;
        hard->unlockPrice = terms.price;
        hard->unlockPay = terms.pay;
        hard->isUnlocked = terms.unlocked;
        hard->star = terms.star;
        stage->trackDatas.push_back(hard);
    }

    // Loaded up to the prompt before the run, with the overlay on screen.
    void ToReady() {
        // The states are entered by hand in the order of a real load, and the overlay is shown
        // only once the game is Ready. The frames after it give the overlay time to come up.
        GameStateManager::LoadGame();
        GameStateManager::Init();
        GameStateManager::Ready();
        UIInGame::Show();
        RunFrames(30);
    }
    // Each enable fills the selector anew.
    void Reenable() {
        selecter->gameObject().SetActive(false);
        selecter->gameObject().SetActive(true);
    }
    LevelModeUI& Easy() const { return *selecter->easyMode.Get(); }
    LevelModeUI& Hard() const { return *selecter->hardMode.Get(); }
    static engine::Toggle& ToggleOf(const LevelModeUI& mode) { return *mode.toggle.Get(); }
    static bool Shown(const LevelModeUI& mode) { return ToggleOf(mode).gameObject().activeInHierarchy(); }
    static std::string Terms(const LevelModeUI& mode) { return mode.desciptionMode->text; }
    // A press as the player makes it: only an interactable toggle flips.
    static void Press(LevelModeUI& mode) { ToggleOf(mode).OnPointerClick(engine::PointerEventData{}); }
    // "E" or "H" for the toggle that is on.
    std::string On() const {
        // Gives "EH" with both toggles on and an empty string with none, so comparing with a
        // single letter also proves that the other toggle is off.
        return std::string(Easy().isOn() ? "E" : "") + (Hard().isOn() ? "H" : "");
    }

    std::shared_ptr<StageData> stage;
    std::shared_ptr<TrackData> easy;
    std::shared_ptr<TrackData> hard;
    LevelModeSelecter* selecter = nullptr;
};

TEST_F(LevelModeTest, IsOfferedOnlyForAPlayableHardTrackOutsideAContinue) {
    struct Case {
        const char* name;
        // The defaults describe a case where the choice is offered, so the first two rows give
        // only what differs. The rows that expect it hidden must spell out all the fields to reach
        // `shown` at the end.
        int index = 2;
        int count = 0;
        bool hasHard = true;
        GameState playStage = GameState::None;
        ShowGameLevelMode where = ShowGameLevelMode::InGame;
        GameMode flow = GameMode::StageList;
        bool shown = true;
    };
    // The three rows at the top settle the play count: index 2 needs none, index 0 needs one play.
    // The remaining rows keep index 2 and each break one other condition: the Hard track, the way
    // the run was entered, the place of the choice or the game flow.
    const Case cases[] = {
        {"a later song never played"},
        {"the first song played once", 0, 1},
        {"the first song never played", 0, 0, true, GameState::None, ShowGameLevelMode::InGame, GameMode::StageList, false},
        {"no Hard track", 2, 0, false, GameState::None, ShowGameLevelMode::InGame, GameMode::StageList, false},
        {"a continue", 2, 3, true, GameState::RebornContinue, ShowGameLevelMode::InGame, GameMode::StageList, false},
        {"a checkpoint", 2, 3, true, GameState::RebornCheckPoint, ShowGameLevelMode::InGame, GameMode::StageList, false},
        {"offered on the list", 2, 3, true, GameState::None, ShowGameLevelMode::Stage, GameMode::StageList, false},
        {"not offered", 2, 3, true, GameState::None, ShowGameLevelMode::None, GameMode::StageList, false},
        {"runs one after another", 2, 3, true, GameState::None, ShowGameLevelMode::InGame, GameMode::HyperCasual, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stage->index = c.index;
        stage->count = c.count;
        stage->trackDatas = {easy};
        // Already unlocked, so the terms of the track play no part in whether the choice is
        // offered.
        if (c.hasHard) AddHard({UnlockType::Star, 1, 0, true});
        config->SetGameShowLevelMode(c.where);
        config->SetGameFlow(c.flow);
        ToReady();
        // Written after ToReady, where nothing on the way to Ready can overwrite it. The selector
        // has been filled by then, hence the Reenable that follows.
        GameStatisticsRun::PlayStage = c.playStage;
        Reenable();
        // The selector stays active even when it offers nothing; only its toggles hide. Without
        // this check the hidden cases would also pass with the whole overlay switched off.
        ASSERT_TRUE(selecter->gameObject().activeInHierarchy());
        EXPECT_EQ(Shown(Easy()), c.shown);
        EXPECT_EQ(Shown(Hard()), c.shown);
        GameStateManager::Idle(true);
    }
}

TEST_F(LevelModeTest, ALockedHardTrackStatesItsTermsAndTakesAPressOnlyWhenPayable) {
    struct Case {
        const char* name;
        HardTerms terms;
        int coins = 0;
        int easyStars = 0;
        bool online = true;
        const char* text;
        bool interactable;
    };
    // Rows stand on both sides of a limit: 299 and 300 diamonds for a price of 300, 2 and 3 stars
    // for a price of 3, so meeting the price exactly is enough. Notice cannot be met even with 500
    // diamonds and 3 stars. In the last row 2 of 2 is paid while the track is still marked locked,
    // and it counts as free: no text and a live toggle.
    const Case cases[] = {
        {"one diamond short", {UnlockType::Coin, 300}, 299, 0, true, "300 DIAMONDS", false},
        {"diamonds enough", {UnlockType::Coin, 300}, 300, 0, true, "300 DIAMONDS", true},
        {"stars short", {UnlockType::Star, 3}, 0, 2, true, "GET 3 STARS IN EASY", false},
        {"stars enough", {UnlockType::Star, 3}, 0, 3, true, "GET 3 STARS IN EASY", true},
        {"one star", {UnlockType::Star, 1}, 0, 0, true, "GET 1 STAR IN EASY", false},
        {"a video ready", {UnlockType::Ads, 2}, 0, 0, true, "WATCH AD", true},
        {"offline", {UnlockType::Ads, 2}, 0, 0, false, "WATCH AD", false},
        {"no terms to meet", {UnlockType::Notice, 2}, 500, 3, true, "", false},
        {"paid in full", {UnlockType::Ads, 2, 2}, 0, 0, true, "", true},
    };
    // Rewarded videos are always ready in the editor.
    sdk::SdkSettings::SetPlatform(sdk::PlatformKind::Editor);
    // One manager serves all rows; what makes the offline row differ is the reachability override
    // set inside the loop.
    engine::GameObject::Create("Ads")->AddComponent<AdsManager>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stage->trackDatas = {easy};
        AddHard(c.terms);
        CoinManager::SetTotalCoin(c.coins);
        easy->star = c.easyStars;
        engine::Reachability::SetOverride(c.online);
        ToReady();
        Reenable();
        ASSERT_TRUE(Shown(Hard()));
        EXPECT_EQ(Terms(Hard()), c.text);
        EXPECT_EQ(ToggleOf(Hard()).interactable, c.interactable);
        EXPECT_TRUE(ToggleOf(Easy()).interactable) << "the Easy track is free";
        EXPECT_EQ(Terms(Easy()), "");
        // Back to Idle, so that the next row goes through a whole load with its own track and
        // balance.
        GameStateManager::Idle(true);
    }
}

TEST_F(LevelModeTest, EachTrackShowsItsStarsAndACountAboveThePicturesShowsTheLast) {
    // Seven stars against four pictures: the index is held at the last one, 3. The 2 stars of Easy
    // pick picture 2, so the count is used as the index with no offset.
    AddHard({UnlockType::Star, 1, 0, true, 7});
    easy->star = 2;
    ToReady();
    ASSERT_EQ(Hard().starSprites.size(), 4u);
    EXPECT_EQ(Easy().starImage->sprite, Easy().starSprites[2]);
    EXPECT_EQ(Hard().starImage->sprite, Hard().starSprites.back());
}

TEST_F(LevelModeTest, DiamondsEnoughBuyHardAtOnceAndReloadTheSongInIt) {
    AddHard({UnlockType::Coin, 300});
    CoinManager::SetTotalCoin(300);
    ToReady();
    ASSERT_EQ(On(), "E");
    Press(Hard());
    // No frame runs between the press and these checks: payment, unlocking, the change of mode and
    // the start of the load all happen inside the press. 300 - 300 leaves 0, and the 300 is noted
    // as paid on the track.
    EXPECT_EQ(CoinManager::totalCoin(), 0);
    EXPECT_TRUE(hard->isUnlocked);
    EXPECT_EQ(hard->unlockPay, 300);
    EXPECT_EQ(Terms(Hard()), "");
    EXPECT_EQ(stage->levelMode(), LevelMode::Hard);
    EXPECT_EQ(stage->track(), hard);
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::LoadGame);
    EXPECT_TRUE(HasLog("[LevelModeSelecter] OnLevelModeChanged: Hard"));
    EXPECT_EQ(On(), "H");
}

TEST_F(LevelModeTest, DiamondsSpentMeanwhileGiveTheNoticeAndKeepEasy) {
    AddHard({UnlockType::Coin, 300});
    CoinManager::SetTotalCoin(300);
    ToReady();
    ASSERT_TRUE(ToggleOf(Hard()).interactable);
    // One diamond goes after the selector was filled, so the toggle is still live although 299 no
    // longer covers 300. The press has to check the balance again and must neither take diamonds
    // nor unlock.
    CoinManager::SetTotalCoin(299);
    Press(Hard());
    EXPECT_EQ(UIToast::CurrentText(), LocalizedManager::Key(LevelModeUI::NotEnoughKey));
    EXPECT_EQ(CoinManager::totalCoin(), 299);
    EXPECT_FALSE(hard->isUnlocked);
    EXPECT_EQ(stage->levelMode(), LevelMode::Easy);
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Ready);
    EXPECT_EQ(On(), "E") << "the toggles go back to the mode in use";
}

TEST_F(LevelModeTest, StarsOnEasyEarnHardWithoutCost) {
    AddHard({UnlockType::Star, 3});
    easy->star = 3;
    // A balance that stars must not touch: were the price of 3 taken in diamonds, 47 would be
    // left.
    CoinManager::SetTotalCoin(50);
    ToReady();
    Press(Hard());
    EXPECT_TRUE(hard->isUnlocked);
    EXPECT_EQ(CoinManager::totalCoin(), 50);
    EXPECT_EQ(stage->levelMode(), LevelMode::Hard);
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::LoadGame);
}

// The setter compares with the stored mode: a Hard toggle that has just been
// turned on already reads as Hard, and the choice must still go through.
TEST_F(LevelModeTest, ChoosingHardSwitchesAndEasySwitchesBack) {
    AddHard({UnlockType::Star, 1, 0, true});
    ToReady();
    Press(Hard());
    EXPECT_EQ(stage->levelMode(), LevelMode::Hard);
    EXPECT_EQ(selecter->levelMode(), LevelMode::Hard);
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::LoadGame);
    EXPECT_FALSE(ToggleOf(Easy()).interactable) << "no second choice while the song reloads";
    RunFrames(30);
    EXPECT_FALSE(overlay->gameObject().activeSelf()) << "the loading screen is not drawn under the overlay";
    // The press has already entered LoadGame, so only the rest of ToReady is repeated here;
    // calling ToReady would load a second time.
    GameStateManager::Init();
    GameStateManager::Ready();
    UIInGame::Show();
    RunFrames(30);
    ASSERT_EQ(On(), "H");
    Press(Easy());
    EXPECT_EQ(stage->levelMode(), LevelMode::Easy);
    EXPECT_EQ(stage->track(), easy);
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::LoadGame);
}

TEST_F(LevelModeTest, ChoosingTheModeInUseDoesNothing) {
    AddHard({UnlockType::Star, 1, 0, true});
    ToReady();
    int changes = 0;
    // Counts announcements, since a mode announced again unchanged would not show in the state or
    // the toggles.
    const engine::Subscription counting = selecter->OnLevelModeChanged.Add([&changes](LevelMode) { ++changes; });
    Press(Easy());
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Ready);
    EXPECT_EQ(On(), "E");
    EXPECT_EQ(changes, 0);
}

TEST_F(LevelModeTest, ASongLoadedInHardShowsHardChosen) {
    AddHard({UnlockType::Star, 1, 0, true});
    // Set on the stage before the overlay appears, so the selector has to take its mode from the
    // stage and not from a press.
    stage->SetLevelMode(LevelMode::Hard);
    ToReady();
    EXPECT_EQ(On(), "H");
    EXPECT_EQ(selecter->levelMode(), LevelMode::Hard);
}

// The local ad network: a 2 s video, rewarded at its end, closed 1 s later.
class LevelModeAdsTest : public LevelModeTest {
protected:
    void SetUp() override {
        LevelModeTest::SetUp();
        engine::Reachability::SetOverride(true);
        sdk::LocalAdSettings settings;
        settings.loadSeconds = 0.5f;
        settings.adSeconds = 2.0f;
        settings.closeSeconds = 1.0f;
        // Configured before AdsManager::Init, so the services start with these short times.
        sdk::AdNetwork::Configure(settings);
        engine::GameObject* services = engine::GameObject::Create("Services");
        services->AddComponent<AdsManager>();
        services->AddComponent<MediationAdsHelper>();
        AdsManager::Init();
        // Covers the 0.5 s load of the first video with room to spare, so a test finds a video
        // ready.
        RunSeconds(1.2);
    }
    void WatchVideo() {
        // A failed ASSERT leaves this helper only, not the test that called it; the test's own
        // checks on unlockPay then report the missing video.
        ASSERT_TRUE(ToggleOf(Hard()).interactable);
        Press(Hard());
        // 300 frames are 5 s at 60 a second. The video and its closing take 2 + 1 = 3 s and
        // loading the next 0.5 s, so on return another video can be ready for a second call.
        for (int frame = 0; frame < 300; ++frame) {
            RunFrames(1);
            sdk::AdNetwork::Flush();
        }
    }
};

TEST_F(LevelModeAdsTest, TwoVideosUnlockHardAndTheNextChoiceSwitches) {
    AddHard({UnlockType::Ads, 2});
    ToReady();
    WatchVideo();
    // One video of two: 1 is below the price of 2, so the track stays locked, asks for another
    // video and the toggles return to Easy.
    EXPECT_EQ(hard->unlockPay, 1);
    EXPECT_FALSE(hard->isUnlocked);
    EXPECT_EQ(hard->unlockBy, UnlockType::Ads);
    EXPECT_EQ(Terms(Hard()), "WATCH AD");
    EXPECT_EQ(stage->levelMode(), LevelMode::Easy);
    EXPECT_EQ(On(), "E");

    WatchVideo();
    EXPECT_EQ(hard->unlockPay, 2);
    EXPECT_TRUE(hard->isUnlocked);
    EXPECT_EQ(Terms(Hard()), "");
    EXPECT_EQ(stage->levelMode(), LevelMode::Easy) << "the video's answer comes after the choice";
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Ready);

    // With the track unlocked no video stands between the press and the switch, so the mode is
    // checked without running a frame.
    Press(Hard());
    EXPECT_EQ(stage->levelMode(), LevelMode::Hard);
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::LoadGame);
}

}  // namespace
