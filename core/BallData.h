#pragma once
#include "core/BallLook.h"
#include "core/ItemData.h"

#include <string>
#include <string_view>

namespace Velora::Data {

// An entry of the BallDatas catalogue: the names of its picture and skin, and
// the look both are made from.
struct BallData : ItemData {
    static constexpr std::string_view typeName = "BallData";

    std::string main;
    std::string ball;
    BallLook look;

    using ItemData::ItemData;
};

}  // namespace Velora::Data
