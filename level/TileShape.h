/*
 * Tells square tiles from circles; TileData::SetTileType derives it from the type.
 */
#pragma once

#include <cstdint>

enum class TileShape : std::uint8_t { Square = 0, Circle = 1 };
