/*
 * Turns a tween's linear progress into eased progress through a table with one plain function per
 * named curve. Evaluate is the way in: it checks the index, settles both ends itself and passes
 * only values strictly between 0 and 1 to the table, so the curves do no clamping. They keep no
 * state, and several are mirrored or halved forms of one another.
 */
#include "platform/tween/Ease.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

constexpr float pi = std::numbers::pi_v<float>;
constexpr float backOvershoot = 1.70158f;
constexpr float backInOutOvershoot = backOvershoot * 1.525f;
// Scales the sine's angle: with t * 10 in front of it, one full wave takes 0.3 of the tween.
constexpr float elasticPeriod = 2.0f * pi / 3.0f;

float Pow(float t, int n) {
    float r = 1.0f;
    for (int i = 0; i < n; ++i) {
        r *= t;
    }
    return r;
}

// Power curves share one shape per direction; only the exponent differs.
float InPower(float t, int n) { return Pow(t, n); }
float OutPower(float t, int n) { return 1.0f - Pow(1.0f - t, n); }
float InOutPower(float t, int n) {
    // The factor makes both halves meet at 0.5: for n = 3 the first gives 4 * 0.125, the second 1
    // - 1 / 2.
    return t < 0.5f ? Pow(2.0f, n - 1) * Pow(t, n) : 1.0f - Pow(-2.0f * t + 2.0f, n) / 2.0f;
}

float InSine(float t) { return 1.0f - std::cos(t * pi / 2.0f); }
float OutSine(float t) { return std::sin(t * pi / 2.0f); }
float InOutSine(float t) { return -(std::cos(pi * t) - 1.0f) / 2.0f; }
float InQuad(float t) { return InPower(t, 2); }
float OutQuad(float t) { return OutPower(t, 2); }
float InOutQuad(float t) { return InOutPower(t, 2); }
float InCubic(float t) { return InPower(t, 3); }
float OutCubic(float t) { return OutPower(t, 3); }
float InOutCubic(float t) { return InOutPower(t, 3); }
float InQuart(float t) { return InPower(t, 4); }
float OutQuart(float t) { return OutPower(t, 4); }
float InOutQuart(float t) { return InOutPower(t, 4); }

float InExpo(float t) { return std::pow(2.0f, 10.0f * t - 10.0f); }
float OutExpo(float t) { return 1.0f - std::pow(2.0f, -10.0f * t); }
float InOutExpo(float t) {
    return t < 0.5f ? std::pow(2.0f, 20.0f * t - 10.0f) / 2.0f : (2.0f - std::pow(2.0f, -20.0f * t + 10.0f)) / 2.0f;
}

float InBack(float t) { return (backOvershoot + 1.0f) * t * t * t - backOvershoot * t * t; }
float OutBack(float t) {
    // u runs from -1 to 0, which makes this InBack turned about the centre: 1 - InBack(1 - t).
    const float u = t - 1.0f;
    return 1.0f + (backOvershoot + 1.0f) * u * u * u + backOvershoot * u * u;
}
float InOutBack(float t) {
    const float c = backInOutOvershoot;
    if (t < 0.5f) {
        return (4.0f * t * t * ((c + 1.0f) * 2.0f * t - c)) / 2.0f;
    }
    const float u = 2.0f * t - 2.0f;
    return (u * u * ((c + 1.0f) * u + c) + 2.0f) / 2.0f;
}

float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) {
        return n * t * t;
    }
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}
float InBounce(float t) { return 1.0f - OutBounce(1.0f - t); }
float InOutBounce(float t) {
    return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) / 2.0f : (1.0f + OutBounce(2.0f * t - 1.0f)) / 2.0f;
}

float InElastic(float t) {
    return -std::pow(2.0f, 10.0f * t - 10.0f) * std::sin((t * 10.0f - 10.75f) * elasticPeriod);
}
float OutElastic(float t) {
    return std::pow(2.0f, -10.0f * t) * std::sin((t * 10.0f - 0.75f) * elasticPeriod) + 1.0f;
}

float Linear(float t) { return t; }

// Indexed by Ease; the order must follow the enum.
constexpr std::array<float (*)(float), 24> curves = {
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
// Catches a missing entry but not swapped ones. A curve added after OutElastic must be named here
// instead.
static_assert(curves.size() == static_cast<std::size_t>(Ease::OutElastic) + 1);

}  // namespace

float Evaluate(Ease ease, float t) {
    const auto index = static_cast<std::size_t>(ease);
    // A negative enum value wraps to a huge index, so one comparison covers both sides.
    if (index >= curves.size()) {
        return Evaluate(Ease::Linear, t);
    }
    // Pinned ends: several curves (exponential, elastic, back) only come close
    // to 0 and 1 in float, and a tween must land exactly on its end value.
    if (!(t > 0.0f)) {
        // NaN fails the comparison and so ends here too; testing t <= 0.0f would let it through to
        // a curve.
        return 0.0f;
    }
    if (t >= 1.0f) {
        return 1.0f;
    }
    return curves[index](t);
}

}  // namespace engine
