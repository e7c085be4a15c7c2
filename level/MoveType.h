#pragma once

// How the ball takes a tile.
enum class MoveType : int { None = 0, Run = 1, Jump = 2, CrossJump = 3, Fly = 4, Idle = 5 };
