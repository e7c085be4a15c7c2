/*
 * Checks the ad facade's own decisions, with no ad network playing anything. Status reports go in
 * through SetStatus, which updates the busy flag and the success count and then tells the
 * listeners of OnStateChanged. Show requests answer through the caller's callback, and some
 * refusals reach that caller without being broadcast. Most of this state is static, so the
 * fixtures set it up and undo it around each test, and the status tests need an AdsManager object
 * to exist first.
 */
#include "ServicesTest.h"

#include "core/GameStateManager.h"
#include "platform/engine/GameObject.h"
#include "services/AdsManager.h"
#include "services/AlternateAdsHelper.h"
#include "services/EditorAdsHelper.h"
#include "services/LegacyAdsHelper.h"
#include "platform/net/Reachability.h"
#include "platform/sdk/SdkSettings.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/RectTransform.h"
#include "ui/InterfaceRoot.h"
#include "ui/MessageBoxScreen.h"
#include "ui/PopupMes.h"
#include "ui/UIManager.h"
#include "ui/UIToast.h"

namespace {
using AdsManagerTest = ServicesTest;

// Comparing the whole log, not searching it, also proves that nothing else was written.
TEST_F(AdsManagerTest, InitWithoutFacadeLogsNull) {
    AdsManager::Init();
    EXPECT_EQ(logLines, (std::vector<std::string>{"[AdsManager] NULL"}));
}

// An ad owns the game from its show to its own close or failure, through
// clicks, the reward and what the other kind of ad reports meanwhile.
TEST_F(AdsManagerTest, BusyOnlyBetweenShowAndTheNextStatus) {
    engine::GameObject::Create("Ads")->AddComponent<AdsManager>();
    // The rows form one sequence, and each builds on the state the last one left. The failed
    // interstitial in the fourth row must not free the game, because the video shown in the second
    // row still holds it; Success does not free it either, as the ad is still open until Close.
    const struct {
        AdType type;
        AdEvent step;
        bool busy;
    } steps[] = {
        {AdType::VideoReward, AdEvent::Load, false},    {AdType::VideoReward, AdEvent::Show, true},
        {AdType::VideoReward, AdEvent::Click, true},    {AdType::Interstitial, AdEvent::Fail, true},
        {AdType::VideoReward, AdEvent::Success, true},  {AdType::VideoReward, AdEvent::Close, false},
        {AdType::VideoReward, AdEvent::Load, false},    {AdType::VideoReward, AdEvent::Show, true},
        {AdType::VideoReward, AdEvent::Fail, false},
    };
    for (const auto& s : steps) {
        AdsManager::SetStatus(s.type, s.step, "Home");
        EXPECT_EQ(GameStateManager::isBusy, s.busy) << ToString(s.type) << " " << ToString(s.step);
    }
    // The table holds a single Success row; Show, Click and Close add nothing to the count.
    EXPECT_EQ(AdsManager::TotalSuccess, 1);
}

TEST_F(AdsManagerTest, StatusIsBroadcastWithDefaultItem) {
    engine::GameObject::Create("Ads")->AddComponent<AdsManager>();
    std::vector<std::string> heard;
    auto listening = AdsManager::OnStateChanged.Add(
        [&heard](AdType type, AdEvent event, const std::string& placement, const std::string& item) {
            heard.push_back(std::string(ToString(type)) + " " + std::string(ToString(event)) + " " + placement + " " +
                            item);
        });
    // A null item reaches the listeners as "Default", so they can build a string from it without a
    // check.
    AdsManager::SetStatus(AdType::Interstitial, AdEvent::Fail, "Result", nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"Interstitial Fail Result Default"}));
}

// The same report sets the busy flag when the facade exists. Without it there would be nobody to
// clear the flag again, and it stays false.
TEST_F(AdsManagerTest, StatusWithoutFacadeChangesNothing) {
    AdsManager::SetStatus(AdType::VideoReward, AdEvent::Show, "Home");
    EXPECT_FALSE(GameStateManager::isBusy);
}

// Close is an ordinary end and leaves the toast hidden, while NotAvailable shows its text as an
// error. The order matters, since the toast's status is static and would stay visible after the
// second notice.
TEST_F(AdsManagerTest, NoticeOnlyForResultsThePlayerMustSee) {
    engine::GameObject::Create("Toast")->AddComponent<UIToast>();
    AdsManager::ShowNotice(AdEvent::Close);
    EXPECT_EQ(UIToast::Status, UIAnimStatus::IsHide);
    AdsManager::ShowNotice(AdEvent::NotAvailable);
    EXPECT_EQ(UIToast::CurrentText(), "Video not ready, please try again...!");
    EXPECT_EQ(UIToast::toastType, ToastType::Error);
}

// Writing the flag through its setter also raises the change event with the new value, once for
// the one write.
TEST_F(AdsManagerTest, ReadyFlagAnnouncesItsWrites) {
    std::vector<bool> heard;
    auto listening = AdsManager::OnVideoRewaredIsReadyChanged.Add([&heard](bool ready) { heard.push_back(ready); });
    AdsManager::SetVideoRewaredIsReady(true);
    EXPECT_TRUE(AdsManager::VideoRewaredIsReady());
    EXPECT_EQ(heard, (std::vector<bool>{true}));
}

// Adds the facade, a toast and a recorder of broadcast statuses. Tests compare what the caller was
// told, from Ask, with what everyone was told, in heard.
class AdsFacadeTest : public AdsManagerTest {
protected:
    void SetUp() override {
        AdsManagerTest::SetUp();
        engine::GameObject::Create("Toast")->AddComponent<UIToast>();
        ads = engine::GameObject::Create("Ads")->AddComponent<AdsManager>();
        statusListening = AdsManager::OnStateChanged.Add(
            [this](AdType, AdEvent event, const std::string&, const std::string&) { heard.push_back(event); });
    }
    void TearDown() override {
        // The override is static and would otherwise carry over into the next test, which would
        // then start offline or online by accident.
        engine::Reachability::SetOverride(std::nullopt);
        AdsManagerTest::TearDown();
    }
    // The callback refers to the local list, so this suits requests that answer before the show
    // call returns. An empty result means no answer came in that time.
    std::vector<AdEvent> Ask(bool rewarded) {
        std::vector<AdEvent> answers;
        const auto record = [&answers](AdEvent e) { answers.push_back(e); };
        if (rewarded) AdsManager::ShowVideoReward(record, "Home");
        else AdsManager::ShowInterstitial(record, "Result");
        return answers;
    }
    AdsManager* ads = nullptr;
    std::vector<AdEvent> heard;
    engine::Subscription statusListening;
};

// Both kinds of request answer NotInternet and broadcast it, but the message box belongs to the
// rewarded one, where the player asked for something. The interstitial goes first, and two frames
// pass before the check, so a box opened late would still be noticed.
TEST_F(AdsFacadeTest, OfflineOnlyTheRewardedRequestOpensTheBox) {
    MessageBoxScreen::Build(*engine::RectTransform::Of(&InterfaceRoot::Build()->gameObject()));
    engine::Reachability::SetOverride(false);
    EXPECT_EQ(Ask(false), std::vector<AdEvent>{AdEvent::NotInternet});
    RunFrames(2);
    EXPECT_EQ(PopupMes::Status(), UIAnimStatus::IsHide);
    EXPECT_EQ(Ask(true), std::vector<AdEvent>{AdEvent::NotInternet});
    RunFrames(2);
    EXPECT_NE(PopupMes::Status(), UIAnimStatus::IsHide);
    EXPECT_EQ(heard, (std::vector<AdEvent>{AdEvent::NotInternet, AdEvent::NotInternet}));
}

// The refusal goes to the caller alone: no status is broadcast and the player sees no toast.
TEST_F(AdsFacadeTest, OnlineAnInterstitialIsNeverTimeToShow) {
    engine::Reachability::SetOverride(true);
    EXPECT_EQ(Ask(false), std::vector<AdEvent>{AdEvent::NotTimeToShow});
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(UIToast::Status, UIAnimStatus::IsHide);
}

// Only the editor mode or the ads-off switch make a reward free; neither is on unless set.
TEST_F(AdsFacadeTest, RewardsAreFreeOnlyWhenSetSo) {
    engine::Reachability::SetOverride(true);
    auto* off = engine::GameObject::Create("TurnOffAds")->AddComponent<engine::Toggle>();
    const struct {
        const char* name;
        sdk::PlatformKind platform;
        bool switchOn;
        bool free;
    } cases[] = {
        {"android", sdk::PlatformKind::Android, false, false},
        {"ios", sdk::PlatformKind::IOS, false, false},
        {"editor", sdk::PlatformKind::Editor, false, true},
        {"ads off", sdk::PlatformKind::Android, true, true},
    };
    for (const auto& c : cases) {
        sdk::SdkSettings::SetPlatform(c.platform);
        off->SetIsOn(c.switchOn);
        ads->turnOffAds = off;
        // Clearing the stored flag leaves the platform and the switch as the remaining reasons to
        // report a video as ready. Without this, a true value from elsewhere would make a paid
        // case look free.
        AdsManager::SetVideoRewaredIsReady(false);
        heard.clear();
        EXPECT_EQ(AdsManager::VideoRewaredIsReady(), c.free) << c.name;
        const std::vector<AdEvent> answers = Ask(true);
        // The list is tested for emptiness first because front() on an empty vector is undefined,
        // and a case that is not free may give no answer at once.
        EXPECT_EQ(!answers.empty() && answers.front() == AdEvent::Success, c.free) << c.name;
        if (c.free) {
            // A free reward skips the ad, so no Show or Success is broadcast and the busy flag and
            // counters are left out of it.
            EXPECT_TRUE(heard.empty()) << c.name;
        }
    }
}

TEST_F(AdsFacadeTest, TheOtherNetworksAnswerAtOnce) {
    engine::Reachability::SetOverride(true);
    engine::GameObject::Create("Alternate")->AddComponent<AlternateAdsHelper>();
    const struct {
        AdsManager::AdNetwork network;
        AdEvent answer;
    } cases[] = {
        {AdsManager::AdNetwork::ALTERNATE, AdEvent::Fail},
        {AdsManager::AdNetwork::LEGACY, AdEvent::NotAvailable},
        {static_cast<AdsManager::AdNetwork>(7), AdEvent::NotAvailable},
    };
    for (const auto& c : cases) {
        ads->adNetWork = c.network;
        EXPECT_EQ(Ask(true), std::vector<AdEvent>{c.answer}) << static_cast<int>(c.network);
    }
    EXPECT_TRUE(HasLog("[AdsManager] ShowVideoReward: LEGACY is not implemented"));
    EXPECT_TRUE(heard.empty());
}

// The adapters with nothing to show still answer every request: Success in
// the editor, NotAvailable elsewhere.
TEST_F(AdsManagerTest, TheShowlessAdaptersAnswerByPlatform) {
    // Each adapter is asked for both kinds of ad, which makes four calls and four equal answers
    // per platform. The answers are compared right after the calls, so they have to come without a
    // frame in between.
    for (const auto kind : {sdk::PlatformKind::Editor, sdk::PlatformKind::Android}) {
        sdk::SdkSettings::SetPlatform(kind);
        const AdEvent expected = kind == sdk::PlatformKind::Editor ? AdEvent::Success : AdEvent::NotAvailable;
        std::vector<AdEvent> heard;
        const auto record = [&](AdEvent event) { heard.push_back(event); };
        EditorAdsHelper::ShowRewarded(record, "p", "i", 0.0f);
        EditorAdsHelper::ShowInterstitial(record, "p", "i", 0.0f);
        LegacyAdsHelper::ShowRewarded(record, "p", "i", 0.0f);
        LegacyAdsHelper::ShowInterstitial(record, "p", "i", 0.0f);
        EXPECT_EQ(heard, std::vector<AdEvent>(4, expected));
    }
    // The platform setting is static; putting it back keeps the last loop value, Android, from
    // reaching other tests.
    sdk::SdkSettings::Reset();
}

}  // namespace
