#pragma once
#include "core/ItemData.h"
#include "menus/daily/RewardType.h"

#include <memory>
#include <string_view>

namespace engine {
struct Sprite;
}

// One mission record; `count` of the item is the amount achieved so far.
struct MissionData : Velora::Data::ItemData {
    static constexpr std::string_view typeName = "MissionData";

    RewardType rewardType = RewardType::Coin;
    int rewardValue = 100;
    std::shared_ptr<engine::Sprite> rewardIconLarge;
    std::shared_ptr<engine::Sprite> rewardIcon;
    int currentStep = 1;
    int stepValue = 5;
    int totalStep = 5;
    bool canSkip = false;
    std::shared_ptr<engine::Sprite> icon;

    // Whole steps done times the current step, kept within 0 and 1.
    float Progress() const;
};
