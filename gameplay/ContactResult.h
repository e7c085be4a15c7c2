#pragma once

// Outcome of one contact query under the ball.
enum class ContactResult : int { None = 0, InRange = 1, Hit = 2 };
