#pragma once
#include "menus/RewardData.h"
#include "menus/RewardStatus.h"

#include <string>
#include <vector>

// One day of the daily reward. Its status lives in the player preferences
// under the day's name (which is unique among the days), so a day made
// claimable stays claimable across restarts.
struct RewardGroup {
    std::string name;
    std::string description;
    int index = 0;
    std::vector<RewardData> list;

    // Read on every call; an unknown stored number reads as NotTime.
    RewardStatus status() const;
    // Stored and saved at once.
    void SetStatus(RewardStatus value) const;
};
