#pragma once

// Touch state of the input controller; only the first three are used.
enum class MouseState { Release = 0, Press = 1, PressDone = 2, Hold = 3, Move = 4 };
