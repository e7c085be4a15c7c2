#pragma once
#include "core/ItemSave.h"

#include <string>
#include <utility>

namespace Velora::Data {

// An entry of a catalogue.
struct ItemData : ItemSave {
    bool isSuggestion = false;
    // False hides the entry from the player's lists (developer mode still shows it).
    bool isPublish = true;

    ItemData() = default;
    ItemData(std::int32_t index, std::string id, std::string name, std::string description, bool isSelected,
             bool isUnlocked, bool isSuggestion, std::int32_t unlockPrice, UnlockType unlockType) {
        this->index = index;
        this->id = std::move(id);
        this->name = std::move(name);
        this->description = std::move(description);
        this->isSelected = isSelected;
        this->isUnlocked = isUnlocked;
        this->isSuggestion = isSuggestion;
        this->unlockPrice = unlockPrice;
        this->unlockType = unlockType;
    }
};

}  // namespace Velora::Data
