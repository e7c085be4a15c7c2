/*
 * Empties every signal in one call. A signal added to the struct needs its own line here, or its
 * listeners stay subscribed after a reset.
 */
#include "platform/sdk/AdNetworkEvents.h"

namespace sdk {

void AdNetworkEvents::Clear() {
    rewardedAvailabilityChanged.Clear();
    rewarded.Clear();
    rewardedShowFailed.Clear();
    rewardedClicked.Clear();
    rewardedClosed.Clear();
    interstitialReady.Clear();
    interstitialLoadFailed.Clear();
    interstitialShowSucceeded.Clear();
    interstitialShowFailed.Clear();
    interstitialClicked.Clear();
    interstitialClosed.Clear();
    impression.Clear();
    consentView.Clear();
}

}  // namespace sdk
