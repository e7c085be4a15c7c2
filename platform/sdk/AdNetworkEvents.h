#pragma once
// Everything the ad network reports. Listeners run on the thread that
// answers, which need not be the game's main thread.
#include "platform/sdk/AdNetworkSignal.h"
#include "platform/sdk/AdNetworkTypes.h"

#include <string>

namespace sdk {

struct AdNetworkEvents {
    AdNetworkSignal<bool> rewardedAvailabilityChanged;
    AdNetworkSignal<AdPlacementInfo> rewarded;
    AdNetworkSignal<AdNetworkError> rewardedShowFailed;
    AdNetworkSignal<AdPlacementInfo> rewardedClicked;
    AdNetworkSignal<> rewardedClosed;
    AdNetworkSignal<> interstitialReady;
    AdNetworkSignal<AdNetworkError> interstitialLoadFailed;
    AdNetworkSignal<> interstitialShowSucceeded;
    AdNetworkSignal<AdNetworkError> interstitialShowFailed;
    AdNetworkSignal<> interstitialClicked;
    AdNetworkSignal<> interstitialClosed;
    // The impression's full text form.
    AdNetworkSignal<std::string> impression;
    // (step, consent view type, error description or empty)
    AdNetworkSignal<ConsentStep, std::string, std::string> consentView;

    void Clear();
};

}  // namespace sdk
