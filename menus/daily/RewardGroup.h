#pragma once
#include "menus/daily/RewardData.h"
#include "menus/daily/RewardStatus.h"

#include <string>
#include <vector>

// One day of the daily reward. Its status follows from the stored claim: a
// day up to the last one claimed is claimed, the next is claimable once it
// is due, later ones are not yet due.
struct RewardGroup {
    std::string name;
    std::string description;
    int index = 0;
    std::vector<RewardData> list;

    // Read from the stored claim on every call.
    RewardStatus status() const;
};
