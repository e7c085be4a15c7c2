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

std::array<std::string_view, 4> TileTypeParts(TileType type) {
    std::array<std::string_view, 4> parts{};
    std::string_view rest = TileTypeName(type);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::size_t at = rest.find('_');
        parts[i] = rest.substr(0, at);
        if (at == std::string_view::npos) break;
        rest.remove_prefix(at + 1);
    }
    return parts;
}

TileType FindTileType(std::string_view shape, std::string_view appear, std::string_view action,
                      std::string_view hide) {
    const std::array<std::string_view, 4> wanted{shape, appear, action, hide};
    for (std::size_t i = 1; i < names.size(); ++i) {
        std::string_view rest = names[i];
        bool same = true;
        for (std::size_t part = 0; same && part < wanted.size(); ++part) {
            const std::string_view code = wanted[part];
            const bool last = part + 1 == wanted.size();
            same = rest.substr(0, code.size()) == code &&
                   (last ? rest.size() == code.size() : rest.size() > code.size() && rest[code.size()] == '_');
            if (same && !last) rest.remove_prefix(code.size() + 1);
        }
        if (same) return static_cast<TileType>(i);
    }
    return TileType::None;
}

TileType ParseTileType(std::string_view name) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return static_cast<TileType>(i);
    }
    return TileType::None;
}
