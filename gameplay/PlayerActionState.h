#pragma once

// What the player is doing when the ball meets a note; handed to the note.
enum class PlayerActionState : int { None = -1, HoldDrag = 0, Tap = 1 };
