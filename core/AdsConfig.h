#pragma once
#include "core/RebornBy.h"
#include "core/RebornType.h"

#include <cstdint>

// Ad timing and continue settings; base of the game's configuration record.
struct AdsConfig {
    std::int32_t timePlayToShowAds = 30;
    std::int32_t timePlayRedueToShowAds = 15;
    std::int32_t completeGameToShowAds = 1;
    RebornType rebornType = RebornType::Continue;
    // Stored and saved; the continue screen takes its payment kind from its own setting.
    RebornBy rebornBy = RebornBy::Ads;
    std::int32_t rebornShowOnHyperMode = 0;
};
