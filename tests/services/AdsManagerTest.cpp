#include "ServicesTest.h"

#include "core/GameStateManager.h"
#include "platform/engine/GameObject.h"
#include "services/AdsManager.h"
#include "ui/UIToast.h"

namespace {
using AdsManagerTest = ServicesTest;

TEST_F(AdsManagerTest, InitWithoutFacadeLogsNull) {
    AdsManager::Init();
    EXPECT_EQ(logLines, (std::vector<std::string>{"[AdsManager] NULL"}));
}

TEST_F(AdsManagerTest, BusyOnlyBetweenShowAndTheNextStatus) {
    engine::GameObject::Create("Ads")->AddComponent<AdsManager>();
    const AdEvent steps[] = {AdEvent::Load, AdEvent::Show, AdEvent::Click, AdEvent::Show, AdEvent::Success};
    const bool busy[] = {false, true, false, true, false};
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        AdsManager::SetStatus(AdType::VideoReward, steps[i], "Home");
        EXPECT_EQ(GameStateManager::isBusy, busy[i]) << ToString(steps[i]);
    }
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
    AdsManager::SetStatus(AdType::Interstitial, AdEvent::Fail, "Result", "");
    EXPECT_EQ(heard, (std::vector<std::string>{"Interstitial Fail Result Default"}));
}

TEST_F(AdsManagerTest, StatusWithoutFacadeChangesNothing) {
    AdsManager::SetStatus(AdType::VideoReward, AdEvent::Show, "Home");
    EXPECT_FALSE(GameStateManager::isBusy);
}

TEST_F(AdsManagerTest, NoticeOnlyForResultsThePlayerMustSee) {
    engine::GameObject::Create("Toast")->AddComponent<UIToast>();
    AdsManager::ShowNotice(AdEvent::Close);
    EXPECT_EQ(UIToast::Status, UIAnimStatus::IsHide);
    AdsManager::ShowNotice(AdEvent::NotAvailable);
    EXPECT_EQ(UIToast::CurrentText(), "Video not ready, please try again...!");
    EXPECT_EQ(UIToast::toastType, ToastType::Error);
}

TEST_F(AdsManagerTest, ReadyFlagAnnouncesItsWrites) {
    std::vector<bool> heard;
    auto listening = AdsManager::OnVideoRewaredIsReadyChanged.Add([&heard](bool ready) { heard.push_back(ready); });
    AdsManager::SetVideoRewaredIsReady(true);
    EXPECT_TRUE(AdsManager::VideoRewaredIsReady());
    EXPECT_EQ(heard, (std::vector<bool>{true}));
}
}  // namespace
