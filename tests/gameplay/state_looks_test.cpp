// A stage played in the start scene: the game's own state changes reach the
// ball's look and the camera's framing, as a player would see them.
#include "core/DataManager.h"
#include "core/GameCoreManager.h"
#include "core/GameScene.h"
#include "core/GameStateManager.h"
#include "core/StageData.h"
#include "core/StageDatas.h"
#include "gameplay/CameraAnimator.h"
#include "gameplay/PlayerAnimator.h"
#include "gameplay/PlayerController.h"
#include "gameplay/PlayerMoveController.h"
#include "gameplay/VisualFactory.h"
#include "platform/engine/GameObject.h"
#include "platform/render/MeshRenderer.h"
#include "tests/support/HeadlessGameTest.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace {

class StateLooksTest : public HeadlessGameTest {
protected:
    // Goes from the current player through its move controller to the rendered part and takes the
    // first skin below it. A missing link gives null, so tests assert on the result once before
    // using it freely.
    PlayerAnimator* Skin() const {
        const PlayerController* player = PlayerController::Current();
        if (player == nullptr || player->moveController == nullptr || player->moveController->subRender == nullptr) return nullptr;
        const auto skins = player->moveController->subRender->GetComponentsInChildren<PlayerAnimator>(true);
        return skins.empty() ? nullptr : skins.front();
    }

    // One enabled mesh is enough to count as drawn, so a skin is hidden only when every mesh under
    // it is disabled.
    static bool Drawn(const PlayerAnimator& skin) {
        const auto meshes = skin.gameObject().GetComponentsInChildren<engine::MeshRenderer>(true);
        return std::any_of(meshes.begin(), meshes.end(), [](const engine::MeshRenderer* mesh) { return mesh->enabled(); });
    }

    static CameraAnimator* Framing() {
        engine::GameObject* camera = engine::GameObject::Find(VisualFactory::CameraName);
        return camera ? camera->GetComponent<CameraAnimator>() : nullptr;
    }
};

// The bodies floating in the sky are round: the cut gems are what the road
// gives to take, and the sky must not look like more of them.
TEST_F(StateLooksTest, TheSkyBodiesAreRoundNotCutGems) {
    GameScene::Build();
    ASSERT_TRUE(RunUntil([] { return DataManager::IsLoaded() && GameStateManager::CurrentState() == GameState::Idle; }));
    for (const char* name : {"Beacon", VisualFactory::LanternName}) {
        SCOPED_TRACE(name);
        const engine::GameObject* body = engine::GameObject::Find(name);
        ASSERT_NE(body, nullptr);
        const auto* renderer = body->GetComponent<engine::MeshRenderer>();
        ASSERT_NE(renderer, nullptr);
        ASSERT_TRUE(renderer->mesh);
        const auto& points = renderer->mesh->positions();
        // On an empty list minmax_element returns the end, which must not be dereferenced below.
        ASSERT_FALSE(points.empty());
        // Compares the points closest to and farthest from the mesh's own origin. Points at 1.0
        // and 0.8 would differ by 0.2, far over the 0.001 allowed.
        const auto [nearest, farthest] = std::minmax_element(points.begin(), points.end(), [](const glm::vec3& a, const glm::vec3& b) {
            return glm::length(a) < glm::length(b);
        });
        EXPECT_NEAR(glm::length(*nearest), glm::length(*farthest), 1e-3f) << "every point as far from the middle";
    }
}

TEST_F(StateLooksTest, ARunShowsTheBallAndFramesTheCameraByState) {
    GameScene::Build();
    ASSERT_TRUE(RunUntil([] { return DataManager::IsLoaded() && GameStateManager::CurrentState() == GameState::Idle; }));
    RunSeconds(0.5);
    ASSERT_NE(Skin(), nullptr);
    ASSERT_NE(Framing(), nullptr);
    EXPECT_EQ(Skin()->Clip(), "Idle");
    EXPECT_GT(Skin()->transform().localPosition().y, 0.0f) << "bobbing on the main screen";
    EXPECT_EQ(Framing()->Target(), "Main");

    const auto stage = DataManager::StageDatas()->Find("sunrise_run");
    ASSERT_TRUE(stage);
    stage->SetLevelMode(LevelMode::Easy);
    DataManager::StageDatas()->SetCurrent(stage);
    // Nothing in this test touches the screen, so the run has to play itself to its end.
    GameCoreManager::SetIsAuto(true);
    GameStateManager::LoadGame();
    bool shownWhileLoading = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            // The condition runs again and again while the stage loads, so it also serves as a
            // probe. Frames up to HideTime into the clip are left out, as the ball may still be
            // seen then; one drawn frame after that keeps the flag set.
            if (Skin()->ClipTime() > PlayerAnimator::HideTime)
                shownWhileLoading = shownWhileLoading || Drawn(*Skin());
            return GameStateManager::CurrentState() == GameState::Ready;
        },
        3600));
    EXPECT_FALSE(shownWhileLoading) << "hidden through loading and set-up";
    EXPECT_EQ(Framing()->Target(), "InGame");
    // The ball is looked at one frame after Ready is seen, which gives the skin a frame to answer
    // the state change.
    RunFrames(1);
    EXPECT_TRUE(Drawn(*Skin())) << "back once the level is ready";

    GameStateManager::Play();
    float flattest = 1.0f;
    ASSERT_TRUE(RunUntil(
        [&] {
            // Keeps the smallest height scale seen during the run. A squash lasts only a moment,
            // so a single look at the end would miss it; 0.8 means at least a fifth flatter than
            // the starting 1.0.
            flattest = std::min(flattest, Skin()->transform().localScale().y);
            return GameStateManager::CurrentState() == GameState::WaitComplete;
        },
        60 * 300));
    EXPECT_LT(flattest, 0.8f) << "the jumps squash the ball";
    EXPECT_EQ(Framing()->Target(), "Result");
}

}  // namespace
