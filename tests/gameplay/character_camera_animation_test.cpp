#include "gameplay/CameraAnimator.h"
#include "gameplay/CharactorAnimationController.h"
#include "tests/support/GameTest.h"

#include "core/GameStateManager.h"
#include "gameplay/ObjectState.h"
#include "gameplay/PlayerController.h"
#include "platform/engine/GameObject.h"

namespace {

using AnimationDriverTest = GameTest;

TEST_F(AnimationDriverTest, TheCharacterPlaysItsClipsFromThePlayersStates) {
    auto* character = engine::GameObject::Create("Character")->AddComponent<CharactorAnimationController>();
    const struct {
        ObjectState state;
        const char* trigger;
    } cases[] = {{ObjectState::Run, "Run"}, {ObjectState::Ready, "Ready"}, {ObjectState::Idle, "Idle"},
                 {ObjectState::Die, "Fail"}, {ObjectState::End, "Jump"}, {ObjectState::Show, "Jump"}};
    for (const auto& c : cases) {
        PlayerController::OnPlayerStateChanged.Invoke(static_cast<int>(c.state));
        EXPECT_EQ(character->lastTrigger, c.trigger) << static_cast<int>(c.state);
    }
    EXPECT_FLOAT_EQ(character->floats["JumpSpeed"], 0.53199995f);
    for (int i = 0; i < 12; ++i) {
        PlayerController::OnPlayerStateChanged.Invoke(static_cast<int>(ObjectState::DoActionNormalRight));
        const std::string& strike = character->lastTrigger;
        ASSERT_EQ(strike.size(), 7u);
        EXPECT_EQ(strike.substr(0, 6), "Strike");
        EXPECT_TRUE(strike[6] >= '1' && strike[6] <= '3') << strike;
    }
    // Already idling: no new trigger.
    character->baseLayerState = "idle";
    character->lastTrigger.clear();
    PlayerController::OnPlayerStateChanged.Invoke(static_cast<int>(ObjectState::Idle));
    EXPECT_TRUE(character->lastTrigger.empty());
}

TEST_F(AnimationDriverTest, TheCameraAnimatorSetsATriggerPerScreen) {
    engine::GameObject::Create("GameManager")->AddComponent<GameStateManager>();
    auto* camera = engine::GameObject::Create("Camera")->AddComponent<CameraAnimator>();
    RunFrames(1);
    GameStateManager::Idle();
    GameStateManager::LoadGame();
    GameStateManager::Ready();
    GameStateManager::Play();
    GameStateManager::WaitComplete();
    const std::vector<std::string> expected{"Main", "LoadGame", "InGame", "Result"};
    EXPECT_EQ(camera->anim, expected) << "Play sets none";
    EXPECT_STREQ(CameraAnimator::TriggerFor(GameState::LoadData), "LoadMain");
    EXPECT_STREQ(CameraAnimator::TriggerFor(GameState::GameOver), "Result");
    EXPECT_STREQ(CameraAnimator::TriggerFor(GameState::Shop), "");
}

}  // namespace
