#pragma once

enum class TileShape : int { Square = 0, Circle = 1 };
