#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// A tile's shape and its appear, action and hide codes, named
// shape_appear_action_hide. Above 0 means a tile stands in the lane.
enum class TileType : std::uint8_t {
    None = 0,
    Tile_Si_N_So = 1, Tile_MiT_N_MoT = 2, Tile_MiL_N_MoL = 3, Tile_MiR_N_MoR = 4,
    Tile_Si_DS_So = 5, Tile_Si_DD_So = 6, Tile_MiL_DS_MoL = 7, Tile_MiL_DD_MoL = 8,
    Tile_MiR_DS_MoR = 9, Tile_MiR_DD_MoR = 10, Tile_MiT_DS_MoT = 11, Tile_MiT_DD_MoT = 12,
    Tile_Si_M1_So = 13, Tile_MiT_M1_MoT = 14, Tile_MiL_M1_MoL = 15, Tile_MiR_M1_MoR = 16,
    Circle_Si_N_So = 17, Circle_MiT_N_MoT = 18, Circle_MiL_N_MoL = 19, Circle_MiR_N_MoR = 20,
    Circle_Si_DS_So = 21, Circle_Si_DD_So = 22, Circle_MiL_DS_MoL = 23, Circle_MiL_DD_MoL = 24,
    Circle_MiR_DS_MoR = 25, Circle_MiR_DD_MoR = 26, Circle_MiT_DS_MoT = 27, Circle_MiT_DD_MoT = 28,
    Circle_Si_M1_So = 29, Circle_MiT_M1_MoT = 30, Circle_MiL_M1_MoL = 31, Circle_MiR_M1_MoR = 32,
};

std::string_view TileTypeName(TileType type);
// None for a name that is no value (no log; the joiner logs).
TileType ParseTileType(std::string_view name);
// The four codes of a name, viewing the name table (None for None).
std::array<std::string_view, 4> TileTypeParts(TileType type);
// The value named shape_appear_action_hide, or None; builds no string.
TileType FindTileType(std::string_view shape, std::string_view appear, std::string_view action,
                      std::string_view hide);
inline bool HasTile(TileType type) { return static_cast<int>(type) > 0; }

// The codes as numbers, for builders that know them without words: shape
// Tile 0, Circle 1; appear Si 0, MiT 1, MiL 2, MiR 3 (the hide code mirrors
// it); action N 0, DS 1, DD 2, M1 3. -1 for a word that is none of them.
int TileShapeCode(std::string_view shape);
int TileActionCode(std::string_view action);
// The value of three valid codes: within one shape by action and appear code,
// circles after the sixteen tiles.
inline TileType TileTypeOf(int shape, int appear, int action) {
    constexpr int valueOf[4][4]{
        {1, 2, 3, 4},
        {5, 11, 7, 9},
        {6, 12, 8, 10},
        {13, 14, 15, 16},
    };
    return static_cast<TileType>(shape * 16 + valueOf[action][appear]);
}
// The action code of a value; -1 for None. Inline: every laid tile asks it.
inline int TileActionCode(TileType type) {
    const int v = static_cast<int>(type);
    if (v < 1 || v > 32) return -1;
    const int w = (v - 1) % 16 + 1;
    if (w <= 4) return 0;
    if (w >= 13) return 3;
    return w % 2 == 1 ? 1 : 2;
}
