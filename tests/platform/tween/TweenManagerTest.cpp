#include "platform/tween/TweenManager.h"

#include "platform/engine/Application.h"
#include "platform/engine/Backend.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "tests/support/SixtiethFrames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using engine::Ease;
using engine::LoopType;
using engine::TweenHandle;
using engine::TweenManager;

namespace {

// Any scene object will do as a target; this one dies when the test says so.
class Target : public engine::Object {};

class TweenTest : public ::testing::Test {
protected:
    void SetUp() override { TweenManager::Reset(); }
    void TearDown() override {
        TweenManager::Reset();
        engine::Log::Reset();
    }

    // A linear 0 -> 10 tween over one second on `value`, counting setter calls.
    TweenHandle Linear(float end = 10.0f, float duration = 1.0f) {
        return TweenManager::To([this] { return value; },
                                [this](float v) {
                                    value = v;
                                    ++sets;
                                },
                                end, duration)
            .SetEase(Ease::Linear);
    }
    static void Step(float seconds) { TweenManager::Update(seconds, seconds); }

    float value = 0.0f;
    int sets = 0;
};

TEST_F(TweenTest, RunsToTheEndValueThenIsRemoved) {
    int completed = 0;
    const TweenHandle h = Linear().OnComplete([&] { ++completed; });
    EXPECT_EQ(sets, 0);  // nothing happens before the first update
    Step(0.25f);
    EXPECT_FLOAT_EQ(value, 2.5f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(value, 7.5f);
    EXPECT_FLOAT_EQ(h.Elapsed(), 0.75f);
    EXPECT_TRUE(h.IsActive());
    Step(0.5f);  // overshooting the duration lands exactly on the end
    EXPECT_EQ(value, 10.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(h.IsActive());
    EXPECT_EQ(TweenManager::TotalPlaying(), 0);
    Step(0.5f);
    EXPECT_EQ(sets, 3);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, DefaultEaseIsUsedForNewTweens) {
    TweenManager::To([this] { return value; }, [this](float v) { value = v; }, 1.0f, 1.0f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(value, engine::Evaluate(TweenManager::defaultEase(), 0.5f));
    TweenManager::Reset();
    TweenManager::SetDefaultEase(Ease::InCubic);
    value = 0.0f;
    TweenManager::To([this] { return value; }, [this](float v) { value = v; }, 1.0f, 1.0f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(value, 0.125f);
}

// A tween from 0 to 1 writes its eased fraction itself: bit for bit what
// the curve answers, on every frame, for the curves worked out in place as
// for those looked up.
TEST_F(TweenTest, AnEasedTweenWritesExactlyWhatItsCurveAnswers) {
    for (const Ease ease : {Ease::OutQuad, Ease::Linear, Ease::InOutBack, Ease::OutBounce}) {
        SCOPED_TRACE(static_cast<int>(ease));
        TweenManager::Reset();
        value = 0.0f;
        TweenManager::To([this] { return value; }, [this](float v) { value = v; }, 1.0f, 0.7f).SetEase(ease);
        double elapsed = 0.0;
        for (int frame = 0; frame < 60; ++frame) {
            const float delta = frame % 3 == 0 ? 0.013f : 0.0071f;
            Step(delta);
            elapsed += static_cast<double>(delta);
            const double ratio = elapsed / static_cast<double>(0.7f);
            EXPECT_EQ(value, engine::Evaluate(ease, static_cast<float>(std::min(ratio, 1.0)))) << frame;
        }
    }
}


// Within the first loop the default curve lands on its ends as its pinned
// form does: a frame of no time writes the start, and a time short of the
// duration by less than a float can tell writes the end.
TEST_F(TweenTest, TheDefaultCurveLandsOnItsEndsWithinTheFirstLoop) {
    value = 0.25f;
    TweenManager::To([this] { return value; }, [this](float v) { value = v; }, 1.0f, 1.0f);
    Step(0.0f);
    Step(0.0f);
    EXPECT_EQ(value, 0.25f);
    Step(0.75f);
    Step(0.25f - 0x1p-26f);
    EXPECT_EQ(value, 1.0f);
    // Written on the way, not by completing.
    EXPECT_EQ(TweenManager::TotalPlaying(), 1);
}
// A curve given while the tween runs, its own or a named one, shapes the
// very next update.
TEST_F(TweenTest, AnEaseChangedWhileRunningShapesTheNextUpdate) {
    const auto cube = [](float t) { return t * t * t; };
    const TweenHandle h = TweenManager::To([this] { return value; }, [this](float v) { value = v; }, 1.0f, 1.0f);
    double elapsed = 0.0;
    for (int frame = 0; frame < 45; ++frame) {
        if (frame == 10 || frame == 30) h.SetEase(cube);
        if (frame == 20) h.SetEase(Ease::InOutBack);
        Step(0.02f);
        elapsed += static_cast<double>(0.02f);
        const auto ratio = static_cast<float>(elapsed);
        const float expected = frame < 10 ? engine::Evaluate(Ease::OutQuad, ratio)
                               : frame < 20 || frame >= 30 ? cube(ratio)
                                                           : engine::Evaluate(Ease::InOutBack, ratio);
        EXPECT_EQ(value, expected) << frame;
    }
}

TEST_F(TweenTest, ManyFrameDeltasAddUpToTheDuration) {
    int completed = 0;
    Linear().OnComplete([&] { ++completed; });
    for (int i = 0; i < 60; ++i) {
        Step(1.0f / 60.0f);
    }
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(value, 10.0f);
}

TEST_F(TweenTest, StartValueIsReadAfterTheDelay) {
    int started = 0;
    Linear().SetDelay(0.5f).OnStart([&] { ++started; });
    Step(0.25f);
    value = 4.0f;  // moved by someone else while the tween waits
    Step(0.25f);
    EXPECT_EQ(started, 1);
    EXPECT_FLOAT_EQ(value, 4.0f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(value, 7.0f);
    EXPECT_EQ(started, 1);
}

TEST_F(TweenTest, DelayIsIgnoredOnceStarted) {
    const TweenHandle h = Linear();
    Step(0.5f);
    h.SetDelay(10.0f);
    Step(0.25f);
    EXPECT_FLOAT_EQ(value, 7.5f);
}

TEST_F(TweenTest, LoopTypes) {
    struct Case {
        LoopType type;
        std::vector<float> expected;  // after each 0.5 s step
    };
    // Three loops of one second, 0 -> 10 linear.
    const Case cases[] = {
        {LoopType::Restart, {5.0f, 0.0f, 5.0f, 0.0f, 5.0f, 10.0f, 10.0f}},
        {LoopType::Yoyo, {5.0f, 10.0f, 5.0f, 0.0f, 5.0f, 10.0f, 10.0f}},
        {LoopType::Incremental, {5.0f, 10.0f, 15.0f, 20.0f, 25.0f, 30.0f, 30.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        TweenManager::Reset();
        value = 0.0f;
        int steps = 0;
        int completed = 0;
        Linear().SetLoops(3, c.type).OnStepComplete([&] { ++steps; }).OnComplete([&] { ++completed; });
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            Step(0.5f);
            EXPECT_FLOAT_EQ(value, c.expected[i]) << "step " << i;
        }
        EXPECT_EQ(steps, 3);
        EXPECT_EQ(completed, 1);
    }
}

// Frames inside a later loop take a shorter way than the ones that end a
// loop: bit for bit the value the loop's own reckoning gives, and a loop
// count lowered mid-loop still ends the tween on the next update.
TEST_F(TweenTest, LaterLoopsWriteExactlyWhatTheirReckoningGives) {
    for (const LoopType type : {LoopType::Restart, LoopType::Yoyo, LoopType::Incremental}) {
        for (const Ease ease : {Ease::OutQuad, Ease::InOutBack}) {
            SCOPED_TRACE(static_cast<int>(type) * 100 + static_cast<int>(ease));
            TweenManager::Reset();
            value = 2.0f;
            int completed = 0;
            const float duration = 0.3f;
            const TweenHandle h = TweenManager::To([this] { return value; }, [this](float v) { value = v; }, 7.0f,
                                                   duration)
                                      .SetEase(ease)
                                      .SetLoops(4, type)
                                      .OnComplete([&] { ++completed; });
            double elapsed = 0.0;
            for (int frame = 0; frame < 50; ++frame) {
                const float delta = frame % 3 == 0 ? 0.013f : 0.0171f;
                Step(delta);
                elapsed += static_cast<double>(delta);
                const double ratio = elapsed / static_cast<double>(duration);
                const double laps = std::floor(ratio);
                const auto fraction = static_cast<float>(
                    std::clamp((elapsed - laps * static_cast<double>(duration)) / static_cast<double>(duration), 0.0, 1.0));
                const bool backwards = type == LoopType::Yoyo && static_cast<long>(laps) % 2 == 1;
                const float eased = engine::Evaluate(ease, backwards ? 1.0f - fraction : fraction);
                const float whole = type == LoopType::Incremental ? static_cast<float>(laps) : 0.0f;
                EXPECT_EQ(value, 2.0f + 5.0f * (whole + eased)) << frame;
            }
            // Inside the third loop: only the first was to run, which ends now.
            ASSERT_TRUE(h.IsActive());
            h.SetLoops(1, type);
            Step(0.001f);
            EXPECT_EQ(value, 7.0f);
            EXPECT_EQ(completed, 1);
            EXPECT_FALSE(h.IsActive());
        }
    }
}

TEST_F(TweenTest, YoyoWithEvenLoopsEndsWhereItStarted) {
    Linear().SetLoops(2, LoopType::Yoyo);
    Step(5.0f);
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(TweenManager::TotalPlaying(), 0);
}

TEST_F(TweenTest, EndlessLoopsRunUntilCompleted) {
    int completed = 0;
    const TweenHandle h = Linear().SetLoops(-1, LoopType::Incremental).OnComplete([&] { ++completed; });
    for (int i = 0; i < 9; ++i) {
        Step(0.5f);
    }
    EXPECT_TRUE(h.IsActive());
    EXPECT_FLOAT_EQ(value, 45.0f);
    h.Complete();  // ends with the loop it is in
    EXPECT_FLOAT_EQ(value, 50.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenTest, UnscaledTweensRunAtTimeScaleZero) {
    float unscaledValue = 0.0f;
    Linear();
    TweenManager::To([&] { return unscaledValue; }, [&](float v) { unscaledValue = v; }, 10.0f, 1.0f)
        .SetEase(Ease::Linear)
        .SetUnscaled(true)
        .SetDelay(0.25f);
    // Time scale 0: game time stands still, real time runs.
    TweenManager::Update(0.0f, 0.5f);
    TweenManager::Update(0.0f, 0.5f);
    EXPECT_FLOAT_EQ(value, 0.0f);
    EXPECT_FLOAT_EQ(unscaledValue, 7.5f);
    TweenManager::Update(0.5f, 0.0f);
    EXPECT_FLOAT_EQ(value, 5.0f);
    EXPECT_FLOAT_EQ(unscaledValue, 7.5f);
}

TEST_F(TweenTest, DelayedCallScaledAndUnscaled) {
    int scaled = 0;
    int unscaled = 0;
    const TweenHandle s = TweenManager::DelayedCall(1.0f, [&] { ++scaled; });
    TweenManager::DelayedCall(1.0f, [&] { ++unscaled; }, true);
    TweenManager::Update(0.0f, 0.6f);
    EXPECT_EQ(unscaled, 0);
    TweenManager::Update(0.0f, 0.6f);
    EXPECT_EQ(unscaled, 1);
    EXPECT_EQ(scaled, 0);
    EXPECT_TRUE(s.IsActive());
    TweenManager::Update(1.0f, 1.0f);
    EXPECT_EQ(scaled, 1);
    EXPECT_EQ(unscaled, 1);
    EXPECT_EQ(TweenManager::TotalPlaying(), 0);
}

TEST_F(TweenTest, ZeroLengthTweenAndCallCompleteOnTheNextUpdate) {
    int completed = 0;
    int called = 0;
    Linear(10.0f, 0.0f).OnComplete([&] { ++completed; });
    TweenManager::DelayedCall(0.0f, [&] { ++called; });
    EXPECT_EQ(sets, 0);
    Step(0.0f);
    EXPECT_EQ(value, 10.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(TweenManager::TotalPlaying(), 0);
}

TEST_F(TweenTest, EndlessZeroLengthTweenStillEnds) {
    int completed = 0;
    Linear(10.0f, 0.0f).SetLoops(-1, LoopType::Incremental).OnComplete([&] { ++completed; });
    Step(0.1f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(value, 10.0f);
}

TEST_F(TweenTest, KillAndCompleteById) {
    int completed = 0;
    Linear().SetId(7).OnComplete([&] { ++completed; });
    float named = 0.0f;
    TweenManager::To([&] { return named; }, [&](float v) { named = v; }, 3.0f, 1.0f).SetId("hud");
    Step(0.5f);
    EXPECT_TRUE(TweenManager::IsTweening(7));
    EXPECT_TRUE(TweenManager::IsTweening("hud"));
    EXPECT_FALSE(TweenManager::IsTweening(8));
    EXPECT_FALSE(TweenManager::IsTweening("other"));

    EXPECT_EQ(TweenManager::Kill(7), 1);
    EXPECT_FALSE(TweenManager::IsTweening(7));
    EXPECT_FLOAT_EQ(value, 5.0f);  // a plain kill leaves the value where it is
    EXPECT_EQ(completed, 0);

    EXPECT_EQ(TweenManager::Complete("hud"), 1);
    EXPECT_EQ(named, 3.0f);
    EXPECT_EQ(TweenManager::Complete("hud"), 0);
    EXPECT_EQ(TweenManager::TotalPlaying(), 0);
}

TEST_F(TweenTest, KillWithCompleteRunsCompletion) {
    int completed = 0;
    Linear().SetId(1).SetDelay(5.0f).OnComplete([&] { ++completed; });
    EXPECT_EQ(TweenManager::Kill(1, true), 1);
    EXPECT_EQ(value, 10.0f);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, KillAndCompleteByTarget) {
    const auto a = std::make_unique<Target>();
    const auto b = std::make_unique<Target>();
    float other = 0.0f;
    Linear().SetTarget(a.get());
    TweenManager::To([&] { return other; }, [&](float v) { other = v; }, 2.0f, 1.0f).SetTarget(b.get());
    Step(0.5f);
    EXPECT_TRUE(TweenManager::IsTweening(a.get()));
    EXPECT_FALSE(TweenManager::IsTweening(nullptr));
    EXPECT_EQ(TweenManager::Kill(a.get()), 1);
    EXPECT_FALSE(TweenManager::IsTweening(a.get()));
    EXPECT_EQ(TweenManager::Complete(b.get()), 1);
    EXPECT_EQ(other, 2.0f);
}

// A kill by target finds a tween under the target it was last given, and
// the tweens of a target whose earlier ones ended and were swept away.
TEST_F(TweenTest, KillByTargetFollowsRetargetingAndEndedTweens) {
    const auto a = std::make_unique<Target>();
    const auto b = std::make_unique<Target>();
    const TweenHandle moved = Linear().SetTarget(a.get());
    moved.SetTarget(b.get());
    EXPECT_FALSE(TweenManager::IsTweening(a.get()));
    EXPECT_EQ(TweenManager::Kill(a.get()), 0);
    EXPECT_TRUE(moved.IsActive());
    EXPECT_EQ(TweenManager::Kill(b.get()), 1);
    Linear(10.0f, 0.5f).SetTarget(a.get());
    Step(1.0f);
    EXPECT_FALSE(TweenManager::IsTweening(a.get()));
    Linear().SetTarget(a.get());
    Linear().SetTarget(a.get());
    EXPECT_TRUE(TweenManager::IsTweening(a.get()));
    EXPECT_EQ(TweenManager::Kill(a.get()), 2);
    EXPECT_EQ(TweenManager::Kill(a.get()), 0);
}

// A kill stops looking once it passed as many tweens as its target counts:
// those retargeted away no longer count, ended ones not yet swept still do,
// and a tween far back or made after them is still found.
TEST_F(TweenTest, KillByTargetFindsItsTweensWhereverTheySit) {
    const auto a = std::make_unique<Target>();
    const auto b = std::make_unique<Target>();
    Linear().SetTarget(a.get());
    Linear().SetTarget(a.get()).SetTarget(b.get());
    for (int i = 0; i < 50; ++i) Linear().SetTarget(b.get());
    Linear().SetTarget(a.get());
    int killed[3] = {-1, -1, -1};
    TweenManager::To([] { return 0.0f; }, [](float) {}, 1.0f, 1.0f).OnUpdate([&] {
        if (killed[0] >= 0) return;
        // Inside an update nothing is swept: both stay counted under a.
        killed[0] = TweenManager::Kill(a.get());
        killed[1] = TweenManager::Kill(a.get());
        Linear().SetTarget(a.get());
        killed[2] = TweenManager::Kill(a.get());
    });
    Step(0.1f);
    EXPECT_EQ(killed[0], 2);
    EXPECT_EQ(killed[1], 0);
    EXPECT_EQ(killed[2], 1);
    EXPECT_FALSE(TweenManager::IsTweening(a.get()));
    EXPECT_EQ(TweenManager::Kill(b.get()), 51);
}

// Many targets, some with two tweens, ended in a scrambled order: each
// question by target answers for that target alone however the others went.
TEST_F(TweenTest, KillsByTargetKeepEveryOtherTargetsTweens) {
    std::vector<std::unique_ptr<Target>> targets;
    for (int i = 0; i < 300; ++i) {
        targets.push_back(std::make_unique<Target>());
        Linear().SetTarget(targets.back().get());
        if (i % 3 == 0) Linear().SetTarget(targets.back().get());
    }
    std::vector<bool> live(targets.size(), true);
    for (std::size_t round = 0; round < targets.size(); ++round) {
        const std::size_t i = (round * 7919) % targets.size();
        EXPECT_EQ(TweenManager::Kill(targets[i].get()), i % 3 == 0 ? 2 : 1) << "target " << i;
        live[i] = false;
        if (round % 37 != 0) continue;
        for (std::size_t j = 0; j < targets.size(); ++j)
            ASSERT_EQ(TweenManager::IsTweening(targets[j].get()), live[j]) << "target " << j << " after " << round;
    }
    EXPECT_EQ(TweenManager::TotalPlaying(), 0);
}

TEST_F(TweenTest, TweenOfDeadTargetIsDroppedWithoutSetterCall) {
    auto target = std::make_unique<Target>();
    int completed = 0;
    const TweenHandle h = Linear().SetTarget(target.get()).OnComplete([&] { ++completed; });
    Step(0.5f);
    EXPECT_EQ(sets, 1);
    target.reset();
    // A new object may take the dead one's slot; the tween must not mistake it for its target.
    const auto successor = std::make_unique<Target>();
    Step(0.25f);
    EXPECT_EQ(sets, 1);
    EXPECT_FALSE(h.IsActive());
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(TweenManager::IsTweening(successor.get()));
}

TEST_F(TweenTest, TargetDestroyedWhileStartingIsNotSet) {
    auto target = std::make_unique<Target>();
    Linear().SetTarget(target.get()).OnStart([&] { target.reset(); });
    Step(0.5f);
    EXPECT_EQ(sets, 0);
    EXPECT_EQ(TweenManager::TotalPlaying(), 0);
}

TEST_F(TweenTest, HandleOutlivesItsTween) {
    const TweenHandle h = Linear(10.0f, 0.5f);
    Step(1.0f);
    ASSERT_FALSE(h.IsActive());
    // The freed slot goes to a new tween; the old handle must not reach it.
    const TweenHandle fresh = Linear(20.0f, 1.0f);
    h.Kill();
    h.SetLoops(5).SetDelay(3.0f).Pause();
    EXPECT_TRUE(fresh.IsPlaying());
    EXPECT_FALSE(h.IsPlaying());
    EXPECT_EQ(h.Elapsed(), 0.0f);
    EXPECT_FALSE(h == fresh);
    EXPECT_FALSE(TweenHandle().IsActive());
    TweenHandle().Kill();
}

TEST_F(TweenTest, PauseAndPlay) {
    const TweenHandle h = Linear();
    Step(0.25f);
    h.Pause();
    EXPECT_FALSE(h.IsPlaying());
    EXPECT_TRUE(h.IsActive());
    EXPECT_EQ(TweenManager::TotalPlaying(), 0);
    Step(0.5f);
    EXPECT_FLOAT_EQ(value, 2.5f);
    h.Play();
    Step(0.25f);
    EXPECT_FLOAT_EQ(value, 5.0f);
    EXPECT_EQ(TweenManager::TotalPlaying(), 1);
}

TEST_F(TweenTest, FromRunsTowardsTheCurrentValue) {
    value = 3.0f;
    Linear().From();
    Step(0.0f);
    EXPECT_FLOAT_EQ(value, 10.0f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(value, 6.5f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(value, 3.0f);
}

// Where frames are shown a drawn-only tween runs as any other; where none is,
// it lands on the ends of its loops without the steps between, its time and
// callbacks kept. An update callback may read the value: it keeps the writes.
TEST_F(TweenTest, ADrawnOnlyTweenWritesOnlyItsEndsWhereNoFrameIsShown) {
    struct Case {
        bool shown;
        bool onUpdate;
        std::vector<float> values;  // after each quarter second
    };
    const std::vector<Case> cases = {
        {true, false, {2.5f, 5.0f, 7.5f, 10.0f, 7.5f, 5.0f, 2.5f, 0.0f}},
        {false, false, {0.0f, 0.0f, 0.0f, 10.0f, 10.0f, 10.0f, 10.0f, 0.0f}},
        {false, true, {2.5f, 5.0f, 7.5f, 10.0f, 7.5f, 5.0f, 2.5f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shown " << c.shown << ", update callback " << c.onUpdate);
        if (!c.shown) engine::Application::Instance().SetBackend(std::make_unique<SixtiethFrames>(false));
        value = 0.0f;
        int steps = 0, completed = 0, updates = 0;
        const TweenHandle h = Linear()
                                  .SetLoops(2, LoopType::Yoyo)
                                  .SetDrawnOnly()
                                  .OnStepComplete([&] { ++steps; })
                                  .OnComplete([&] { ++completed; });
        if (c.onUpdate) h.OnUpdate([&] { ++updates; });
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            Step(0.25f);
            EXPECT_EQ(value, c.values[i]) << "after step " << i + 1;
            EXPECT_EQ(steps, i < 3 ? 0 : i < 7 ? 1 : 2) << "after step " << i + 1;
            if (i == 5) {
                EXPECT_FLOAT_EQ(h.Elapsed(), 1.5f);
            }
        }
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(updates, c.onUpdate ? 8 : 0);
        EXPECT_FALSE(h.IsActive());
        engine::Application::Instance().Reset();
    }
}

TEST_F(TweenTest, CustomEase) {
    Linear().SetEase([](float t) { return t * t * t; });
    Step(0.5f);
    EXPECT_FLOAT_EQ(value, 1.25f);
}

TEST_F(TweenTest, VectorTweens) {
    glm::vec2 v2(0.0f);
    glm::vec3 v3(1.0f, 1.0f, 1.0f);
    glm::vec4 colour(1.0f, 0.0f, 0.0f, 1.0f);
    TweenManager::To([&] { return v2; }, [&](glm::vec2 v) { v2 = v; }, glm::vec2(2.0f, -4.0f), 1.0f)
        .SetEase(Ease::Linear);
    TweenManager::To([&] { return v3; }, [&](glm::vec3 v) { v3 = v; }, glm::vec3(3.0f, 1.0f, -1.0f), 1.0f)
        .SetEase(Ease::Linear);
    TweenManager::To([&] { return colour; }, [&](glm::vec4 v) { colour = v; }, glm::vec4(0.0f, 1.0f, 0.0f, 0.0f),
                     1.0f)
        .SetEase(Ease::Linear);
    Step(0.5f);
    EXPECT_EQ(v2, glm::vec2(1.0f, -2.0f));
    EXPECT_EQ(v3, glm::vec3(2.0f, 1.0f, 0.0f));
    EXPECT_EQ(colour, glm::vec4(0.5f, 0.5f, 0.0f, 0.5f));
}

TEST_F(TweenTest, KillingItselfInsideCallbacksIsSafe) {
    TweenHandle self;
    int completed = 0;
    self = Linear().OnComplete([&] {
        ++completed;
        self.Kill();
        self.Complete();
    });
    Step(1.0f);
    EXPECT_EQ(completed, 1);

    TweenHandle updating;
    int updates = 0;
    updating = Linear().OnUpdate([&] {
        ++updates;
        updating.Kill();
    });
    Step(0.1f);
    Step(0.1f);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(TweenManager::TotalPlaying(), 0);
}

TEST_F(TweenTest, CallbacksKillOtherTweensDuringUpdate) {
    int laterUpdates = 0;
    int earlierUpdates = 0;
    const TweenHandle earlier = TweenManager::DelayedCall(5.0f, [] {}).OnUpdate([&] { ++earlierUpdates; });
    TweenManager::DelayedCall(5.0f, [] {}).OnUpdate([&] {
        TweenManager::Kill(9);
        earlier.Kill();
    });
    TweenManager::DelayedCall(5.0f, [] {}).SetId(9).OnUpdate([&] { ++laterUpdates; });
    Step(0.1f);
    EXPECT_EQ(earlierUpdates, 1);
    EXPECT_EQ(laterUpdates, 0);  // killed before its turn
    EXPECT_FALSE(earlier.IsActive());
    EXPECT_EQ(TweenManager::TotalPlaying(), 1);
}

TEST_F(TweenTest, TweensCreatedDuringUpdateStartNextUpdate) {
    TweenHandle chained;
    Linear(10.0f, 0.5f).OnComplete([&] {
        chained = TweenManager::To([this] { return value; }, [this](float v) { value = v; }, 0.0f, 1.0f)
                      .SetEase(Ease::Linear);
    });
    Step(0.5f);
    EXPECT_EQ(value, 10.0f);
    EXPECT_TRUE(chained.IsActive());
    EXPECT_EQ(chained.Elapsed(), 0.0f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(value, 5.0f);
}

TEST_F(TweenTest, KillAllFromACallbackEndsEverything) {
    int completed = 0;
    Linear().OnComplete([&] { ++completed; });
    TweenManager::DelayedCall(0.1f, [] { TweenManager::KillAll(true); });
    TweenManager::DelayedCall(3.0f, [&] { ++completed; });
    Step(0.2f);
    EXPECT_EQ(completed, 2);
    EXPECT_EQ(value, 10.0f);
    EXPECT_EQ(TweenManager::TotalPlaying(), 0);
}

TEST_F(TweenTest, UpdateFromInsideACallbackIsIgnored) {
    Linear().OnUpdate([] { Step(0.25f); });
    Step(0.25f);
    EXPECT_FLOAT_EQ(value, 2.5f);
}

TEST_F(TweenTest, ThrowingCallbackEndsOnlyItsTween) {
    engine::Log::SetConsole(false);
    std::vector<std::string> errors;
    engine::Log::AddSink([&](engine::LogLevel, std::string_view line) { errors.emplace_back(line); });
    const TweenHandle bad = TweenManager::DelayedCall(0.0f, [] { throw std::runtime_error("boom"); });
    Linear();
    Step(0.5f);
    EXPECT_FALSE(bad.IsActive());
    EXPECT_FLOAT_EQ(value, 5.0f);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("[Tween]"), std::string::npos);
    EXPECT_NE(errors[0].find("boom"), std::string::npos);
}

TEST_F(TweenTest, ResetDropsEverythingWithoutCallbacks) {
    int completed = 0;
    const TweenHandle h = Linear().OnComplete([&] { ++completed; });
    TweenManager::Reset();
    EXPECT_FALSE(h.IsActive());
    Step(2.0f);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(sets, 0);
}

// A wait with nothing to set skips its frames until a loop could end; its
// loop ends and its end must still land on the frames a watched one sees.
TEST_F(TweenTest, UnwatchedWaitsEndLoopsOnTheFramesWatchedOnesDo) {
    struct Case {
        float duration;
        float delay;
        int loops;
        float delta;
    };
    const Case cases[] = {
        {0.5f, 0.0f, 1, 0.25f},          // ends right on a frame
        {0.1f, 0.0f, 3, 0.05f},          // every loop ends right on a frame
        {1.0f / 3.0f, 0.2f, 4, 1.0f / 60.0f},
        {0.7f, 0.05f, -1, 0.1f},         // endless
        {0.016f, 0.0f, 5, 0.016f},       // a loop every frame
        {0.3f, 0.0f, 2, 0.5f},           // both loops within one frame
    };
    for (const Case& c : cases) {
        TweenManager::Reset();
        int frame = 0;
        std::vector<int> seen[2];
        for (int watched = 0; watched < 2; ++watched) {
            std::vector<int>& log = seen[watched];
            TweenHandle h = TweenManager::DelayedCall(c.duration, [&log, &frame] { log.push_back(-frame); })
                                .SetDelay(c.delay)
                                .SetLoops(c.loops)
                                .OnStepComplete([&log, &frame] { log.push_back(frame); });
            if (watched == 1) h.OnUpdate([] {});
        }
        for (frame = 1; frame <= 200; ++frame) Step(c.delta);
        EXPECT_FALSE(seen[0].empty()) << c.duration;
        EXPECT_EQ(seen[0], seen[1]) << c.duration;
    }
}

// The end-of-update sweep runs only when some tween ended since the last
// one; however a tween ended, what it holds must be let go by then.
TEST_F(TweenTest, EndedTweensAreFreedHoweverTheyEnded) {
    enum class Way { KilledByALaterCallback, TargetDiedWhileWaiting, KilledBetweenUpdates };
    for (Way way : {Way::KilledByALaterCallback, Way::TargetDiedWhileWaiting, Way::KilledBetweenUpdates}) {
        TweenManager::Reset();
        auto target = std::make_unique<Target>();
        const auto held = std::make_shared<int>(0);
        const TweenHandle waiting =
            TweenManager::DelayedCall(5.0f, [held] {}).SetTarget(target.get());
        const TweenHandle later = Linear();
        Step(0.1f);
        ASSERT_EQ(held.use_count(), 2);
        if (way == Way::KilledByALaterCallback) later.OnUpdate([waiting] { waiting.Kill(); });
        if (way == Way::TargetDiedWhileWaiting) target.reset();
        if (way == Way::KilledBetweenUpdates) waiting.Kill();
        Step(0.1f);
        EXPECT_FALSE(waiting.IsActive()) << static_cast<int>(way);
        EXPECT_EQ(held.use_count(), 1) << static_cast<int>(way);
        EXPECT_TRUE(later.IsActive()) << static_cast<int>(way);
    }
}

// A quiet wait remembers how long it stays quiet; an update callback given
// to it later must still be called from the next update on.
TEST_F(TweenTest, AWaitGivenAnUpdateCallbackLaterCallsItAtOnce) {
    int ended = 0;
    const TweenHandle h = TweenManager::DelayedCall(2.0f, [&ended] { ++ended; });
    for (int i = 0; i < 5; ++i) Step(0.1f);
    int updates = 0;
    h.OnUpdate([&updates] { ++updates; });
    Step(0.1f);
    EXPECT_EQ(updates, 1);
    Step(0.1f);
    EXPECT_EQ(updates, 2);
    h.OnUpdate(nullptr);
    for (int i = 0; i < 5; ++i) Step(0.1f);
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(ended, 0);
    Step(1.0f);
    EXPECT_EQ(ended, 1);
}

}  // namespace

namespace {

// What a run of waits shows, frame by frame: which callback ran when, and
// what the handles answer.
struct WaitRun {
    std::vector<std::string> events;
    int frame = 0;
    void Note(const std::string& what) { events.push_back(std::to_string(frame) + " " + what); }
};

// A float written out to its last bit.
std::string Bits(float value) {
    std::ostringstream out;
    out << std::hexfloat << value;
    return out.str();
}

TweenHandle MakeWait(WaitRun& run, int i, float base, float delay, int loops, bool unscaled, const Target* target) {
    const std::string name = std::to_string(i);
    TweenHandle h = TweenManager::DelayedCall(base * static_cast<float>(i + 1), [&run, name] { run.Note("end " + name); },
                                              unscaled)
                        .SetDelay(delay * static_cast<float>(i % 3))
                        .SetLoops(loops)
                        .OnStepComplete([&run, name] { run.Note("step " + name); })
                        .OnStart([&run, name] { run.Note("start " + name); });
    if (target != nullptr) h.SetTarget(target);
    return h;
}

}  // namespace

// Waits rest out of the per-frame walk until due; with resting on or off
// they must start, end and drop on the same frames and in the same order,
// whatever the frame deltas, and with targets dying between updates and
// from callbacks of tweens before and after them in update order.
TEST_F(TweenTest, RestingWaitsShowTheSameAsWaitsWalkedEveryFrame) {
    struct Case {
        const char* name;
        float base;
        float delay;
        int loops;
        bool unscaled;
        std::vector<float> deltas;  // repeated in turn
        int frames;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"steady frames", 0.25f, 0.1f, 1, false, {1.0f / 60.0f}, 400},
        {"uneven frames", 0.3f, 0.05f, 3, false, {0.016f, 0.033f, 0.001f, 0.0f}, 600},
        {"bad deltas add nothing", 0.2f, 0.0f, 2, true, {0.02f, nan, -0.5f, 0.02f}, 300},
        {"ends within one frame", 0.01f, 0.0f, 4, false, {0.5f}, 20},
        {"endless", 0.7f, 0.2f, -1, false, {0.1f, 0.05f}, 300},
        {"rests longer than the log keeps", 20.0f, 1.0f, 1, false, {1.0f / 60.0f, 1.0f / 30.0f}, 9000},
        {"tiny frames", 0.001f, 0.0f, 2, true, {1e-6f, 3e-5f}, 5000},
    };
    constexpr int kWaits = 8;
    for (const Case& c : cases) {
        WaitRun runs[2];
        for (int resting = 0; resting < 2; ++resting) {
            TweenManager::Reset();
            TweenManager::SetResting(resting == 1);
            WaitRun& run = runs[resting];
            std::vector<std::unique_ptr<Target>> targets;
            for (int i = 0; i < kWaits; ++i) targets.push_back(std::make_unique<Target>());
            std::vector<TweenHandle> handles;
            for (int i = 0; i < kWaits / 2; ++i)
                handles.push_back(MakeWait(run, i, c.base, c.delay, c.loops, c.unscaled, i % 2 == 0 ? targets[i].get() : nullptr));
            // Ends targets before and after it in update order.
            Linear().SetLoops(-1).OnUpdate([&run, &targets, &c] {
                if (run.frame == c.frames / 2) {
                    targets[0].reset();
                    targets[6].reset();
                }
            });
            for (int i = kWaits / 2; i < kWaits; ++i)
                handles.push_back(MakeWait(run, i, c.base, c.delay, c.loops, c.unscaled, i % 2 == 0 ? targets[i].get() : nullptr));
            for (run.frame = 1; run.frame <= c.frames; ++run.frame) {
                if (run.frame == c.frames / 3) {
                    targets[2].reset();
                    targets[4].reset();
                }
                const float delta = c.deltas[static_cast<std::size_t>(run.frame) % c.deltas.size()];
                TweenManager::Update(c.unscaled ? 0.0f : delta, delta);
                // Every bit of the time, as a rest adds up the frames it missed.
                if (run.frame % 97 == 0) run.Note("elapsed " + Bits(handles[3].Elapsed()));
                for (int i = 0; i < kWaits; ++i)
                    if (!handles[i].IsActive()) run.Note("gone " + std::to_string(i));
            }
            run.Note("playing " + std::to_string(TweenManager::TotalPlaying()));
        }
        EXPECT_GT(runs[0].events.size(), 10u) << c.name;
        EXPECT_EQ(runs[0].events, runs[1].events) << c.name;
    }
}

// A resting tween adds the frames it missed in runs of the same delta: each
// run must end on the very double that adding it once a frame gives, across
// binades, where the delta rounds to a different step, halfway between two
// steps, and where it rounds to nothing at all.
TEST(TweenTimeTest, RepeatedAddsEndWhereOneAddAfterAnotherDoes) {
    const double step = std::ldexp(1.0, -52);  // the gap between doubles in [1, 2)
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double sum;
        double delta;
        std::size_t times;
    } cases[] = {
        {0.0, 1.0f / 60.0f, 9000},
        {0.37, 1.0f / 60.0f, 4096},
        {1.999, 1.0f / 30.0f, 100},
        {3e9, 1.0f / 60.0f, 3000},
        {0x1p40, 1.0f / 60.0f, 3000},
        {0.0, 0.1, 10000},
        {12.5, 1.0 / 3.0, 700},
        {1.0, 1.5 * step, 50},
        {1.0, 2.5 * step, 50},
        {1.0, 0.5 * step, 50},
        {1.0, 0.49 * step, 50},
        {1e10, 1e-8, 1000},
        {5.0, 0.0, 1000},
        {0.0, 0.0, 1000},
        {0.0, 5e-324, 1000},
        {1e-3, 1e5, 20},
        {0x1p-900, 1e-300, 100},
        {2.0, inf, 3},
        {7.0, 1.0f / 60.0f, 1},
        {7.0, 1.0f / 60.0f, 0},
    };
    const auto check = [](double sum, double delta, std::size_t times) {
        double oneByOne = sum;
        for (std::size_t i = 0; i < times; ++i) oneByOne += delta;
        const double repeated = engine::Tween::AddRepeated(sum, delta, times);
        EXPECT_EQ(std::memcmp(&oneByOne, &repeated, sizeof oneByOne), 0)
            << std::hexfloat << sum << " + " << delta << " x " << times << ": " << oneByOne << " vs " << repeated;
    };
    for (const auto& c : cases) check(c.sum, c.delta, c.times);
    // And sums, deltas and counts of all sizes, float frame deltas and
    // full-width ones.
    std::uint64_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return seed >> 11;
    };
    for (int i = 0; i < 2000; ++i) {
        const double sum = i % 7 == 0 ? 0.0 : std::ldexp(static_cast<double>(next()), static_cast<int>(next() % 60) - 73);
        double delta = std::ldexp(static_cast<double>(next()), static_cast<int>(next() % 40) - 85);
        if (i % 2 == 0) delta = static_cast<float>(delta);
        check(sum, delta, next() % 3000);
    }
}

// Whatever is done to a resting wait, between updates or from a callback of
// a tween before or after it in update order, shows as on one walked every frame.
TEST_F(TweenTest, ChangesToARestingWaitShowAsOnAWalkedOne) {
    using Change = std::function<void(const TweenHandle&, WaitRun&, std::unique_ptr<Target>&)>;
    const std::pair<const char*, Change> changes[] = {
        {"pause and play",
         [](const TweenHandle& h, WaitRun& run, std::unique_ptr<Target>&) {
             if (h.IsPlaying()) h.Pause();
             else h.Play();
             run.Note("playing " + std::to_string(h.IsPlaying()));
         }},
        {"update callback",
         [](const TweenHandle& h, WaitRun& run, std::unique_ptr<Target>&) { h.OnUpdate([&run] { run.Note("update"); }); }},
        {"more loops", [](const TweenHandle& h, WaitRun&, std::unique_ptr<Target>&) { h.SetLoops(3); }},
        {"unscaled", [](const TweenHandle& h, WaitRun&, std::unique_ptr<Target>&) { h.SetUnscaled(); }},
        {"target", [](const TweenHandle& h, WaitRun&, std::unique_ptr<Target>& t) { h.SetTarget(t.get()); }},
        {"target dies", [](const TweenHandle&, WaitRun&, std::unique_ptr<Target>& t) { t.reset(); }},
        {"kill", [](const TweenHandle& h, WaitRun&, std::unique_ptr<Target>&) { h.Kill(); }},
        {"complete", [](const TweenHandle& h, WaitRun&, std::unique_ptr<Target>&) { h.Complete(); }},
        {"kill by id with completion",
         [](const TweenHandle&, WaitRun&, std::unique_ptr<Target>&) { TweenManager::Kill(7, true); }},
        {"read the time",
         [](const TweenHandle& h, WaitRun& run, std::unique_ptr<Target>&) {
             run.Note("elapsed " + std::to_string(h.Elapsed()));
         }},
    };
    enum class From { BetweenUpdates, EarlierTween, LaterTween };
    // Named, not bound: clang before 16 lets no lambda capture a structured binding.
    for (const auto& entry : changes) {
        const char* name = entry.first;
        const Change& change = entry.second;
        for (From from : {From::BetweenUpdates, From::EarlierTween, From::LaterTween}) {
            for (bool targeted : {false, true}) {
                WaitRun runs[2];
                for (int resting = 0; resting < 2; ++resting) {
                    TweenManager::Reset();
                    TweenManager::SetResting(resting == 1);
                    auto target = std::make_unique<Target>();
                    auto other = std::make_unique<Target>();
                    WaitRun& run = runs[resting];
                    TweenHandle rested;
                    const auto act = [&] {
                        if (run.frame == 20 || run.frame == 35) change(rested, run, targeted ? target : other);
                    };
                    const auto caller = [this, &from, &act](From at) {
                        return Linear().SetLoops(-1).OnUpdate([&from, at, act] {
                            if (from == at) act();
                        });
                    };
                    caller(From::EarlierTween);
                    rested = TweenManager::DelayedCall(1.0f, [&run] { run.Note("end"); })
                                 .SetId(7)
                                 .SetDelay(0.1f)
                                 .OnStepComplete([&run] { run.Note("step"); })
                                 .OnStart([&run] { run.Note("start"); });
                    if (targeted) rested.SetTarget(target.get());
                    caller(From::LaterTween);
                    for (run.frame = 1; run.frame <= 120; ++run.frame) {
                        if (from == From::BetweenUpdates) act();
                        TweenManager::Update(run.frame % 2 == 0 ? 0.0f : 0.02f, 0.03f);
                        run.Note("active " + std::to_string(rested.IsActive()));
                        if (run.frame % 10 == 0) run.Note("elapsed " + std::to_string(rested.Elapsed()));
                    }
                }
                EXPECT_EQ(runs[0].events, runs[1].events) << name << " " << static_cast<int>(from) << " " << targeted;
            }
        }
    }
}

// A tween that writes into a transform itself moves it through the very
// floats a getter and setter pair would, on an object under a turned and
// scaled parent, so that world positions go through the parent's inverse.
TEST_F(TweenTest, ATransformsOwnTweenWritesWhatItsSetterWould) {
    using engine::TransformPart;
    engine::GameObject* parent = engine::GameObject::Create("parent");
    parent->transform().SetPosition({1.5f, -0.25f, 7.0f});
    parent->transform().SetLocalEulerAngles({0.0f, 33.0f, 5.0f});
    parent->transform().SetLocalScale({1.0f, 0.75f, 1.25f});
    const auto child = [parent](const char* name) {
        engine::GameObject* made = engine::GameObject::Create(name, &parent->transform());
        made->transform().SetLocalPosition({0.3f, 0.1f, -2.0f});
        made->transform().SetLocalScale(glm::vec3(0.25f));
        return &made->transform();
    };
    const auto get = [](engine::Transform* t, TransformPart part) {
        return part == TransformPart::Position        ? t->position()
               : part == TransformPart::LocalPosition ? t->localPosition()
                                                      : t->localScale();
    };
    const auto set = [](engine::Transform* t, TransformPart part, glm::vec3 v) {
        if (part == TransformPart::Position) t->SetPosition(v);
        else if (part == TransformPart::LocalPosition) t->SetLocalPosition(v);
        else t->SetLocalScale(v);
    };
    const std::vector<glm::vec3> waypoints{{2.0f, 1.0f, 9.0f}, {4.0f, 0.5f, 12.0f}};
    const glm::vec3 end{2.5f, 1.0f, 11.0f};
    // Kind 4 grows as kind 2 does, its delay given with the tween.
    for (int kind = 0; kind < 5; ++kind) {
        TweenManager::Reset();
        const auto part = static_cast<TransformPart>(std::min(kind, 2));
        engine::Transform* own = child("own");
        engine::Transform* through = child("through");
        if (kind == 3) {
            TweenManager::Path(*own, waypoints, 0.35f).SetDelay(0.02f);
            TweenManager::Path([through] { return through->position(); },
                               [through](glm::vec3 p) { through->SetPosition(p); }, waypoints, 0.35f)
                .SetDelay(0.02f);
        } else {
            if (kind == 4) TweenManager::To(*own, part, end, 0.25f, 0.025f);
            else TweenManager::To(*own, part, end, 0.25f).SetDelay(0.025f);
            TweenManager::To([&get, through, part] { return get(through, part); },
                             [&set, through, part](glm::vec3 v) { set(through, part, v); }, end, 0.25f)
                .SetDelay(0.025f);
        }
        EXPECT_TRUE(TweenManager::IsTweening(&own->gameObject())) << kind;
        for (int frame = 0; frame < 30; ++frame) {
            Step(1.0f / 60.0f);
            for (TransformPart read : {TransformPart::Position, TransformPart::LocalPosition, TransformPart::LocalScale}) {
                const glm::vec3 a = get(own, read);
                const glm::vec3 b = get(through, read);
                ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "kind " << kind << " frame " << frame;
            }
        }
        EXPECT_EQ(TweenManager::TotalPlaying(), 0);
        engine::Object::DestroyImmediate(&own->gameObject());
        engine::Object::DestroyImmediate(&through->gameObject());
    }
    engine::Object::DestroyImmediate(parent);
}

TEST_F(TweenTest, ATransformsOwnTweenEndsWithItsObject) {
    engine::GameObject* object = engine::GameObject::Create("mover");
    engine::Transform& moved = object->transform();
    int completed = 0;
    TweenManager::To(moved, engine::TransformPart::LocalScale, glm::vec3(2.0f), 1.0f).OnComplete([&] { ++completed; });
    const std::vector<glm::vec3> waypoints{{1.0f, 2.0f, 3.0f}};
    TweenManager::Path(moved, waypoints, 1.0f).OnComplete([&] { ++completed; });
    Step(0.25f);
    EXPECT_TRUE(TweenManager::IsTweening(object));
    EXPECT_EQ(TweenManager::Kill(object), 2);
    TweenManager::To(moved, engine::TransformPart::Position, glm::vec3(5.0f), 1.0f).OnComplete([&] { ++completed; });
    Step(0.25f);
    engine::Object::DestroyImmediate(object);
    // Its transform is gone: the tween must end without writing into it.
    Step(0.25f);
    EXPECT_EQ(TweenManager::TotalPlaying(), 0);
    EXPECT_EQ(completed, 0);
}
