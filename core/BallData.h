#pragma once
#include "core/ItemData.h"

#include <string>
#include <string_view>

namespace Velora::Data {

// An entry of the BallDatas catalogue: its picture and the ball skin, both named
// packaged resources.
struct BallData : ItemData {
    static constexpr std::string_view typeName = "BallData";

    std::string main;
    std::string ball;

    using ItemData::ItemData;
};

}  // namespace Velora::Data
