#pragma once
#include "services/AdsBase.h"

#include <string>

// An adapter the facade does not use: in the editor mode every request
// answers Success, elsewhere NotAvailable.
class EditorAdsHelper : public AdsBase<EditorAdsHelper> {
public:
    static void Init(bool isDebug);
    // waitAvaibale is accepted and not read.
    static void ShowRewarded(const AdCallback& callback, const std::string& placementName, const std::string& itemId,
                             float waitAvaibale);
    static void ShowInterstitial(const AdCallback& callback, const std::string& placementName,
                                 const std::string& itemId, float waitAvaibale);

    void RewardInit() override {}
    void RewardLoad() override {}
    void RewardOnReady(bool /*avaiable*/) override {}
    void InterInit() override {}
    void InterLoad() override {}
    void InterOnReady() override {}
};
