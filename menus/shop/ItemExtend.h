#pragma once
#include "core/ItemData.h"
#include "menus/shop/ItemUnlockTypeColor.h"

#include <glm/vec4.hpp>

#include <memory>
#include <string>

// An item's unlock state and price in words and colours, against the
// player's wallet, stars and runs.
class ItemExtend {
public:
    using ItemData = Velora::Data::ItemData;

    static int totalCoin();
    static int totalDiamond();
    static int userLevel();
    // The sum of the best stars over the song catalogue.
    static int totalStar();
    // Runs the player has started.
    static long long totalPlay();

    // Coin, Star and Play: the player has the price; Ads: always; else never.
    static bool IsCanUnlock(const ItemData& item);
    static std::shared_ptr<ItemData> Covert(const ItemData& item);
    static std::string GetPriceLong(const ItemData& item);
    static std::string GetPrireShort(const ItemData& item);
    static glm::vec4 GetPriceColor(const ItemData& item, const ItemUnlockTypeColor& colors);
    static glm::vec4 GetMainImageColor(const ItemData& item, const ItemUnlockTypeColor& colors);
    static glm::vec4 GetColorByCanUnlock(const ItemData& item, const ItemUnlockTypeColor& colors);
};
