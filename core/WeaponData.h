#pragma once
#include "core/ItemData.h"

#include <string>
#include <string_view>

namespace Velora::Data {

// An entry of the WeaponDatas catalogue: its picture and the weapon, both named
// packaged resources.
struct WeaponData : ItemData {
    static constexpr std::string_view typeName = "WeaponData";

    std::string main;
    std::string sceneObject;

    using ItemData::ItemData;
};

}  // namespace Velora::Data
