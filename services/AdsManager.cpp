/*
 * Takes requests for ads, turns away the ones that cannot run and hands rewarded ones to the
 * adapter that CurrentNetwork picks. An answer travels two ways: the caller's callback hears the
 * result of its request, while SetStatus records a step in shared statics, sets
 * GameStateManager::isBusy and raises OnStateChanged for listeners. The request methods, Init and
 * SetStatus need the component's instance, so OnCreated has to run before them.
 */
#include "services/AdsManager.h"

#include "core/DataManager.h"
#include "core/GameStateManager.h"
#include "core/StageData.h"
#include "devtools/DebugMode.h"
#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"
#include "platform/net/Reachability.h"
#include "platform/sdk/AdNetwork.h"
#include "platform/sdk/SdkSettings.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Toggle.h"
#include "services/AlternateAdsHelper.h"
#include "services/LocalizedManager.h"
#include "services/MediationAdsHelper.h"
#include "ui/PopupMes.h"
#include "ui/UIToast.h"

#include <exception>

AdsManager::AdsDelegate AdsManager::OnStateChanged;
engine::Event<bool> AdsManager::OnVideoRewaredIsReadyChanged;
AdType AdsManager::currentType = AdType::Interstitial;
AdEvent AdsManager::currentEvent = AdEvent::Load;
std::string AdsManager::currentPlacement;
std::string AdsManager::currentItem;
float AdsManager::TotalTimePlay = 0.0f;
int AdsManager::TotalSuccess = 0;
std::optional<engine::WallClock::TimePoint> AdsManager::LastTimeShowAd;
bool AdsManager::videoRewaredIsReady = false;
std::optional<AdType> AdsManager::onScreen;

namespace {

constexpr const char* Tag = "AdsManager";
constexpr float AlternateRewardWait = 3.0f;

// Registers ResetStatics with the engine. These statics belong to the class and outlive a
// component, so a new one needs a line there that matches its initial value.
const engine::StaticReset::Entry resetStatics{&AdsManager::ResetStatics};

void Answer(const AdsManager::AdCallback& callback, AdEvent result) {
    if (callback) callback(result);
}

// Gives the adapter a real item when the caller passed null. SetStatus has its own fallback,
// "Default", which also covers an item with an empty id.
Velora::Data::ItemData ItemOrDefault(const Velora::Data::ItemData* itemData) {
    if (itemData != nullptr) return *itemData;
    Velora::Data::ItemData item;
    item.id = "default";
    return item;
}

Velora::Data::ItemData TestItem() {
    Velora::Data::ItemData item;
    item.id = "test";
    return item;
}

}  // namespace

void AdsManager::ResetStatics() {
    OnStateChanged.Clear();
    OnVideoRewaredIsReadyChanged.Clear();
    currentType = AdType::Interstitial;
    currentEvent = AdEvent::Load;
    currentPlacement.clear();
    currentItem.clear();
    TotalTimePlay = 0.0f;
    TotalSuccess = 0;
    LastTimeShowAd.reset();
    videoRewaredIsReady = false;
    onScreen.reset();
}

void AdsManager::OnCreated() { SetInstance(this); }

void AdsManager::OnFirstFrame() {
    if (engine::Button* button = interstitialButton.Get()) button->onClick.Add(*this, [] { TestInterstitial(); });
    if (engine::Button* button = videoRewarded.Get()) button->onClick.Add(*this, [] { TestVideoReward(); });
}

// The network counts nothing down while the app is away.
void AdsManager::OnAppPause(bool paused) { sdk::AdNetwork::SetPause(paused); }

AdsManager::AdNetwork AdsManager::CurrentNetwork() {
    const AdsManager* self = instance();
    return self != nullptr ? self->adNetWork : AdNetwork::MEDIATION;
}

void AdsManager::Init() {
    if (instance() == nullptr) {
        engine::Log::Error(Tag, "NULL");
        return;
    }
    switch (CurrentNetwork()) {
        case AdNetwork::MEDIATION: MediationAdsHelper::Init(IsDebugMode()); break;
        case AdNetwork::ALTERNATE: AlternateAdsHelper::Init(IsDebugMode()); break;
        default: engine::Log::Error(Tag, "Init: LEGACY is not implemented"); break;
    }
}

// Refuses in a fixed order: no instance, no connection, then free rewards, then the network. The
// connection test comes before the free one, so with turnOffAds on and the device offline the
// answer is still NotInternet.
void AdsManager::ShowVideoReward(const AdCallback& callback, const std::string& placementName,
                                 const Velora::Data::ItemData* itemData) {
    if (instance() == nullptr) {
        engine::Log::Error(Tag, "NULL");
        Answer(callback, AdEvent::NotAvailable);
        return;
    }
    if (!IsConnected()) {
        PopupMes::Show(LocalizedManager::Key("base_NoInternet"), LocalizedManager::Key("base_CheckInternet"),
                       LocalizedManager::Key("base_Okie"), nullptr, "",
                       nullptr, true);
        SetStatus(AdType::VideoReward, AdEvent::NotInternet, placementName, itemData);
        Answer(callback, AdEvent::NotInternet);
        return;
    }
    // A free reward answers Success without SetStatus, so TotalSuccess, LastTimeShowAd and the ad
    // analytics do not move.
    if (RewardsAreFree()) {
        Answer(callback, AdEvent::Success);
        return;
    }
    ShowNoticeOnLoading();
    ShowByNetwork(callback, placementName.empty() ? "Default" : placementName, ItemOrDefault(itemData));
}

void AdsManager::ShowByNetwork(const AdCallback& callback, const std::string& placementName,
                               const Velora::Data::ItemData& itemData) {
    // A called adapter owns the answer, hence the return: a break there would reach the last line
    // and answer the callback a second time. LEGACY, or a value outside the enum, does end at
    // NotAvailable.
    switch (CurrentNetwork()) {
        case AdNetwork::MEDIATION: MediationAdsHelper::ShowRewarded(callback, placementName, itemData); return;
        case AdNetwork::ALTERNATE:
            AlternateAdsHelper::ShowRewarded(callback, placementName, itemData, AlternateRewardWait);
            return;
        case AdNetwork::LEGACY: engine::Log::Error(Tag, "ShowVideoReward: LEGACY is not implemented"); break;
    }
    Answer(callback, AdEvent::NotAvailable);
}

void AdsManager::ShowInterstitial(const AdCallback& callback, const std::string& placementName,
                                  const Velora::Data::ItemData* itemData) {
    if (instance() == nullptr) {
        engine::Log::Error(Tag, "NULL");
        Answer(callback, AdEvent::NotAvailable);
        return;
    }
    // Unlike ShowVideoReward, being offline opens no popup here: it is recorded and answered, and
    // the player sees nothing.
    if (!IsConnected()) {
        SetStatus(AdType::Interstitial, AdEvent::NotInternet, placementName, itemData);
        Answer(callback, AdEvent::NotInternet);
        return;
    }
    // The game shows no interstitials.
    if (!IsTimeToShowAds()) Answer(callback, AdEvent::NotTimeToShow);
}

bool AdsManager::IsConnected() {
    const engine::NetworkReach reach = engine::Reachability::Current();
    return reach == engine::NetworkReach::ViaCarrier || reach == engine::NetworkReach::ViaLocalNetwork;
}

bool AdsManager::IsDebugMode() { return DebugMode::isDebugMode; }

bool AdsManager::RewardsAreFree() {
    const AdsManager* self = instance();
    const engine::Toggle* off = self != nullptr ? self->turnOffAds.Get() : nullptr;
    return sdk::SdkSettings::IsEditor() || (off != nullptr && off->isOn());
}

bool AdsManager::VideoRewaredIsReady() {
    // Free rewards set the flag directly, without raising OnVideoRewaredIsReadyChanged.
    if (RewardsAreFree()) videoRewaredIsReady = true;
    return videoRewaredIsReady;
}

void AdsManager::SetVideoRewaredIsReady(bool ready) {
    // Stored before the event, so a listener that asks VideoRewaredIsReady gets the new value.
    videoRewaredIsReady = ready;
    if (!OnVideoRewaredIsReadyChanged.empty()) OnVideoRewaredIsReadyChanged.Invoke(ready);
}

// The statics and isBusy are brought up to date before OnStateChanged runs, so a listener that
// reads them sees this step and not the one before.
void AdsManager::SetStatus(AdType type, AdEvent event, const std::string& placementName,
                           const Velora::Data::ItemData* item) {
    if (instance() == nullptr) return;
    currentType = type;
    currentEvent = event;
    currentPlacement = placementName;
    currentItem = item != nullptr && !item->id.empty() ? item->id : "Default";
    // Success is the step that counts as a watched ad; a Show that ends in Close alone leaves the
    // counters as they were.
    if (event == AdEvent::Success) {
        TotalTimePlay = 0.0f;
        ++TotalSuccess;
        LastTimeShowAd = engine::WallClock::Now();
    }
    // An ad owns the game from its show to its own close or failure; the
    // other steps on the way (clicks, the reward, background loads) keep it so.
    const bool wasOnScreen = onScreen.has_value();
    // Example: Show of a VideoReward sets onScreen, Success leaves it, Close clears it. A Fail of
    // an Interstitial in between does not match the type and releases nothing.
    if (event == AdEvent::Show) onScreen = type;
    else if ((event == AdEvent::Close || event == AdEvent::Fail) && onScreen == type) onScreen.reset();
    // Written on a Show or when the on-screen state flips. A background Load changes neither, so
    // it cannot clear a busy flag that was set for another reason.
    if (event == AdEvent::Show || wasOnScreen != onScreen.has_value()) GameStateManager::isBusy = onScreen.has_value();
    if (!OnStateChanged.empty()) OnStateChanged.Invoke(currentType, currentEvent, currentPlacement, currentItem);
    engine::Log::InfoF(Tag, "{} {} {} {}", ToString(type), ToString(event), placementName, currentItem);
}

// Results outside these four cases, such as Close or NotTimeToShow, show nothing. An exception
// from the text lookup or the toast is logged and ends here, so a missing notice does not
// interrupt the caller.
void AdsManager::ShowNotice(AdEvent result) {
    try {
        switch (result) {
            case AdEvent::Success: UIToast::ShowUnlock(LocalizedManager::Key("base_ThanksWatching")); break;
            case AdEvent::NotInternet: UIToast::ShowError(LocalizedManager::Key("base_CheckConnection")); break;
            case AdEvent::NotAvailable: UIToast::ShowError(LocalizedManager::Key("base_VideoNotReadyYet")); break;
            case AdEvent::Fail: UIToast::ShowError(LocalizedManager::Key("base_SomethingWrongAgain")); break;
            default: break;
        }
    } catch (const std::exception& e) {
        engine::Log::ErrorF(Tag, "ShowNotice: {}", e.what());
    }
}

void AdsManager::ShowNoticeOnLoading() {
    try {
        UIToast::ShowLoading(LocalizedManager::Key("base_TimeForAds"), 3.0f);
    } catch (const std::exception& e) {
        engine::Log::ErrorF(Tag, "ShowNoticeOnLoading: {}", e.what());
    }
}

// Besides asking for the ad, this changes the current stage: its star becomes 2 and its play count
// grows by one, which the stage events in AnalyticsManager then read.
void AdsManager::TestInterstitial() {
    if (const auto stage = DataManager::CurrentStage()) {
        stage->star = 2;
        ++stage->totalPlay;
    }
    const Velora::Data::ItemData item = TestItem();
    ShowInterstitial([](AdEvent result) { engine::Log::InfoF(Tag, "Test Interstitial: {}", ToString(result)); },
                     "TestInterstitialName", &item);
}

void AdsManager::TestVideoReward() {
    // A pointer to a local is enough: ItemOrDefault copies the item before the adapter is called.
    const Velora::Data::ItemData item = TestItem();
    ShowVideoReward([](AdEvent result) { engine::Log::InfoF(Tag, "Test VideoReward: {}", ToString(result)); },
                    "TestVideoRewardName", &item);
}
