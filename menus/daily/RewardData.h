#pragma once
#include "menus/daily/RewardType.h"

#include <memory>
#include <string>

namespace engine {
struct Sprite;
}

// One reward of a day: coins for Coin, a number of items for Skin and Stage.
struct RewardData {
    // A label; the grant does not read it.
    std::string name;
    int value = 100;
    // Shown as the gift box for items.
    std::shared_ptr<engine::Sprite> thumb;
    RewardType type = RewardType::Coin;
};
