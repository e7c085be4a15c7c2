#pragma once
#include <cstdint>

// How a readout moves when its value changes: a pulse, or a move in depth.
enum class UIAnimType : std::int32_t { Scale = 0, Zoom = 1 };
