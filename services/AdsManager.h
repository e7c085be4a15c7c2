#pragma once
#include "core/ItemData.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Handle.h"
#include "platform/engine/StaticInstance.h"
#include "platform/engine/WallClock.h"
#include "services/AdEvent.h"
#include "services/AdType.h"
#include "services/AdsLocation.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace engine {
class Button;
class Toggle;
}  // namespace engine

// The one entry point for ads. Requests go to the network adapter chosen by
// adNetWork; every ad step passes through SetStatus, which keeps the game's
// busy flag up while an ad is on screen and tells analytics. The game shows
// no interstitials: IsTimeToShowAds is always false.
class AdsManager : public engine::Component, public engine::StaticInstance<AdsManager> {
public:
    enum class AdNetwork : std::int32_t { LEGACY = 0, MEDIATION = 1, ALTERNATE = 2 };

    using AdCallback = std::function<void(AdEvent)>;
    // (type, event, placement, item id)
    using AdsDelegate = engine::Event<AdType, AdEvent, std::string, std::string>;

    AdNetwork adNetWork = AdNetwork::MEDIATION;
    // Developer test buttons, bound when the component starts; may be absent.
    engine::Handle<engine::Button> interstitialButton;
    engine::Handle<engine::Button> videoRewarded;
    // While on, every request that reaches the network answers Success; may be absent.
    engine::Handle<engine::Toggle> turnOffAds;

    static AdsDelegate OnStateChanged;
    static engine::Event<bool> OnVideoRewaredIsReadyChanged;

    // The last status recorded.
    static AdType currentType;
    static AdEvent currentEvent;
    static std::string currentPlacement;
    static std::string currentItem;
    // Reporting counters: nothing in the game decides on them.
    static float TotalTimePlay;
    static int TotalSuccess;
    static std::optional<engine::WallClock::TimePoint> LastTimeShowAd;

    // The network in use; MEDIATION without the facade.
    static AdNetwork CurrentNetwork();
    static void Init();
    // The callback (may be empty) hears the outcome once, on the main thread.
    static void ShowVideoReward(const AdCallback& callback, const std::string& placementName,
                                const Velora::Data::ItemData* itemData = nullptr);
    static void ShowInterstitial(const AdCallback& callback, const std::string& placementName,
                                 const Velora::Data::ItemData* itemData = nullptr);
    static bool IsConnected();
    static bool IsTimeToShowAds() { return false; }
    static bool IsDebugMode();
    // Always ready in the editor mode or with ads turned off.
    static bool VideoRewaredIsReady();
    static void SetVideoRewaredIsReady(bool ready);

    // Records and broadcasts one status step; nothing without the facade. A
    // missing item is recorded as "Default".
    static void SetStatus(AdType type, AdEvent event, const std::string& placementName,
                          const Velora::Data::ItemData* item = nullptr);
    // The toast the player sees for a result.
    static void ShowNotice(AdEvent result);
    static void ShowNoticeOnLoading();

    static void TestInterstitial();
    static void TestVideoReward();

    static void ResetStatics();

protected:
    void OnCreated() override;
    void OnFirstFrame() override;
    void OnAppPause(bool paused) override;

private:
    // Every reward free: the editor mode, or the ads-off switch.
    static bool RewardsAreFree();
    static void ShowByNetwork(const AdCallback& callback, const std::string& placementName,
                              const Velora::Data::ItemData& itemData);

    static bool videoRewaredIsReady;
    // The kind of ad on screen, from its Show to its Close or Fail.
    static std::optional<AdType> onScreen;
};
