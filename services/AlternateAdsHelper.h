#pragma once
#include "services/AdsBase.h"

#include <string>

// A second network with no ads behind it: every request answers Fail.
class AlternateAdsHelper : public AdsBase<AlternateAdsHelper> {
public:
    static void Init(bool isDebug);
    // waitAvaibale is accepted and not read.
    static void ShowRewarded(const AdCallback& callback, const std::string& placementName, const ItemData& itemData,
                             float waitAvaibale);
    static void ShowInterstitial(const AdCallback& callback, const std::string& placementName,
                                 const ItemData& itemData, float waitAvaibale);

    void RewardInit() override {}
    void RewardLoad() override {}
    void RewardOnReady(bool /*avaiable*/) override {}
    void InterInit() override {}
    void InterLoad() override {}
    void InterOnReady() override {}
};
