/*
 * Builds one object carrying a state machine and a movement action, then checks when states change
 * and when the action starts and ends. The fixture gives the machine two states: one that runs the
 * movement and gives way after 2 s, and one that has no action. A test sets a state by name and
 * runs time forward, or steps the action by hand, then reads the machine, the action and what the
 * two listeners recorded. Tests that follow the action alone first set the transition time to -1,
 * so that the state stays.
 */
#include "gameplay/GOStateManager.h"
#include "tests/support/GameTest.h"

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/headless/HeadlessBackend.h"

#include <memory>

namespace {

class ScriptedStateTest : public GameTest {
protected:
    GOStateManager* machine = nullptr;
    GOActionMovement* move = nullptr;
    int processed = 0;
    // Each entry reads "was>now"; the first change starts from no state and so reads ">Walk".
    std::vector<std::string> changes;
    engine::Subscription heard;
    engine::Subscription ran;

    void SetUp() override {
        GameTest::SetUp();
        engine::GameObject* object = engine::GameObject::Create("Scripted");
        move = object->AddComponent<GOActionMovement>();
        move->delayTime = 0.5f;
        move->totalTime = 1.0f;
        move->end = {0.0f, 0.0f, 10.0f};
        move->sync = true;
        object->AddComponent<GOActionNothing>();
        machine = object->AddComponent<GOStateManager>();
        machine->StateDatas = {{"Walk", {move}, "Rest", 2.0f}, {"Rest", {}, "", -1.0f}};
        machine->BuildLookup();
        heard = machine->OnStateChanged.Add([this](std::string now, std::string was) { changes.push_back(was + ">" + now); });
        ran = move->onProcessStateEvents.Add([this] { ++processed; });
    }
};

TEST_F(ScriptedStateTest, ATimedTransitionHappensInTheFirstFrameAfterItsTime) {
    machine->SetCurrentState("Walk");
    EXPECT_EQ(changes, std::vector<std::string>{">Walk"});
    RunSeconds(1.99);
    EXPECT_EQ(machine->CurrentState(), "Walk");
    RunSeconds(0.05);
    EXPECT_EQ(machine->CurrentState(), "Rest");
    EXPECT_EQ(changes.back(), "Walk>Rest");
    // The movement ends at 0.5 + 1.0 = 1.5 s, before the 2 s transition; the exact end position
    // comes from sync, set in SetUp.
    EXPECT_FLOAT_EQ(move->transform().localPosition().z, 10.0f) << "synced to its end on leaving";
}

// A machine without a state waits for one; drawn-only states hold still
// while nothing is drawn and go on once pictures are shown.
TEST_F(ScriptedStateTest, AWaitingMachineGoesOnOnceItHasWorkAgain) {
    RunSeconds(0.5);
    machine->SetCurrentState("Walk");
    RunSeconds(2.05);
    EXPECT_EQ(machine->CurrentState(), "Rest");

    machine->onlyDrawn = true;
    machine->SetCurrentState("Walk");
    engine::Application::Instance().SetBackend(
        std::make_unique<engine::HeadlessBackend>(engine::HeadlessOptions{.showsFrames = false}));
    // 3 s is longer than the 2 s transition, so the state would have changed if its time had run
    // on undrawn.
    RunSeconds(3.0);
    EXPECT_EQ(machine->CurrentState(), "Walk");
    engine::Application::Instance().SetBackend(nullptr);
    RunSeconds(2.05);
    EXPECT_EQ(machine->CurrentState(), "Rest");
}

TEST_F(ScriptedStateTest, AnActionRunsAfterItsDelayForItsTimeAndStartsOnce) {
    // The checks below run to 2.55 s, past the 2 s at which the state would otherwise change.
    machine->StateDatas[0].transitionTime = -1.0f;
    machine->SetCurrentState("Walk");
    RunSeconds(0.45);
    EXPECT_FALSE(move->ActionInRun());
    RunSeconds(0.1);
    EXPECT_TRUE(move->ActionInRun());
    RunSeconds(1.0);
    EXPECT_FALSE(move->ActionInRun());
    EXPECT_NEAR(move->transform().localPosition().z, 10.0f, 0.35f);
    RunSeconds(1.0);
    EXPECT_EQ(processed, 1);
}

TEST_F(ScriptedStateTest, ALoopingActionKeepsRunningWithoutStartingAgain) {
    machine->StateDatas[0].transitionTime = -1.0f;
    move->loop = true;
    machine->SetCurrentState("Walk");
    RunSeconds(4.0);
    EXPECT_TRUE(move->ActionInRun());
    // Elapsed time stays within delay plus duration, 0.5 + 1.0 = 1.5 s, although 4 s have passed.
    EXPECT_LT(move->elapsedTime, 1.5f + 1e-3f);
    EXPECT_EQ(processed, 1);
}

TEST_F(ScriptedStateTest, ALongFrameOverTheStartWindowStillStartsTheActionOnce) {
    machine->StateDatas[0].transitionTime = -1.0f;
    machine->SetCurrentState("Walk");
    // Updates 0.3 s apart: none falls inside the 0.5..0.52 s start window.
    for (const float at : {0.0f, 0.3f, 0.6f, 0.9f}) {
        // Time is set by hand and the update called directly, so the steps are exact: 0.6 is the
        // first past the delay, and 0.9 must not start the action again.
        move->elapsedTime = at;
        move->OnUpdateState();
    }
    EXPECT_TRUE(move->ActionInRun()) << "0.6 s in: past the 0.5..0.52 s window";
    EXPECT_EQ(processed, 1);
}

TEST_F(ScriptedStateTest, TheSameStateAgainDoesNothingAndAnUnknownOneLeavesNoState) {
    machine->SetCurrentState("Walk");
    machine->SetCurrentState("Walk");
    EXPECT_EQ(changes.size(), 1u);
    machine->SetCurrentState("Fly");
    EXPECT_EQ(machine->CurrentState(), "");
    EXPECT_TRUE(HasLogContaining("Cannot found state 'Fly'!"));
}

}  // namespace
