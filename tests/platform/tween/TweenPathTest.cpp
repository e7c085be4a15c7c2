#include "platform/tween/TweenManager.h"
#include "platform/tween/TweenPath.h"

#include "platform/engine/Object.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <memory>
#include <vector>

using engine::Ease;
using engine::LoopType;
using engine::PathCurve;
using engine::PathType;
using engine::TweenHandle;
using engine::TweenManager;

namespace {

class PathTarget : public engine::Object {};

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class TweenPathTest : public ::testing::Test {
protected:
    void SetUp() override { TweenManager::Reset(); }
    void TearDown() override { TweenManager::Reset(); }

    // One second along the path from `position`, linear in time.
    TweenHandle Move(std::vector<glm::vec3> waypoints, PathType type) {
        return TweenManager::Path([this] { return position; }, [this](glm::vec3 p) { position = p; },
                                  std::move(waypoints), 1.0f, type)
            .SetEase(Ease::Linear);
    }
    static void Step(float seconds) { TweenManager::Update(seconds, seconds); }

    glm::vec3 position{0.0f};
};

// Segments of length 1 and 3: the corner comes after a quarter of the time.
const std::vector<glm::vec3> corner{{1, 0, 0}, {1, 3, 0}};

TEST_F(TweenPathTest, LinearPathIsTimedByLength) {
    Move(corner, PathType::Linear);
    const struct {
        float step;
        glm::vec3 expected;
    } frames[] = {
        {0.125f, {0.5f, 0, 0}}, {0.125f, {1, 0, 0}}, {0.25f, {1, 1, 0}}, {0.5f, {1, 3, 0}}, {0.5f, {1, 3, 0}},
    };
    for (const auto& f : frames) {
        Step(f.step);
        ExpectNear(position, f.expected, 1e-6f);
    }
    EXPECT_EQ(TweenManager::TotalPlaying(), 0);
}

TEST_F(TweenPathTest, PathStartsWhereTheGetterStandsAfterTheDelay) {
    Move(corner, PathType::Linear).SetDelay(0.5f);
    Step(0.25f);
    position = {-1, 0, 0};  // moved while the tween waits: first segment now 2 long, total 5
    Step(0.25f);
    ExpectNear(position, {-1, 0, 0});
    Step(0.2f);
    ExpectNear(position, {0, 0, 0});
    Step(0.8f);
    ExpectNear(position, {1, 3, 0});
}

TEST_F(TweenPathTest, CatmullRomPassesThroughEveryWaypoint) {
    const std::vector<glm::vec3> waypoints{{2, 1, 0}, {4, -1, 1}, {6, 0, 0}, {6, 0, 0}, {7, 2, -3}};
    const PathCurve curve(position, waypoints, PathType::CatmullRom);
    ExpectNear(curve.Evaluate(curve.ProgressAt(0)), position);
    float previous = 0.0f;
    for (std::size_t i = 0; i < waypoints.size(); ++i) {
        SCOPED_TRACE(i);
        const float at = curve.ProgressAt(i + 1);
        EXPECT_GE(at, previous);
        ExpectNear(curve.Evaluate(at), waypoints[i]);
        previous = at;
    }
    EXPECT_EQ(curve.ProgressAt(waypoints.size()), 1.0f);

    // The tween lands on the same points at the same times.
    Move(waypoints, PathType::CatmullRom);
    float elapsed = 0.0f;
    for (std::size_t i = 1; i <= waypoints.size(); ++i) {
        Step(curve.ProgressAt(i) - elapsed);
        elapsed = curve.ProgressAt(i);
        ExpectNear(position, waypoints[i - 1], 1e-3f);
    }
}

TEST_F(TweenPathTest, CatmullRomBendsSmoothlyWhereLinearTurnsSharply) {
    const PathCurve linear({0, 0, 0}, {{1, 0, 0}, {1, 1, 0}}, PathType::Linear);
    const PathCurve curved({0, 0, 0}, {{1, 0, 0}, {1, 1, 0}}, PathType::CatmullRom);
    // Just before the corner the straight path is still on the x axis; the
    // curve swings out below it, then overshoots the corner's x on the way up.
    EXPECT_NEAR(linear.Evaluate(linear.ProgressAt(1) * 0.8f).y, 0.0f, 1e-6f);
    const float corner = curved.ProgressAt(1);
    EXPECT_LT(curved.Evaluate(corner * 0.8f).y, -0.01f);
    EXPECT_GT(curved.Evaluate(corner + (1.0f - corner) * 0.3f).x, 1.01f);
    // Its arc is longer than the chords it passes.
    EXPECT_GT(curved.length(), linear.length());
}

// The curve's formula worked out one coordinate at a time, plainly: its
// table of lengths and its points must come out bit for bit the same,
// however the curve itself lays the sums out.
glm::vec3 PlainCatmullRom(const std::vector<glm::vec3>& p, std::size_t segment, float u) {
    const glm::vec3& p1 = p[segment];
    const glm::vec3& p2 = p[segment + 1];
    const glm::vec3 p0 = segment > 0 ? p[segment - 1] : 2.0f * p1 - p2;
    const glm::vec3 p3 = segment + 2 < p.size() ? p[segment + 2] : 2.0f * p2 - p1;
    const glm::vec3 a = 2.0f * p1;
    const glm::vec3 b = p2 - p0;
    const glm::vec3 c = 2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3;
    const glm::vec3 d = 3.0f * p1 - p0 - 3.0f * p2 + p3;
    const float u2 = u * u;
    const float u3 = u2 * u;
    glm::vec3 out;
    for (int k = 0; k < 3; ++k) out[k] = 0.5f * (a[k] + b[k] * u + c[k] * u2 + d[k] * u3);
    return out;
}

float PlainLength(const glm::vec3& d) {
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

glm::vec3 PlainCurveAt(const std::vector<glm::vec3>& points, float progress) {
    struct Sample {
        float distance;
        std::size_t segment;
        float u;
    };
    std::vector<Sample> samples{{0.0f, 0, 0.0f}};
    float distance = 0.0f;
    for (std::size_t s = 0; s + 1 < points.size(); ++s) {
        glm::vec3 previous = points[s];
        for (int j = 1; j <= 16; ++j) {
            const float u = static_cast<float>(j) / 16.0f;
            const glm::vec3 here = j < 16 ? PlainCatmullRom(points, s, u) : points[s + 1];
            distance += PlainLength(here - previous);
            samples.push_back({distance, s, j < 16 ? u : 1.0f});
            previous = here;
        }
    }
    const float at = progress * distance;
    if (!(at > 0.0f)) return points.front();
    std::size_t i = 1;
    while (i < samples.size() && samples[i].distance < at) ++i;
    if (i == samples.size()) return points.back();
    const Sample& a = samples[i - 1];
    const Sample& b = samples[i];
    const float ua = a.segment == b.segment ? a.u : 0.0f;
    const float span = b.distance - a.distance;
    const float t = span > 0.0f ? (at - a.distance) / span : 1.0f;
    const float u = ua + (b.u - ua) * t;
    if (u <= 0.0f) return points[b.segment];
    if (u >= 1.0f) return points[b.segment + 1];
    return PlainCatmullRom(points, b.segment, u);
}

TEST_F(TweenPathTest, ACurvedPathIsBitForBitItsPlainFormula) {
    const std::vector<std::vector<glm::vec3>> shapes{
        {{0.5f, 0.0f, -1.0f}, {2, 1, 0}, {4, -1, 1}, {6, 0, 0}, {7, 2, -3}},
        {{103.25f, 0.1f, 57.3f}, {103.9f, 1.7f, 58.05f}, {104.1f, 0.0f, 59.9f}},
        {{0, 0, 0}, {1e-3f, 2e-3f, 0}},
    };
    for (const std::vector<glm::vec3>& points : shapes) {
        SCOPED_TRACE(points.size());
        const PathCurve curve(points.front(), {points.begin() + 1, points.end()}, PathType::CatmullRom);
        for (int k = 0; k <= 200; ++k) {
            const float progress = static_cast<float>(k) / 200.0f;
            const glm::vec3 expected = PlainCurveAt(points, progress);
            EXPECT_EQ(curve.Evaluate(progress), expected) << progress;
            glm::vec3 written{-1.0f};
            curve.Evaluate(progress, written);
            EXPECT_EQ(written, expected) << progress;
        }
    }
}

// A curve asked about progress in any order answers each exactly as a curve
// asked about that progress alone does.
TEST_F(TweenPathTest, ACurveAnswersTheSameWhateverItWasAskedBefore) {
    const glm::vec3 start{0.5f, 0.0f, -1.0f};
    const std::vector<glm::vec3> waypoints{{2, 1, 0}, {2, 1, 0}, {4, -1, 1}, {6, 0, 0}, {7, 2, -3}};
    for (const PathType type : {PathType::Linear, PathType::CatmullRom}) {
        SCOPED_TRACE(type == PathType::Linear ? "linear" : "curved");
        const PathCurve asked(start, waypoints, type);
        for (const float progress : {0.3f, 0.31f, 0.9f, 0.05f, 1.0f, 0.0f, 0.5f, 0.5f, 0.49f, 1e-7f, 0.999999f, 0.2f}) {
            EXPECT_EQ(asked.Evaluate(progress), PathCurve(start, waypoints, type).Evaluate(progress)) << progress;
            EXPECT_EQ(asked.EvaluateRepeating(progress + 2.0f),
                      PathCurve(start, waypoints, type).EvaluateRepeating(progress + 2.0f))
                << progress;
        }
    }
}

// Path tweens that start after others ended get the room of their curves:
// each still moves exactly as a curve of its own shape made afresh says,
// whatever shapes, kinds and lengths came before it.
TEST_F(TweenPathTest, APathStartedAfterOthersEndedMovesAsItsOwnCurve) {
    const std::vector<std::vector<glm::vec3>> shapes{
        {{2, 1, 0}, {2, 1, 0}, {4, -1, 1}, {6, 0, 0}, {7, 2, -3}},
        {{1, 0, 0}},
        {},
        {{0, 2, 0}, {3, 2, 1}},
        corner,
        {{-1, 0, 4}, {-2, 1, 5}, {-3, 0, 9}},
    };
    const glm::vec3 start{0.25f, -0.5f, 1.0f};
    for (const PathType type : {PathType::CatmullRom, PathType::Linear}) {
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << (type == PathType::Linear ? "linear " : "curved ") << i);
            position = start;
            Move(shapes[i], type);
            const PathCurve fresh(start, shapes[i], type);
            // The tween's own sum of frame times, as its linear progress.
            double elapsed = 0.0;
            for (int frame = 0; frame < 12; ++frame) {
                Step(0.1f);
                elapsed += static_cast<double>(0.1f);
                const float progress = elapsed < 1.0 ? static_cast<float>(elapsed) : 1.0f;
                EXPECT_EQ(position, fresh.Evaluate(progress)) << frame;
            }
        }
    }
}

TEST_F(TweenPathTest, LoopTypes) {
    struct Case {
        LoopType type;
        std::vector<float> expectedX;  // after each 0.5 s step
    };
    // Two loops of one second along 0 -> 2 -> 4 on x.
    const Case cases[] = {
        {LoopType::Restart, {2, 0, 2, 4, 4}},
        {LoopType::Yoyo, {2, 4, 2, 0, 0}},
        {LoopType::Incremental, {2, 4, 6, 8, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        TweenManager::Reset();
        position = {0, 0, 0};
        int steps = 0;
        int completed = 0;
        Move({{2, 0, 0}, {4, 0, 0}}, PathType::CatmullRom)
            .SetLoops(2, c.type)
            .OnStepComplete([&] { ++steps; })
            .OnComplete([&] { ++completed; });
        for (const float x : c.expectedX) {
            Step(0.5f);
            ExpectNear(position, {x, 0, 0});
        }
        EXPECT_EQ(steps, 2);
        EXPECT_EQ(completed, 1);
    }
}

TEST_F(TweenPathTest, EaseActsOnTheWholePath) {
    Move({{2, 0, 0}, {4, 0, 0}}, PathType::Linear).SetEase(Ease::InQuad);
    Step(0.5f);
    ExpectNear(position, {1, 0, 0});  // a quarter of the way at half time
}

TEST_F(TweenPathTest, OvershootingEaseContinuesAlongTheEndDirection) {
    Move({{0, 0, 2}, {0, 0, 4}}, PathType::CatmullRom).SetEase([](float t) { return t * 1.5f; });
    Step(0.8f);
    ExpectNear(position, {0, 0, 4.8f});
}

TEST_F(TweenPathTest, FromRunsBackFromTheLastWaypoint) {
    Move(corner, PathType::Linear).From();
    Step(0.5f);
    ExpectNear(position, {1, 1, 0});
    Step(0.5f);
    ExpectNear(position, {0, 0, 0});
}

TEST_F(TweenPathTest, UnscaledIdsTargetsAndCompletion) {
    auto target = std::make_unique<PathTarget>();
    int completed = 0;
    const TweenHandle h = Move(corner, PathType::Linear)
                              .SetUnscaled()
                              .SetId("ball")
                              .SetTarget(target.get())
                              .OnComplete([&] { ++completed; });
    TweenManager::Update(0.0f, 0.125f);  // time scale 0 does not stop it
    ExpectNear(position, {0.5f, 0, 0});
    EXPECT_TRUE(TweenManager::IsTweening("ball"));
    EXPECT_TRUE(TweenManager::IsTweening(target.get()));
    EXPECT_EQ(TweenManager::Complete("ball"), 1);
    ExpectNear(position, {1, 3, 0});
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(h.IsActive());

    // A dead target drops the tween without moving anything further.
    Move(corner, PathType::Linear).SetTarget(target.get());
    target.reset();
    position = {9, 9, 9};
    Step(0.5f);
    ExpectNear(position, {9, 9, 9});
    EXPECT_EQ(TweenManager::TotalPlaying(), 0);
}

TEST_F(TweenPathTest, DegeneratePathsStayPut) {
    const struct {
        std::vector<glm::vec3> waypoints;
        glm::vec3 expected;
    } cases[] = {
        {{}, {0, 0, 0}},
        {{{0, 0, 0}, {0, 0, 0}}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        for (const PathType type : {PathType::Linear, PathType::CatmullRom}) {
            const PathCurve curve({0, 0, 0}, c.waypoints, type);
            EXPECT_EQ(curve.length(), 0.0f);
            for (const float p : {-0.5f, 0.0f, 0.5f, 1.0f, 1.5f}) {
                ExpectNear(curve.Evaluate(p), c.expected);
                ExpectNear(curve.EvaluateRepeating(p), c.expected);
            }
        }
    }
    // A path of no length completes on its next update, not never.
    int completed = 0;
    TweenManager::Path([this] { return position; }, [this](glm::vec3 p) { position = p; },
                        std::vector<glm::vec3>{}, 0.0f)
        .OnComplete([&] { ++completed; });
    Step(0.0f);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenPathTest, KeptPathSettingDrivesATween) {
    const engine::TweenPath setting{{5, 5, 5}, {{2, 0, 0}, {4, 0, 0}}, PathType::Linear};
    TweenManager::Path([this] { return position; }, [this](glm::vec3 p) { position = p; }, setting, 2.0f)
        .SetEase(Ease::Linear);
    Step(1.0f);
    // The tween starts at the getter's value; the setting's origin is only for re-mapping.
    ExpectNear(position, {2, 0, 0});
}

}  // namespace
