/*
 * Plays tween sequences over simulated frames and checks the order and the end of their steps.
 * Each case queues its steps, calls Play and then runs frames, while the steps record their
 * effects in variables that the case reads afterwards. Engine statics are reset on both sides of a
 * case, so tweens left by one do not reach the next.
 */
#include "platform/engine/Application.h"
#include "platform/engine/StaticReset.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/TweenSequence.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class TweenSequenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::StaticReset::ResetAll();
        engine::TweenManager::Install();
    }
    void TearDown() override { engine::StaticReset::ResetAll(); }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Application::Instance().RunFrame();
    }
};

TEST_F(TweenSequenceTest, StepsRunInTurnEachFromWhereTheLastEnded) {
    auto value = std::make_shared<float>(0.0f);
    std::vector<std::string> trail;
    // Returns a factory, not a tween: To is called only when the factory is, so appending a step
    // does not itself start it.
    auto to = [value](float end) {
        return [value, end] {
            return engine::TweenManager::To([value] { return *value; }, [value](float v) { *value = v; }, end, 0.1f);
        };
    };
    engine::TweenSequence sequence;
    sequence.Append(to(1.0f))
        .AppendCallback([&trail, value] { trail.push_back("at " + std::to_string(static_cast<int>(*value))); })
        .AppendInterval(0.1f)
        .Append(to(3.0f))
        .OnComplete([&trail] { trail.push_back("done"); });
    sequence.Play();
    // Five frames must fall short of the first 0.1 second step, and the next 30 must cover all
    // that remains.
    Frames(5);
    EXPECT_TRUE(trail.empty());
    Frames(30);
    EXPECT_EQ(*value, 3.0f);
    EXPECT_EQ(trail, (std::vector<std::string>{"at 1", "done"}));
    EXPECT_FALSE(sequence.IsPlaying());
}

TEST_F(TweenSequenceTest, KillStopsTheRestOfTheSequence) {
    bool reached = false;
    engine::TweenSequence sequence;
    sequence.AppendInterval(0.1f).AppendCallback([&reached] { reached = true; });
    sequence.Play();
    Frames(2);
    sequence.Kill();
    Frames(20);
    EXPECT_FALSE(reached);
}

}  // namespace
