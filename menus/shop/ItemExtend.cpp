/*
 * Answers questions about an item's price from the player's saved totals: whether it is within
 * reach, what to write and which colour to use. The text methods take the amount from the record,
 * and for Ads subtract what is already paid through Owed. The colour methods for price and picture
 * rest on IsCanUnlock where the terms are Coin, Star or Play. Nothing here changes the item or the
 * player's data.
 */
#include "menus/shop/ItemExtend.h"

#include "core/DataManager.h"
#include "core/StageDatas.h"
#include "core/UserData.h"
#include "services/LocalizedManager.h"

#include <array>

namespace {

// What one of n still to pay reads as, by unlock terms.
struct Words {
    UnlockType type;
    // A language key of the number still owed.
    const char* key;
};

// Terms with a plain "amount left" text. Coin and Local have their own lines in GetPriceLong.
constexpr std::array<Words, 3> LongWords{{
    {UnlockType::Ads, "base_WatchVideosToUnlockBall"},
    {UnlockType::Star, "base_CollectStarsToUnlockBall"},
    {UnlockType::Play, "base_PlayRunsToUnlock"},
}};

// Only Ads counts down: a price of 5 with 2 paid leaves 3. For other terms the full price is
// returned, whatever the player has gathered.
int Owed(const Velora::Data::ItemData& item) {
    return item.unlockType == UnlockType::Ads ? item.unlockPrice - item.unlockPay : item.unlockPrice;
}

}  // namespace

int ItemExtend::totalCoin() { return DataManager::UserData().totalCoin(); }

int ItemExtend::totalDiamond() { return DataManager::UserData().totalDiamond(); }

int ItemExtend::userLevel() { return DataManager::UserData().level; }

int ItemExtend::totalStar() {
    const std::shared_ptr<StageDatas> stages = DataManager::StageDatas();
    // No song catalogue counts as no stars, so a Star item with a price above 0 stays out of
    // reach.
    return stages ? UserData::SumOfStars(*stages) : 0;
}

long long ItemExtend::totalPlay() { return DataManager::UserData().totalPlay(); }

// Looks at the wallet, not at unlockPay, and ignores isUnlocked, so callers test that themselves.
// Default gives false here although BallUI::MeetsTerms opens such a ball.
bool ItemExtend::IsCanUnlock(const ItemData& item) {
    switch (item.unlockType) {
    case UnlockType::Coin: return totalCoin() >= item.unlockPrice;
    case UnlockType::Star: return totalStar() >= item.unlockPrice;
    case UnlockType::Play: return totalPlay() >= item.unlockPrice;
    case UnlockType::Ads: return true;
    default: return false;
    }
}

// The copy is detached: changing it does not touch the source record. It carries the fields below
// and leaves id out.
std::shared_ptr<Velora::Data::ItemData> ItemExtend::Covert(const ItemData& item) {
    auto copy = std::make_shared<ItemData>();
    copy->index = item.index;
    copy->name = item.name;
    copy->isUnlocked = item.isUnlocked;
    copy->isSelected = item.isSelected;
    copy->unlockPrice = item.unlockPrice;
    copy->unlockPay = item.unlockPay;
    copy->unlockType = item.unlockType;
    return copy;
}

// The order matters: an open item reads as unlocked whatever its price, and -1 is caught before it
// could be printed as an amount. Terms with no text give an empty string.
std::string ItemExtend::GetPriceLong(const ItemData& item) {
    if (item.isUnlocked) return LocalizedManager::Key("base_Unlocked");
    if (item.unlockPrice == -1) return LocalizedManager::Key("base_ComingSoon");
    if (item.unlockType == UnlockType::Coin) return LocalizedManager::Format("base_AmountDiamonds", {std::to_string(item.unlockPrice)});
    if (item.unlockType == UnlockType::Local) return LocalizedManager::Key("base_AddLocal");
    for (const Words& words : LongWords)
        if (words.type == item.unlockType) return LocalizedManager::Format(words.key, {std::to_string(Owed(item))});
    return {};
}

std::string ItemExtend::GetPrireShort(const ItemData& item) {
    if (item.unlockType != UnlockType::Ads) return std::to_string(item.unlockPrice);
    const int owed = Owed(item);
    // Three videos left read as 3 and a play arrow; with nothing left the label is empty.
    return owed > 0 ? std::to_string(owed) + "\u25BA" : std::string();
}

// Does not look at isUnlocked; BallUI::FillData picks the colour of an open ball before calling
// this.
glm::vec4 ItemExtend::GetPriceColor(const ItemData& item, const ItemUnlockTypeColor& colors) {
    switch (item.unlockType) {
    case UnlockType::Coin: return IsCanUnlock(item) ? colors.coinColor : colors.notEnoughtColor;
    case UnlockType::Star:
    case UnlockType::Play: return IsCanUnlock(item) ? colors.starColor : colors.notEnoughtColor;
    case UnlockType::Ads: return colors.videoColor;
    default: return colors.lockColor;
    }
}

glm::vec4 ItemExtend::GetMainImageColor(const ItemData& item, const ItemUnlockTypeColor& colors) {
    return item.isUnlocked ? colors.unLockColor : colors.lockColor;
}

// Ads items are drawn as open even while locked, since watching is possible whatever the player
// owns.
glm::vec4 ItemExtend::GetColorByCanUnlock(const ItemData& item, const ItemUnlockTypeColor& colors) {
    switch (item.unlockType) {
    case UnlockType::Coin:
    case UnlockType::Star:
    case UnlockType::Play: return IsCanUnlock(item) || item.isUnlocked ? colors.unLockColor : colors.lockColor;
    case UnlockType::Ads: return colors.unLockColor;
    default: return colors.lockColor;
    }
}
