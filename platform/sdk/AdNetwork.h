#pragma once
// The local ad network that stands in for a phone's ad mediation service:
// the calls an adapter makes, the events it reports, and what a screen needs
// to draw the ad it shows.
#include "platform/engine/Event.h"
#include "platform/sdk/AdNetworkEvents.h"
#include "platform/sdk/AdNetworkTypes.h"
#include "platform/sdk/LocalAdSettings.h"

#include <optional>
#include <string>
#include <vector>

namespace sdk {

class AdNetwork {
public:
    // The network's id of this advertiser; empty until it has started. Made
    // once and kept in the data folder, so it stays the same across runs.
    static const std::string& AdvertiserId();

    // A fresh network that behaves as the settings say (the default: every
    // load filled, a 5 s ad that rewards and closes).
    static void Configure(const LocalAdSettings& settings);
    static const LocalAdSettings& Settings();
    static AdNetworkEvents& Events();

    static void Init(const std::string& appKey, const std::vector<std::string>& adUnits);
    static int starts();
    static void ValidateIntegration();
    static int integrationChecks();
    static void SetAdaptersDebug(bool on);

    static bool IsRewardedVideoAvailable();
    static void ShowRewardedVideo(const std::string& placement);
    static bool IsInterstitialReady();
    static void LoadInterstitial();
    static void ShowInterstitial(const std::string& placement);
    static void SetPause(bool paused);

    // Runs the network's clock; the game calls it once a frame in unscaled time.
    static void Update(float seconds);
    // Whether Update has nothing to do until Busy is raised: what calls it,
    // or draws what it shows, may rest meanwhile.
    static bool Idle();
    // Raised on the game's thread when a timer starts or an ad shows.
    static engine::Event<>& Busy();
    // The player's close button on the ad.
    static void Close();
    static std::optional<LocalAdView> Showing();
    // Waits until answers handed to a worker thread have been raised.
    static void Flush();

    static void Reset();
};

}  // namespace sdk
