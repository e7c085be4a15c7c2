#pragma once
#include <cstdint>

// Named gameplay moments that scene objects react to. Values are bound in
// scene data, so keep them fixed.
enum class FeedbackState : std::int32_t {
    Start = 0,
    End = 1,
    ActionPerfect = 2,
    ActionNormal = 3,
    ActionMiss = 4,
    InRange = 5,
    Checkpoint_1 = 6,
    Checkpoint_2 = 7,
    Checkpoint_3 = 8,
    ActionHit = 9,
    EndOfCombo = 10,
};
