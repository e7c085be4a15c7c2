// A gamepad plays the game in a window: SDL's virtual pad, plugged in while
// the run waits, starts it with A and steers the ball with its stick through
// the same steering target a drag moves. Skipped where no window opens.
#include "WindowTest.h"

#include "core/DataManager.h"
#include "core/GameScene.h"
#include "core/GameStateManager.h"
#include "core/StageDatas.h"
#include "gameplay/PlayerController.h"
#include "gameplay/PlayerMoveController.h"

#include <SDL2/SDL.h>

namespace {

class GamepadWindowTest : public SceneWindowTest {
protected:
    void TearDown() override {
        if (pad >= 0) SDL_JoystickDetachVirtual(pad);
        SceneWindowTest::TearDown();
    }
    int pad = -1;
};

float SteeringTarget() {
    PlayerController* player = PlayerController::Current();
    return player != nullptr && player->moveController ? player->moveController->right.x : 0.0f;
}

TEST_F(GamepadWindowTest, ThePadsAStartsTheRunAndItsStickSteersTheBall) {
    GameScene::Build();
    ASSERT_TRUE(RunUntil([] { return DataManager::IsLoaded() && GameStateManager::CurrentState() == GameState::Idle; }, 1800));
    auto stage = DataManager::StageDatas()->Find("sunrise_run");
    ASSERT_TRUE(stage);
    stage->SetLevelMode(LevelMode::Easy);
    DataManager::StageDatas()->SetCurrent(stage);
    GameStateManager::LoadGame();
    ASSERT_TRUE(RunUntil([] { return GameStateManager::CurrentState() == GameState::Ready; }, 3600));

    pad = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                    SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(pad, 0) << SDL_GetError();
    RunFrames(2);
    SDL_Joystick* stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(pad));
    ASSERT_NE(stick, nullptr);
    // The play screen may still be fading in: A is pressed until the run starts.
    for (int tries = 0; tries < 30 && GameStateManager::CurrentState() != GameState::Play; ++tries) {
        SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
        RunFrames(1);
        SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, SDL_RELEASED);
        RunFrames(9);
    }
    ASSERT_EQ(GameStateManager::CurrentState(), GameState::Play);

    const float from = SteeringTarget();
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    RunFrames(10);
    const float right = SteeringTarget();
    EXPECT_GT(right, from + 0.5f) << "the stick held right moves the target right";
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    RunFrames(10);
    EXPECT_LT(SteeringTarget(), right - 0.5f) << "and held left, back";
}

}  // namespace
