#pragma once
#include "core/ItemData.h"

#include <string>
#include <string_view>

namespace Velora::Data {

// An entry of the BallTrailDatas catalogue: its picture and the trail, both named
// packaged resources.
struct BallTrailData : ItemData {
    static constexpr std::string_view typeName = "BallTrailData";

    std::string main;
    std::string trail;

    using ItemData::ItemData;
};

}  // namespace Velora::Data
