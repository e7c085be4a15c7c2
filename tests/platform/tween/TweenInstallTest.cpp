/*
 * Runs tweens through the application's own frame loop instead of calling the manager's update by
 * hand. Each test starts from reset statics with the manager installed, then counts frames to know
 * how much time has passed.
 */
#include "platform/tween/TweenManager.h"

#include "platform/engine/Application.h"
#include "platform/engine/StaticReset.h"
#include "platform/engine/Time.h"

#include <gtest/gtest.h>

using engine::Application;
using engine::Ease;
using engine::StaticReset;
using engine::Time;
using engine::TweenManager;

namespace {

class TweenInstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset comes first because it also undoes an earlier install.
        StaticReset::ResetAll();
        TweenManager::Install();
    }
    void TearDown() override { StaticReset::ResetAll(); }

    // Without a backend every frame lasts 1/60 s.
    static void RunFrames(int frames) {
        for (int i = 0; i < frames; ++i) {
            Application::Instance().RunFrame();
        }
    }
};

TEST_F(TweenInstallTest, FrameLoopDrivesTweensOncePerFrame) {
    TweenManager::Install();  // a second install must not update twice a frame
    float value = 0.0f;
    TweenManager::To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0f).SetEase(Ease::Linear);
    RunFrames(30);
    // 30 frames make 0.5 s, half of the tween; updating twice a frame would already have reached
    // 1.
    EXPECT_NEAR(value, 0.5f, 1e-4f);
    // 61 frames in all, one more than the second needs, so rounding cannot leave the tween short.
    RunFrames(31);
    EXPECT_EQ(value, 1.0f);
}

TEST_F(TweenInstallTest, TimeScaleZeroFreezesOnlyScaledTweens) {
    Time::SetTimeScale(0.0f);
    int scaled = 0;
    int unscaled = 0;
    TweenManager::DelayedCall(0.25f, [&] { ++scaled; });
    TweenManager::DelayedCall(0.25f, [&] { ++unscaled; }, true);
    // 20 frames are a third of a second, past the 0.25 s delay in real time.
    RunFrames(20);
    EXPECT_EQ(scaled, 0);
    EXPECT_EQ(unscaled, 1);
    Time::SetTimeScale(1.0f);
    RunFrames(20);
    EXPECT_EQ(scaled, 1);
}

TEST_F(TweenInstallTest, StaticResetDropsTweensAndInstallHooksInAgain) {
    int calls = 0;
    TweenManager::DelayedCall(0.1f, [&] { ++calls; });
    StaticReset::ResetAll();
    EXPECT_EQ(TweenManager::TotalPlaying(), 0);
    TweenManager::Install();
    TweenManager::DelayedCall(0.1f, [&] { ++calls; });
    RunFrames(10);
    // Two calls would mean the dropped one survived, none that the second install did not hook in.
    EXPECT_EQ(calls, 1);
}

}  // namespace
