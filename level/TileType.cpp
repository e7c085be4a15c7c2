#include "level/TileType.h"

#include <array>

namespace {
constexpr std::array<std::string_view, 33> names{
    "None",
    "Tile_Si_N_So", "Tile_MiT_N_MoT", "Tile_MiL_N_MoL", "Tile_MiR_N_MoR",
    "Tile_Si_DS_So", "Tile_Si_DD_So", "Tile_MiL_DS_MoL", "Tile_MiL_DD_MoL",
    "Tile_MiR_DS_MoR", "Tile_MiR_DD_MoR", "Tile_MiT_DS_MoT", "Tile_MiT_DD_MoT",
    "Tile_Si_M1_So", "Tile_MiT_M1_MoT", "Tile_MiL_M1_MoL", "Tile_MiR_M1_MoR",
    "Circle_Si_N_So", "Circle_MiT_N_MoT", "Circle_MiL_N_MoL", "Circle_MiR_N_MoR",
    "Circle_Si_DS_So", "Circle_Si_DD_So", "Circle_MiL_DS_MoL", "Circle_MiL_DD_MoL",
    "Circle_MiR_DS_MoR", "Circle_MiR_DD_MoR", "Circle_MiT_DS_MoT", "Circle_MiT_DD_MoT",
    "Circle_Si_M1_So", "Circle_MiT_M1_MoT", "Circle_MiL_M1_MoL", "Circle_MiR_M1_MoR",
};
}  // namespace

std::string_view TileTypeName(TileType type) {
    const auto i = static_cast<std::size_t>(type);
    return i < names.size() ? names[i] : std::string_view("None");
}

TileType ParseTileType(std::string_view name) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return static_cast<TileType>(i);
    }
    return TileType::None;
}
