/*
 * Copies loot boxes and completes their items from the database by id.
 */
#include "menus/missions/LootBoxesDatas.h"

#include <algorithm>

std::shared_ptr<LootBoxes> LootBoxes::Copy() const {
    auto copy = std::make_shared<LootBoxes>();
    copy->type = type;
    copy->box = box;
    // Copies the pointers, not the items: a later FillData on one of them shows in both boxes.
    copy->rewardItems = rewardItems;
    return copy;
}

bool LootBoxesDatas::AutoFill() {
    if (database.empty()) return false;
    bool filled = false;
    for (const Entry& lootBox : list) {
        // Empty list slots and null items are skipped.
        if (!lootBox) continue;
        for (const std::shared_ptr<LootBoxesItem>& item : lootBox->rewardItems)
            if (item && FillData(*item)) filled = true;
    }
    return filled;
}

bool LootBoxesDatas::FillData(LootBoxesItem& item) const {
    const auto found = std::find_if(database.begin(), database.end(),
                                    [&item](const LootBoxesItemData& entry) { return entry.id == item.id; });
    // An entry with an empty id never counts as a match, so an item without an id is not
    // completed.
    if (found != database.end() && !found->id.empty()) {
        item.type = found->type;
        item.description = found->description;
        item.item = found->item;
        return true;
    }
    // The type, rate and amount stay as they were.
    item.description.clear();
    item.item.Reset();
    return false;
}
