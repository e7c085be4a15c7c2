#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Handle.h"
#include "platform/engine/StaticInstance.h"
#include "services/AdEvent.h"
#include "services/AdType.h"
#include "services/AdsLocation.h"

#include <cstdint>
#include <string>

// The one entry point for ads. No ad network is available on this machine:
// Init only reports that, and no ad is ever ready. Every ad status passes
// through SetStatus, which keeps the game's busy flag up while an ad shows.
class AdsManager : public engine::Component, public engine::StaticInstance<AdsManager> {
public:
    enum class AdNetwork : std::int32_t { LEGACY = 0, MEDIATION = 1, ALTERNATE = 2 };

    // (type, event, placement, item id)
    using AdsDelegate = engine::Event<AdType, AdEvent, std::string, std::string>;

    AdNetwork adNetWork = AdNetwork::MEDIATION;

    static AdsDelegate OnStateChanged;
    static engine::Event<bool> OnVideoRewaredIsReadyChanged;

    // The last status recorded.
    static AdType currentType;
    static AdEvent currentEvent;
    static std::string currentPlacement;
    static std::string currentItem;
    static int TotalSuccess;

    // "[AdsManager] NULL" without the facade.
    static void Init();
    static bool VideoRewaredIsReady() { return videoRewaredIsReady; }
    static void SetVideoRewaredIsReady(bool ready);
    // Records and broadcasts one status step; nothing without the facade.
    static void SetStatus(AdType type, AdEvent event, const std::string& placementName,
                          const std::string& itemId = "Default");
    // The toast the player sees for a result.
    static void ShowNotice(AdEvent result);

    static void ResetStatics();

protected:
    void OnCreated() override;

private:
    static bool videoRewaredIsReady;
};
