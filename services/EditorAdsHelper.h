/*
 * Ad helper that answers requests without showing an ad.
 */
#pragma once
#include "services/ShowlessAdsHelper.h"

class EditorAdsHelper : public ShowlessAdsHelper<EditorAdsHelper> {
public:
    static constexpr const char* Name = "EditorAds";
};
