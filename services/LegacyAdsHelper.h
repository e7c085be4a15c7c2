/*
 * Ad helper that answers requests without showing an ad.
 */
#pragma once
#include "services/ShowlessAdsHelper.h"

class LegacyAdsHelper : public ShowlessAdsHelper<LegacyAdsHelper> {
public:
    static constexpr const char* Name = "LegacyAds";
};
