/*
 * Drives the loading screen through UILoadGame's static calls and reads the outcome back from the
 * screen built under the root: percent text, status text, slider and animation status. The tests
 * share one static value, currentProcess, which Process stores, Init sets to 0 and DoRollBack
 * counts down; several tests write it directly to choose a starting point. Roll-back tests start
 * the routine on the root and then advance frames, because its report comes only after the bar is
 * down and, with auto hide on, after the hide or its time limit.
 */
#include "UiTest.h"

#include "platform/engine/GameObject.h"
#include "ui/LoadGameScreen.h"
#include "ui/UILoadGame.h"

namespace {
class UILoadGameTest : public UiRootTest {
protected:
    void SetUp() override {
        UiRootTest::SetUp();
        screen = LoadGameScreen::Build(*root);
        RunFrames(1);
    }
    void ShowScreen() {
        UILoadGame::Init(true, nullptr);
        // A failed ASSERT leaves only this helper, so the calling test still goes on after it.
        ASSERT_TRUE(RunUntil([this] { return screen->anim->status == UIAnimStatus::IsShow; }, 60));
    }
    UILoadGame* screen = nullptr;
};

TEST_F(UILoadGameTest, ProcessMapsOrStepsAndShowsFlooredPercent) {
    struct Case {
        float before, start, end, process;
        std::string status;
        float value;
        std::string percent, shownStatus;
    };
    // A process from 0 to 1 maps to start + (end - start) * process: 0.1 + 0.6 * 0.5 gives
    // 0.39999998 in float, which floors to 39%, not 40%. A process of -1 adds 0.05 to the current
    // value instead. An empty status falls back to the waiting text.
    const Case cases[] = {
        {0.0f, 0.0f, 1.0f, 0.25f, "", 0.25f, "25%", "Processing... please wait!"},
        {0.0f, 0.1f, 0.7f, 0.5f, "Downloading", 0.39999998f, "39%", "Downloading"},
        {0.5f, 0.0f, 1.0f, -1.0f, "", 0.55f, "55%", "Processing... please wait!"},
        // A -1 step ignores start and end.
        {0.2f, 0.7f, 0.8f, -1.0f, "", 0.25f, "25%", "Processing... please wait!"},
        // A mapped value below the current one moves the bar back.
        {0.9f, 0.0f, 1.0f, 0.5f, "", 0.5f, "50%", "Processing... please wait!"},
        {0.0f, 0.0f, 1.0f, 0.999f, "", 0.999f, "99%", "Processing... please wait!"},
    };
    for (const Case& c : cases) {
        UILoadGame::currentProcess = c.before;
        UILoadGame::Process(c.start, c.end, c.process, c.status);
        EXPECT_FLOAT_EQ(UILoadGame::currentProcess, c.value);
        EXPECT_EQ(screen->percentText(), c.percent);
        EXPECT_EQ(screen->statusText(), c.shownStatus);
        EXPECT_FLOAT_EQ(screen->sliderValue(), c.value);
    }
}

TEST_F(UILoadGameTest, PercentNeverShowsOneHundred) {
    UILoadGame::Process(0.0f, 1.0f, 0.97f, "");
    UILoadGame::Process(0.0f, 1.0f, -1.0f, "");
    // 0.97 + 0.05 is stored unclamped. The text keeps the last percent it showed below 100, while
    // the slider stops at its maximum.
    EXPECT_FLOAT_EQ(UILoadGame::currentProcess, 1.02f);
    EXPECT_EQ(screen->percentText(), "97%");
    EXPECT_FLOAT_EQ(screen->sliderValue(), 1.0f) << "the bar shows full";
}

TEST_F(UILoadGameTest, NegativeValueIsStoredButNotShown) {
    UILoadGame::Process(0.0f, 1.0f, 0.3f, "");
    // -0.5 is not the step marker -1, so it is mapped as 0 + 1 * -0.5. Below 0 both texts stay as
    // the previous call left them, which is why the status x does not appear.
    UILoadGame::Process(0.0f, 1.0f, -0.5f, "x");
    EXPECT_FLOAT_EQ(UILoadGame::currentProcess, -0.5f);
    EXPECT_EQ(screen->percentText(), "30%");
    EXPECT_EQ(screen->statusText(), "Processing... please wait!");
}

TEST_F(UILoadGameTest, InitShowResetsAndShows) {
    UILoadGame::Process(0.0f, 1.0f, 0.6f, "busy");
    bool shown = false;
    UILoadGame::Init(true, [&shown] { shown = true; });
    RunSeconds(0.5);
    EXPECT_TRUE(shown);
    EXPECT_EQ(UILoadGame::currentProcess, 0.0f);
    EXPECT_EQ(screen->percentText(), "0%");
    EXPECT_EQ(screen->statusText(), "");
    EXPECT_EQ(screen->anim->status, UIAnimStatus::IsShow);
    EXPECT_TRUE(screen->gameObject().activeInHierarchy());
}

// Step 1 runs when the routine starts, each frame runs one more.
TEST_F(UILoadGameTest, RollBackFromFullBarShowsMarkOnStep32AndReportsOnStep33) {
    UILoadGame::currentProcess = 1.0f;
    int reportedAt = 0;
    int step = 1;
    int markAt = 0;
    // Steps of 10% bring 1.0 down to about 0.098 in 22 steps. From there the 0.01 minimum applies,
    // and ten more steps pass 0 on step 32.
    root->StartRoutine(UILoadGame::DoRollBack([&] { reportedAt = step; }, true, "Failed"));
    while (step < 40 && reportedAt == 0) {
        if (markAt == 0 && screen->percentText() == "!?") markAt = step;
        // Counted up before the frame runs, so a callback inside that frame records the number of
        // the step that called it.
        ++step;
        RunFrames(1);
    }
    EXPECT_EQ(markAt, 32);
    EXPECT_EQ(reportedAt, 33) << "the screen never showed: nothing to wait for";
    EXPECT_EQ(screen->statusText(), "Failed");
}

TEST_F(UILoadGameTest, RollBackOfAShownScreenReportsAfterTheHide) {
    ShowScreen();
    UILoadGame::currentProcess = 0.02f;
    bool done = false;
    root->StartRoutine(UILoadGame::DoRollBack([&done] { done = true; }, true, ""));
    // 0.02 is used up after about two steps of 0.01, so by now the hide alone holds the report
    // back.
    RunFrames(3);
    EXPECT_FALSE(done);
    EXPECT_TRUE(RunUntil([&done] { return done; }, 60));
    EXPECT_EQ(screen->anim->status, UIAnimStatus::IsHide);
}

// A hide that never completes (the screen stuck animating) still ends in a report.
TEST_F(UILoadGameTest, RollBackReportsWhenTheHideIsDropped) {
    ShowScreen();
    // In this status the hide request is dropped and IsHide is not reached, so the HideWaitSeconds
    // limit has to end the wait. Half of it passes without a report, one and a half times it with
    // one.
    screen->anim->status = UIAnimStatus::IsAnimationShow;
    UILoadGame::currentProcess = 0.0f;
    int reports = 0;
    root->StartRoutine(UILoadGame::DoRollBack([&reports] { ++reports; }, true, ""));
    RunSeconds(UILoadGame::HideWaitSeconds * 0.5);
    EXPECT_EQ(reports, 0);
    RunSeconds(UILoadGame::HideWaitSeconds);
    EXPECT_EQ(reports, 1);
    screen->anim->status = UIAnimStatus::IsShow;
    RunSeconds(1.0);
    EXPECT_EQ(reports, 1) << "once only, also when the late hide completes";
}

TEST_F(UILoadGameTest, RollBackStepsTenPercentButAtLeastOneHundredth) {
    UILoadGame::currentProcess = 0.5f;
    root->StartRoutine(UILoadGame::DoRollBack(nullptr, false, ""));
    // No frame has run yet: the first step happens inside StartRoutine and takes 10% of 0.5.
    EXPECT_FLOAT_EQ(UILoadGame::currentProcess, 0.45f);
    EXPECT_EQ(screen->percentText(), "45%");
    UILoadGame::currentProcess = 0.05f;
    RunFrames(1);
    // 10% of 0.05 would be 0.005, below the minimum, so 0.01 is taken.
    EXPECT_FLOAT_EQ(UILoadGame::currentProcess, 0.04f);
}

TEST_F(UILoadGameTest, RollBackWithoutAutoHideReportsAndKeepsTheScreen) {
    ShowScreen();
    UILoadGame::currentProcess = 0.02f;
    bool done = false;
    const engine::RoutineHandle routine = root->StartRoutine(UILoadGame::DoRollBack([&done] { done = true; }, false, ""));
    RunFrames(5);
    // With auto hide off nothing is waited for once the bar is down: the routine reports and ends
    // while the screen stays in IsShow.
    EXPECT_FALSE(routine.IsRunning());
    EXPECT_TRUE(done);
    EXPECT_EQ(screen->anim->status, UIAnimStatus::IsShow);
}
}  // namespace
