#pragma once
// Easing curves: map a tween's linear progress t in [0, 1] to eased progress.
// Every curve answers exactly 0 at t = 0 and 1 at t = 1; Back and Elastic
// overshoot in between.
#include <functional>

namespace engine {

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InExpo, OutExpo, InOutExpo,
    InBack, OutBack, InOutBack,
    OutBounce, InBounce, InOutBounce,
    InElastic, OutElastic,
};

using EaseFunction = std::function<float(float)>;

// t is clamped to [0, 1]; NaN counts as 0.
float Evaluate(Ease ease, float t);

}  // namespace engine
