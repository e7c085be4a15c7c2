#pragma once

#include <cstdint>

// Trap: touching the tile ends the run. MoveForward: the tile slides along the road.
enum class TileActionType : std::uint8_t { None = 0, Trap = 1, MoveForward = 2 };
