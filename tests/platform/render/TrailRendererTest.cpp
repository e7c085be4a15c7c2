#include "RenderTestKit.h"

#include "platform/render/TrailRenderer.h"

#include <vector>

using engine::TrailPoint;
using engine::TrailRenderer;
using rendertest::Spawn;

namespace {

using TrailRendererTest = rendertest::RenderTest;

TrailRenderer* MakeTrail(const char* name) {
    auto* trail = Spawn(name)->AddComponent<TrailRenderer>();
    trail->time = 0.3f;
    trail->minVertexDistance = 0.15f;
    // Small enough that the store fills while the object runs fast.
    trail->maxPoints = 9;
    return trail;
}

// Ages are counted apart from the points and handed to them when read; a
// trail read rarely must hold the same points as one read every step.
TEST_F(TrailRendererTest, ATrailReadRarelyHoldsWhatOneReadEveryStepHolds) {
    TrailRenderer* watched = MakeTrail("Watched");
    TrailRenderer* unseen = MakeTrail("Unseen");
    const std::vector<int> reads = {0, 1, 7, 40, 41, 90, 150, 199};
    std::size_t nextRead = 0;
    float z = 0.0f;
    for (int step = 0; step < 200; ++step) {
        // Uneven frames; running, slowing to a stop, running fast, a pause.
        const float dt = step % 3 == 0 ? 1.0f / 30.0f : 1.0f / 90.0f;
        z += step < 60 ? 0.2f : step < 100 ? 0.01f : step < 140 ? 0.5f : 0.0f;
        if (step == 170) watched->emitting = unseen->emitting = false;
        for (TrailRenderer* trail : {watched, unseen}) {
            trail->transform().SetPosition({0.0f, 0.0f, z});
            trail->Step(dt);
        }
        (void)watched->points();
        if (nextRead < reads.size() && reads[nextRead] == step) {
            const auto a = watched->points();
            const auto b = unseen->points();
            ASSERT_EQ(a.size(), b.size()) << step;
            for (std::size_t i = 0; i < a.size(); ++i) {
                EXPECT_EQ(a[i].position, b[i].position) << step << " " << i;
                EXPECT_EQ(a[i].age, b[i].age) << step << " " << i;
                if (i > 0) {
                    EXPECT_GT(a[i].age, a[i - 1].age) << "newest first, each from a step of its own";
                }
                EXPECT_LE(a[i].age, watched->time) << step << " " << i;
            }
            ++nextRead;
        }
    }
    EXPECT_EQ(nextRead, reads.size());
    EXPECT_TRUE(unseen->points().empty()) << "a trail that stops emitting fades out";
}

TEST_F(TrailRendererTest, PointsComeAtTheSpacingAndTheStoreCapsThem) {
    struct Case {
        float stepLength;
        std::size_t expected;
        float newestZ;
    };
    // Five steps of 1/60 s: a short move adds nothing, a long one adds a
    // point every step, up to the store's size.
    for (const Case& c : {Case{0.06f, 2, 0.18f}, Case{0.2f, 4, 0.8f}}) {
        TrailRenderer* trail = MakeTrail("Trail");
        trail->maxPoints = 4;
        // Enabled again to take the new size.
        trail->SetEnabled(false);
        trail->SetEnabled(true);
        for (int step = 0; step < 5; ++step) {
            trail->transform().SetPosition({0.0f, 0.0f, c.stepLength * static_cast<float>(step)});
            trail->Step(1.0f / 60.0f);
        }
        const auto points = trail->points();
        ASSERT_EQ(points.size(), c.expected) << c.stepLength;
        EXPECT_NEAR(points[0].position.z, c.newestZ, 1e-5f) << c.stepLength;
        EXPECT_EQ(points[0].age, c.newestZ == 0.8f ? 0.0f : 1.0f / 60.0f) << c.stepLength;
    }
}

}  // namespace
