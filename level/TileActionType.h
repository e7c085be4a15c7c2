#pragma once

// Trap: touching the tile ends the run. MoveForward: the tile slides along the road.
enum class TileActionType : int { None = 0, Trap = 1, MoveForward = 2 };
