#include "UiTest.h"

#include "platform/engine/GameObject.h"
#include "ui/UILoadGame.h"

namespace {
class UILoadGameTest : public UiRootTest {
protected:
    static UILoadGame& AddScreen() { return *engine::GameObject::Create("LoadGame")->AddComponent<UILoadGame>(); }
};

TEST_F(UILoadGameTest, ProcessMapsOrStepsAndShowsFlooredPercent) {
    struct Case {
        float before, start, end, process;
        std::string status;
        float value;
        std::string percent, shownStatus;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 1.0f, 0.25f, "", 0.25f, "25", "Processing... please wait!"},
        {0.0f, 0.1f, 0.7f, 0.5f, "Downloading", 0.39999998f, "39", "Downloading"},
        {0.5f, 0.0f, 1.0f, -1.0f, "", 0.55f, "55", "Processing... please wait!"},
        // A -1 step ignores start and end.
        {0.2f, 0.7f, 0.8f, -1.0f, "", 0.25f, "25", "Processing... please wait!"},
        // A mapped value below the current one moves the bar back.
        {0.9f, 0.0f, 1.0f, 0.5f, "", 0.5f, "50", "Processing... please wait!"},
    };
    UILoadGame& screen = AddScreen();
    for (const Case& c : cases) {
        UILoadGame::currentProcess = c.before;
        UILoadGame::Process(c.start, c.end, c.process, c.status);
        EXPECT_FLOAT_EQ(UILoadGame::currentProcess, c.value);
        EXPECT_EQ(screen.percentLabel, c.percent);
        EXPECT_EQ(screen.statusLabel, c.shownStatus);
        EXPECT_FLOAT_EQ(screen.processSlider, c.value);
    }
}

TEST_F(UILoadGameTest, PercentNeverShowsOneHundred) {
    UILoadGame& screen = AddScreen();
    UILoadGame::Process(0.0f, 1.0f, 0.97f, "");
    UILoadGame::Process(0.0f, 1.0f, -1.0f, "");
    EXPECT_FLOAT_EQ(UILoadGame::currentProcess, 1.02f);
    EXPECT_EQ(screen.percentLabel, "97");
    EXPECT_FLOAT_EQ(screen.processSlider, 1.02f);
}

TEST_F(UILoadGameTest, NegativeValueIsStoredButNotShown) {
    UILoadGame& screen = AddScreen();
    UILoadGame::Process(0.0f, 1.0f, 0.3f, "");
    UILoadGame::Process(0.0f, 1.0f, -0.5f, "x");
    EXPECT_FLOAT_EQ(UILoadGame::currentProcess, -0.5f);
    EXPECT_EQ(screen.percentLabel, "30");
    EXPECT_EQ(screen.statusLabel, "Processing... please wait!");
}

TEST_F(UILoadGameTest, ProcessWithoutScreenStillMovesTheValue) {
    UILoadGame::Process(0.0f, 1.0f, 0.4f, "");
    EXPECT_FLOAT_EQ(UILoadGame::currentProcess, 0.4f);
}

TEST_F(UILoadGameTest, InitShowResetsAndShows) {
    UILoadGame& screen = AddScreen();
    UILoadGame::Process(0.0f, 1.0f, 0.6f, "busy");
    bool shown = false;
    UILoadGame::Init(true, [&shown] { shown = true; });
    RunSeconds(0.5);
    EXPECT_TRUE(shown);
    EXPECT_EQ(UILoadGame::currentProcess, 0.0f);
    EXPECT_EQ(screen.percentLabel, "0");
    EXPECT_EQ(screen.statusLabel, "");
    EXPECT_EQ(screen.anim->status, UIAnimStatus::IsShow);
}

TEST_F(UILoadGameTest, RollBackFromFullBarHidesOnThirtyThirdStep) {
    UILoadGame& screen = AddScreen();
    UILoadGame::Init(true, nullptr);
    RunSeconds(0.5);
    UILoadGame::currentProcess = 1.0f;
    bool done = false;
    screen.StartRoutine(UILoadGame::DoRollBack([&done] { done = true; }, true, "Failed"));
    // The first step runs at the start; each frame runs one more.
    RunFrames(30);
    EXPECT_GT(UILoadGame::currentProcess, 0.0f);
    RunFrames(1);
    EXPECT_LT(UILoadGame::currentProcess, 0.0f);
    EXPECT_EQ(screen.percentLabel, "!?");
    EXPECT_FALSE(done);
    // The hide that follows ends in the callback.
    EXPECT_TRUE(RunUntil([&done] { return done; }, 60));
    EXPECT_EQ(screen.statusLabel, "Failed");
    EXPECT_EQ(screen.anim->status, UIAnimStatus::IsHide);
}

TEST_F(UILoadGameTest, RollBackStepsTenPercentButAtLeastOneHundredth) {
    UILoadGame& screen = AddScreen();
    UILoadGame::currentProcess = 0.5f;
    screen.StartRoutine(UILoadGame::DoRollBack(nullptr, false, ""));
    EXPECT_FLOAT_EQ(UILoadGame::currentProcess, 0.45f);
    EXPECT_EQ(screen.percentLabel, "45");
    UILoadGame::currentProcess = 0.05f;
    RunFrames(1);
    EXPECT_FLOAT_EQ(UILoadGame::currentProcess, 0.04f);
}

TEST_F(UILoadGameTest, RollBackWithoutAutoHideEndsWithoutCallback) {
    UILoadGame& screen = AddScreen();
    UILoadGame::Init(true, nullptr);
    RunSeconds(0.5);
    UILoadGame::currentProcess = 0.02f;
    bool done = false;
    const engine::RoutineHandle routine =
        screen.StartRoutine(UILoadGame::DoRollBack([&done] { done = true; }, false, ""));
    RunFrames(5);
    EXPECT_FALSE(routine.IsRunning());
    EXPECT_FALSE(done);
    EXPECT_EQ(screen.anim->status, UIAnimStatus::IsShow);
}
}  // namespace
