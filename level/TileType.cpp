/*
 * Translates between tile types, their full names and their four words. A value indexes the name
 * table directly, while the word lists give each word a number from which TileTypeOf computes the
 * value, so table, lists and enum must keep the same order.
 */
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
    // A negative value would turn into a huge index, so the one bound check covers both ends.
    const auto i = static_cast<std::size_t>(type);
    return i < names.size() ? names[i] : std::string_view("None");
}

std::array<std::string_view, 4> TileTypeParts(TileType type) {
    std::array<std::string_view, 4> parts{};
    std::string_view rest = TileTypeName(type);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::size_t at = rest.find('_');
        // Without a further separator, substr takes all that is left. None therefore fills the
        // first part and leaves three empty.
        parts[i] = rest.substr(0, at);
        if (at == std::string_view::npos) break;
        rest.remove_prefix(at + 1);
    }
    return parts;
}

namespace {
// Position of code in list, or -1.
template <std::size_t N>
int CodeIndex(const std::array<std::string_view, N>& list, std::string_view code) {
    for (std::size_t i = 0; i < N; ++i) {
        if (list[i] == code) return static_cast<int>(i);
    }
    return -1;
}

// A word's place in its list is its code, used by TileTypeOf as shape factor, column or row.
// Reordering a list changes the types that come out.
constexpr std::array<std::string_view, 2> shapes{"Tile", "Circle"};
constexpr std::array<std::string_view, 4> appears{"Si", "MiT", "MiL", "MiR"};
constexpr std::array<std::string_view, 4> hides{"So", "MoT", "MoL", "MoR"};
constexpr std::array<std::string_view, 4> actions{"N", "DS", "DD", "M1"};
}  // namespace

int TileShapeCode(std::string_view shape) { return CodeIndex(shapes, shape); }

int TileActionCode(std::string_view action) { return CodeIndex(actions, action); }

TileType FindTileType(std::string_view shape, std::string_view appear, std::string_view action,
                      std::string_view hide) {
    // Called for tiles read from files: four short compares, no scan of the names.
    const int s = TileShapeCode(shape);
    const int a = CodeIndex(appears, appear);
    const int k = TileActionCode(action);
    // The hide word must stand at the same place as the appear word, so MiL with MoR gives None.
    // Circle, MiL, DD, MoL become 1, 2, 2 and give 16 + 8 = 24.
    if (s < 0 || a < 0 || k < 0 || CodeIndex(hides, hide) != a) return TileType::None;
    return TileTypeOf(s, a, k);
}

// Needs the exact full name; an unknown name and None itself give the same answer.
TileType ParseTileType(std::string_view name) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return static_cast<TileType>(i);
    }
    return TileType::None;
}
