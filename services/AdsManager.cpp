#include "services/AdsManager.h"

#include "core/GameStateManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"
#include "ui/UIToast.h"

AdsManager::AdsDelegate AdsManager::OnStateChanged;
engine::Event<bool> AdsManager::OnVideoRewaredIsReadyChanged;
AdType AdsManager::currentType = AdType::Interstitial;
AdEvent AdsManager::currentEvent = AdEvent::Load;
std::string AdsManager::currentPlacement;
std::string AdsManager::currentItem;
int AdsManager::TotalSuccess = 0;
bool AdsManager::videoRewaredIsReady = false;

namespace {
const engine::StaticReset::Entry resetStatics{&AdsManager::ResetStatics};
}  // namespace

void AdsManager::ResetStatics() {
    OnStateChanged.Clear();
    OnVideoRewaredIsReadyChanged.Clear();
    currentType = AdType::Interstitial;
    currentEvent = AdEvent::Load;
    currentPlacement.clear();
    currentItem.clear();
    TotalSuccess = 0;
    videoRewaredIsReady = false;
}

void AdsManager::OnCreated() { SetInstance(this); }

void AdsManager::Init() {
    if (instance() == nullptr) {
        engine::Log::Error("AdsManager", "NULL");
        return;
    }
    engine::Log::Info("AdsManager", "No ad network on this platform: no ads will be shown");
}

void AdsManager::SetVideoRewaredIsReady(bool ready) {
    videoRewaredIsReady = ready;
    if (!OnVideoRewaredIsReadyChanged.empty()) OnVideoRewaredIsReadyChanged.Invoke(ready);
}

void AdsManager::SetStatus(AdType type, AdEvent event, const std::string& placementName, const std::string& itemId) {
    if (instance() == nullptr) return;
    currentType = type;
    currentEvent = event;
    currentPlacement = placementName;
    currentItem = itemId.empty() ? "Default" : itemId;
    if (event == AdEvent::Success) ++TotalSuccess;
    // An ad on screen owns the game until its next status of any kind.
    GameStateManager::isBusy = event == AdEvent::Show;
    if (!OnStateChanged.empty()) OnStateChanged.Invoke(currentType, currentEvent, currentPlacement, currentItem);
    engine::Log::InfoF("AdsManager", "{} {} {} {}", ToString(type), ToString(event), placementName, currentItem);
}

void AdsManager::ShowNotice(AdEvent result) {
    switch (result) {
        case AdEvent::Success: UIToast::ShowUnlock("Thanks for watching video...!"); break;
        case AdEvent::NotInternet: UIToast::ShowError("Please check your internet connection...!"); break;
        case AdEvent::NotAvailable: UIToast::ShowError("Video not ready, please try again...!"); break;
        case AdEvent::Fail: UIToast::ShowError("Something wrong, please try again...!"); break;
        default: break;
    }
}
