#pragma once

// Declared for the road's objects; no record field holds it.
enum class TileElement : int { None = 0, Diamond = 1 };
