/*
 * Pins the easing curves to known values, with no tween or frame loop involved. Every check goes
 * through Evaluate: first a table of fixed points, then the symmetry between in and out curves,
 * then input outside 0 to 1.
 */
#include "platform/tween/Ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using engine::Ease;
using engine::Evaluate;

TEST(Ease, CurvesAtStartMiddleAndEnd) {
    struct Case {
        Ease ease;
        float middle;
    };
    const Case cases[] = {
        {Ease::Linear, 0.5f},        {Ease::InSine, 0.2928932f},   {Ease::OutSine, 0.7071068f},
        {Ease::InOutSine, 0.5f},     {Ease::InQuad, 0.25f},        {Ease::OutQuad, 0.75f},
        {Ease::InOutQuad, 0.5f},     {Ease::InCubic, 0.125f},      {Ease::OutCubic, 0.875f},
        {Ease::InOutCubic, 0.5f},    {Ease::InQuart, 0.0625f},     {Ease::OutQuart, 0.9375f},
        {Ease::InOutQuart, 0.5f},    {Ease::InExpo, 0.03125f},     {Ease::OutExpo, 0.96875f},
        {Ease::InOutExpo, 0.5f},     {Ease::InBack, -0.0876975f},  {Ease::OutBack, 1.0876975f},
        {Ease::InOutBack, 0.5f},     {Ease::OutBounce, 0.765625f}, {Ease::InBounce, 0.234375f},
        {Ease::InOutBounce, 0.5f},   {Ease::InElastic, -0.015625f}, {Ease::OutElastic, 1.015625f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ease));
        // The ends are compared exactly, since a tween has to land on its end value; only the
        // middle is allowed rounding error.
        EXPECT_EQ(Evaluate(c.ease, 0.0f), 0.0f);
        EXPECT_NEAR(Evaluate(c.ease, 0.5f), c.middle, 1e-5f);
        EXPECT_EQ(Evaluate(c.ease, 1.0f), 1.0f);
    }
}

// An in curve is its out curve turned half around: InQuad at 0.3 gives 0.09, and 1 - OutQuad(0.7)
// is 1 - 0.91.
TEST(Ease, AsymmetricCurvesAreMirrors) {
    const std::pair<Ease, Ease> pairs[] = {
        {Ease::InQuad, Ease::OutQuad}, {Ease::InCubic, Ease::OutCubic}, {Ease::InBack, Ease::OutBack},
        {Ease::InBounce, Ease::OutBounce}, {Ease::InElastic, Ease::OutElastic}, {Ease::InExpo, Ease::OutExpo},
    };
    for (const auto& [in, out] : pairs) {
        for (const float t : {0.1f, 0.3f, 0.7f, 0.9f}) {
            EXPECT_NEAR(Evaluate(in, t), 1.0f - Evaluate(out, 1.0f - t), 1e-5f) << static_cast<int>(in) << " " << t;
        }
    }
}

TEST(Ease, InputOutsideTheRangeIsClamped) {
    EXPECT_EQ(Evaluate(Ease::OutBack, -3.0f), 0.0f);
    EXPECT_EQ(Evaluate(Ease::InElastic, 7.0f), 1.0f);
    // NaN fails every ordered comparison, so a plain clamp could pass it on; it must count as the
    // start.
    EXPECT_EQ(Evaluate(Ease::InQuad, std::numeric_limits<float>::quiet_NaN()), 0.0f);
}
