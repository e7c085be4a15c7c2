#pragma once

#include <cstdint>

// How the ball takes a tile.
enum class MoveType : std::uint8_t { None = 0, Run = 1, Jump = 2, CrossJump = 3, Fly = 4, Idle = 5 };
