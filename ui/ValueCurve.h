#pragma once
#include "platform/engine/AnimationCurve.h"

#include <algorithm>
#include <optional>

// A value between start and end shaped by a curve over 0..1.
struct ValueCurve {
    std::optional<engine::AnimationCurve> curve;
    float start = 0.0f;
    float end = 0.0f;

    // The raw curve value; 0 without a curve.
    float Evaluate(float time) const { return curve ? curve->Evaluate(time) : 0.0f; }
    // start without a curve; the time is clamped to 0..1.
    float GetValue(float time) const {
        if (!curve) return start;
        return start + curve->Evaluate(std::clamp(time, 0.0f, 1.0f)) * (end - start);
    }
};
