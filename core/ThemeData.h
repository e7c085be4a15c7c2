#pragma once
#include "core/ItemData.h"

#include <string>
#include <string_view>

namespace Velora::Data {

// An entry of the ThemeDatas catalogue: its picture and the environment set, both named
// packaged resources.
struct ThemeData : ItemData {
    static constexpr std::string_view typeName = "ThemeData";

    std::string main;
    std::string Environment;

    using ItemData::ItemData;
};

}  // namespace Velora::Data
