#pragma once
#include "services/AdsBase.h"

#include <string>
#include <vector>

// The adapter over the ad network that shows ads. It never asks the network
// to load a rewarded video: the network loads on its own and the adapter
// reads its availability. It also runs the local network's clock.
class MediationAdsHelper : public AdsBase<MediationAdsHelper> {
public:
    static constexpr float RewardInitDelay = 1.0f;
    static constexpr float InterInitDelay = 2.0f;

    // Also the restart after a start that failed (isDebug false then).
    static void Init(bool isDebug);
    static void ShowRewarded(const AdCallback& callback, const std::string& placementName, const ItemData& itemData);
    static void ShowInterstitial(const AdCallback& callback, const std::string& placementName, const ItemData& item);

    // Each network event is subscribed once, however often these run.
    void RewardInit() override;
    void RewardLoad() override;
    void RewardOnReady(bool avaiable) override;
    void InterInit() override;
    void InterLoad() override;
    void InterOnReady() override;

protected:
    void OnCreated() override;
    void OnFrame() override;

private:
    void SubscribeReward();
    void SubscribeInter();

    std::vector<engine::Subscription> rewardSubscriptions;
    std::vector<engine::Subscription> interSubscriptions;
    std::vector<engine::Subscription> otherSubscriptions;
    engine::Subscription impressionSubscription;
};
