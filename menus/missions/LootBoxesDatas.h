#pragma once
#include "core/ItemData.h"
#include "core/ItemDatas.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Loot boxes as catalogue data: what a box may hold and the database its
// contents are completed from. No flow opens a box yet.
enum class LootBoxesItemID : std::int32_t { None = 0, Song = 1, Diamond = 2 };
enum class LootBoxesType : std::int32_t { GetAll = 0, BaseOnRate = 1 };

// One entry of the item database.
struct LootBoxesItemData {
    std::string id;
    LootBoxesItemID type = LootBoxesItemID::None;
    engine::Handle<engine::GameObject> item;
    std::string description;
};

// One possible content of a box.
struct LootBoxesItem : LootBoxesItemData {
    float rate = 0.0f;
    int amount = 1;
};

// One box.
struct LootBoxes : Velora::Data::ItemData {
    static constexpr std::string_view typeName = "LootBoxes";

    LootBoxesType type = LootBoxesType::GetAll;
    engine::Handle<engine::GameObject> box;
    float animateDuration = 1.0f;
    std::vector<std::shared_ptr<LootBoxesItem>> rewardItems;

    // A new box of the same type and look holding the same item objects;
    // everything else at its defaults.
    std::shared_ptr<LootBoxes> Copy() const;
};

// The box catalogue and its item database.
class LootBoxesDatas : public ItemDatas<LootBoxes> {
public:
    std::vector<LootBoxesItemData> database;

    // Completes every box's items from the database; true when one was found.
    bool AutoFill();
    // Completes one item by its id; an unknown id loses its description and object.
    bool FillData(LootBoxesItem& item) const;
};
