/*
 * Feeds the ball's visual components the events they react to (ball changes, hits, move states,
 * game states) and checks the resulting trails, triggers and pose. The fixture's ball serves the
 * trail and skin tests, while the pose tests build their own skins with MakeSkin and advance them
 * with StepFor. Game states reach the animator through GameStateManager, so tests that use them
 * create that object first, and the skin before the states it has to hear.
 */
#include "gameplay/PlayerSkinChanged.h"
#include "tests/support/GameTest.h"

#include "gameplay/PlayerAnimator.h"
#include "gameplay/NoteComponent.h"
#include "gameplay/PlayerFxComponent.h"
#include "gameplay/RoadLook.h"
#include "core/GameStateManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Mesh.h"

#include <glm/gtc/quaternion.hpp>

namespace {

using Velora::Data::BallData;

class PlayerVisualsTest : public GameTest {
protected:
    engine::GameObject* ball = nullptr;
    engine::GameObject* anchor = nullptr;
    PlayerFxComponent* fx = nullptr;
    PlayerSkinChanged* skins = nullptr;

    // The base set-up comes first because the objects are created in the world it prepares. The
    // anchor must exist before it is given to skins as ballRender, the parent under which chosen
    // skins appear.
    void SetUp() override {
        GameTest::SetUp();
        ball = engine::GameObject::Create("Ball");
        anchor = engine::GameObject::Create("Render", &ball->transform());
        fx = ball->AddComponent<PlayerFxComponent>();
        skins = ball->AddComponent<PlayerSkinChanged>();
        skins->ballRender = anchor;
    }

    // Builds an entry whose ball field, set after construction, names the skin. The tests pass it
    // straight to BallDatas::OnChanged, so no catalogue of balls has to be loaded.
    static BallDatas::Entry Ball(const std::string& skin) {
        auto entry = std::make_shared<BallData>(1, skin, skin, "", true, true, false, 0, UnlockType::Default);
        entry->ball = skin;
        return entry;
    }
};

TEST_F(PlayerVisualsTest, ChoosingABallPutsItsSkinUnderTheAnchorAndHandsOverItsTrails) {
    BallDatas::OnChanged.Invoke(Ball("ball_mint"), {});
    ASSERT_EQ(anchor->transform().children().size(), 1u);
    // A handle, not an address: the rebuilt ball may take the old one's memory.
    const engine::Handle<engine::GameObject> first(&anchor->transform().children()[0]->gameObject());
    EXPECT_EQ(fx->jumpTrail.size(), 1u);
    EXPECT_EQ(fx->trails.size(), 1u);
    BallDatas::OnChanged.Invoke(Ball("ball_mint"), {});
    // Still one child: the second choice replaces the skin instead of adding another beside it.
    // The expired handle shows that it was a real rebuild, even though the ball's name did not
    // change.
    ASSERT_EQ(anchor->transform().children().size(), 1u);
    EXPECT_FALSE(first) << "the same ball is rebuilt";
    EXPECT_NE(RoadLook::BallColor("ball_mint"), RoadLook::BallColor("ball_ember"));
    EXPECT_NE(RoadLook::BallColor("shop_ball_7"), RoadLook::BallColor("shop_ball_8")) << "unnamed balls differ too";
}

TEST_F(PlayerVisualsTest, TheJumpTrailStrengthensWithTheStreakOncePerSegmentUnlessPerfect) {
    fx->jumpTrailStartAlpha = 51.0f;
    fx->jumpTrailMaxAlpha = 255.0f;
    // The two limits are given on a 0 to 255 scale: 51 / 255 = 0.2 and 255 / 255 = 1. A streak of
    // 10 lies halfway, 0.2 + 0.8 / 2 = 0.6, and at 40 the alpha stands at the maximum.
    EXPECT_FLOAT_EQ(fx->JumpTrailAlpha(0), 0.2f);
    EXPECT_FLOAT_EQ(fx->JumpTrailAlpha(10), 0.6f);
    EXPECT_FLOAT_EQ(fx->JumpTrailAlpha(40), 1.0f);
    // The trail comes with the skin, so a ball has to be chosen before jumpTrail has anything to
    // update.
    BallDatas::OnChanged.Invoke(Ball("ball_default"), {});
    ASSERT_EQ(fx->jumpTrail.size(), 1u);
    engine::TrailRenderer& trail = *fx->jumpTrail[0].Get();
    engine::GameObject* note = engine::GameObject::Create("Note");
    auto* component = note->AddComponent<NoteComponent>();
    const auto hit = [&](int segment, bool perfect) { fx->PlayerController_OnPlayerHitSuccess(segment, *component, perfect); };
    hit(3, false);
    EXPECT_FLOAT_EQ(trail.colorGradient.alphaKeys.front().alpha, 0.2f);
    // Zeroed by hand as a marker: if the next hit writes the alpha it returns to 0.2, and if the
    // hit is ignored the zero stays.
    trail.colorGradient.alphaKeys.front().alpha = 0.0f;
    hit(3, false);
    EXPECT_FLOAT_EQ(trail.colorGradient.alphaKeys.front().alpha, 0.0f) << "a second normal hit on the segment";
    hit(3, true);
    EXPECT_FLOAT_EQ(trail.colorGradient.alphaKeys.front().alpha, 0.2f) << "a perfect one updates again";
}

// The handlers are called directly, without a GameStateManager. CrossJump has no trigger of its
// own, so it must leave lastTrigger empty and not the earlier "Jump". The state handler takes the
// new state first and the one before it second.
TEST_F(PlayerVisualsTest, MoveStatesSetTheirTriggerAndOthersOnlyResetIt) {
    auto* animator = engine::GameObject::Create("Skin")->AddComponent<PlayerAnimator>();
    animator->OnPlayerMoveStateUpdate(MoveType::Jump, 0.5f);
    EXPECT_EQ(animator->lastTrigger, "Jump");
    animator->OnPlayerMoveStateUpdate(MoveType::CrossJump, 0.5f);
    EXPECT_EQ(animator->lastTrigger, "");
    animator->OnPlayerStateChanged(GameState::Ready, GameState::Init);
    EXPECT_EQ(animator->lastTrigger, "Reset");
    EXPECT_TRUE(animator->Bool("Init"));
    animator->OnPlayerStateChanged(GameState::Play, GameState::Ready);
    EXPECT_EQ(animator->lastTrigger, "Roll");
}

// A skin as the road look makes one: the animator on the skin, its mesh below.
struct Skin {
    PlayerAnimator* animator;
    engine::MeshRenderer* mesh;
    // The pose is read from the animator's own object, not from the mesh below it. Hiding is read
    // from the mesh's enabled flag instead.
    engine::Transform& at() const { return animator->transform(); }
};

// The mesh child is created before the animator is added, so the animator finds a complete skin
// from the start.
Skin MakeSkin() {
    engine::GameObject* skin = engine::GameObject::Create("Skin");
    engine::GameObject* mesh = engine::GameObject::Create("Mesh", &skin->transform());
    return {skin->AddComponent<PlayerAnimator>(), mesh->AddComponent<engine::MeshRenderer>(engine::Mesh::CreateSphere(8, 6))};
}

// Advances the animator by exactly the given time, whatever the frame length, by cutting the last
// step short: 0.07 s at 60 frames a second is four full steps and one of about 0.0033 s. The 1e-5
// margin stops rounding in t from adding a tiny extra step. dt must be above zero or the loop does
// not end.
void StepFor(PlayerAnimator& animator, float seconds, float dt = 1.0f / 60.0f) {
    for (float t = 0.0f; t < seconds - 1e-5f; t += dt) animator.Step(std::min(dt, seconds - t));
}

TEST_F(PlayerVisualsTest, TheMenusBobTheBallAndTheGameStillsIt) {
    engine::GameObject::Create("GameManager")->AddComponent<GameStateManager>();
    const Skin skin = MakeSkin();
    GameStateManager::Idle();
    // The waits add up to a quarter, a half and then a whole BobPeriod. The ball is on its way up
    // at the first, at BobHeight at the second and back at zero at the third.
    StepFor(*skin.animator, PlayerAnimator::BobPeriod * 0.25f);
    EXPECT_GT(skin.at().localPosition().y, 0.05f) << "risen a quarter breath in";
    EXPECT_GT(skin.at().localScale().y, 1.03f) << "breathing in";
    EXPECT_LT(skin.at().localScale().x, 1.0f);
    StepFor(*skin.animator, PlayerAnimator::BobPeriod * 0.25f);
    EXPECT_NEAR(skin.at().localPosition().y, PlayerAnimator::BobHeight, 1e-4f) << "top of the bob";
    StepFor(*skin.animator, PlayerAnimator::BobPeriod * 0.5f);
    EXPECT_NEAR(skin.at().localPosition().y, 0.0f, 1e-4f) << "one breath later it is back down";
    // In a level an idle ball waits still.
    GameStateManager::LoadGame();
    // The three states follow each other with no step between them, so the shrinking that loading
    // starts gets no time to run.
    GameStateManager::Init();
    GameStateManager::Ready();
    skin.animator->OnPlayerMoveStateUpdate(MoveType::Idle, 0.0f);
    // Half a period is where the menu bob stands highest, so a bob still running would show most
    // clearly here.
    StepFor(*skin.animator, PlayerAnimator::BobPeriod * 0.5f);
    EXPECT_EQ(skin.at().localPosition(), glm::vec3(0.0f));
    EXPECT_EQ(skin.at().localScale(), glm::vec3(1.0f));
}

TEST_F(PlayerVisualsTest, TheBallIsHiddenFromLoadingUntilTheLevelIsReady) {
    engine::GameObject::Create("GameManager")->AddComponent<GameStateManager>();
    const Skin skin = MakeSkin();
    GameStateManager::Idle();
    StepFor(*skin.animator, 0.5f);
    GameStateManager::LoadGame();
    StepFor(*skin.animator, PlayerAnimator::HideTime * 0.5f);
    EXPECT_TRUE(skin.mesh->enabled()) << "shrinking away";
    // The bound lies well under 1 because the menu's breathing can already narrow the ball
    // slightly. Only real shrinking takes it below 0.95.
    EXPECT_LT(skin.at().localScale().x, 0.95f);
    // One and a half HideTime have now passed since loading began, so the shrinking is over. The
    // mesh is switched off as well as scaled to zero.
    StepFor(*skin.animator, PlayerAnimator::HideTime);
    EXPECT_FALSE(skin.mesh->enabled());
    EXPECT_EQ(skin.at().localScale(), glm::vec3(0.0f));
    // Building the level, the road reports tiles under the hidden ball.
    GameStateManager::Init();
    // A move state alone must not bring the ball back. A whole second of Run passes and the mesh
    // stays off until Ready is announced.
    skin.animator->OnPlayerMoveStateUpdate(MoveType::Run, 0.0f);
    StepFor(*skin.animator, 1.0f);
    EXPECT_FALSE(skin.mesh->enabled()) << "still away while the level is set up";
    GameStateManager::Ready();
    // A single frame is enough to switch the mesh on, but the scale has to grow from near zero and
    // not jump to full size.
    StepFor(*skin.animator, 1.0f / 60.0f);
    EXPECT_TRUE(skin.mesh->enabled());
    EXPECT_GT(skin.at().localScale().x, 0.0f);
    EXPECT_LT(skin.at().localScale().x, 0.5f) << "growing back";
    StepFor(*skin.animator, PlayerAnimator::ShowTime);
    EXPECT_NEAR(skin.at().localScale().x, 1.0f, 1e-5f);
    EXPECT_TRUE(skin.animator->Bool("Init"));
}

TEST_F(PlayerVisualsTest, AJumpSquashesTheBallThenStretchesItAndRollingSpinsIt) {
    const Skin skin = MakeSkin();
    skin.animator->OnPlayerMoveStateUpdate(MoveType::Run, 0.0f);
    StepFor(*skin.animator, 0.25f);
    const glm::quat rolled = skin.at().localRotation();
    // Rolling makes one turn a second, so 0.25 s gives 360 * 0.25 = 90 degrees.
    EXPECT_NEAR(glm::degrees(glm::angle(rolled)), 90.0f, 0.1f) << "a quarter turn in a quarter second";
    EXPECT_EQ(skin.at().localScale(), glm::vec3(1.0f)) << "rolling keeps the ball round";
    skin.animator->OnPlayerMoveStateUpdate(MoveType::Jump, 0.5f);
    StepFor(*skin.animator, 0.07f);
    const glm::vec3 squashed = skin.at().localScale();
    EXPECT_NEAR(squashed.y, 0.68f, 0.01f);
    EXPECT_GT(squashed.x, 1.15f) << "flattened out sideways";
    // The volume is kept by widening the other two axes: with y at 0.68, x and z are 1 /
    // sqrt(0.68), about 1.21, and 1.21 * 0.68 * 1.21 is about 1. Flattening about the centre would
    // lift the foot, which is why the position drops too.
    EXPECT_NEAR(squashed.x * squashed.y * squashed.z, 1.0f, 1e-4f) << "as much ball as before";
    EXPECT_LT(skin.at().localPosition().y, -0.1f) << "its foot stays on the road";
    // Now 0.18 s into the jump, past the squash and into the stretch. The last wait reaches 0.48
    // s, where the scale must be exactly one again, with no remainder left over.
    StepFor(*skin.animator, 0.11f);
    EXPECT_GT(skin.at().localScale().y, 1.15f) << "stretched on the way up";
    EXPECT_NE(skin.at().localRotation(), rolled) << "and still spinning";
    StepFor(*skin.animator, 0.3f);
    EXPECT_EQ(skin.at().localScale(), glm::vec3(1.0f));
}

TEST_F(PlayerVisualsTest, APreviewedBallTurnsOnTheSpot) {
    engine::GameObject::Create("GameManager")->AddComponent<GameStateManager>();
    const Skin skin = MakeSkin();
    GameStateManager::Shop();
    EXPECT_TRUE(skin.animator->Bool("Preview"));
    StepFor(*skin.animator, 1.0f);
    const glm::vec3 facing = skin.at().localRotation() * glm::vec3(0.0f, 0.0f, 1.0f);
    // Turning +z by an angle a about the y axis gives (sin a, 0, cos a), so atan2(x, z) returns a
    // in degrees after conversion. After one second that equals the speed itself, as long as the
    // speed stays below 180, where atan2 wraps.
    EXPECT_NEAR(glm::degrees(std::atan2(facing.x, facing.z)), skin.animator->previewTurnSpeed, 0.1f);
    EXPECT_EQ(skin.at().localScale(), glm::vec3(1.0f));
    GameStateManager::Idle();
    EXPECT_FALSE(skin.animator->Bool("Preview"));
}

// The game may go on to Play while Ready is still announced (the automatic
// player does): the rest of Ready's announcement comes after Play's.
TEST_F(PlayerVisualsTest, PlayGivenWhileReadyIsAnnouncedStillRollsTheBall) {
    engine::GameObject::Create("GameManager")->AddComponent<GameStateManager>();
    // Added before the skin exists, so this listener hears Ready ahead of the animator. The
    // animator is then told of Play first and of Ready afterwards, and the late Ready must not put
    // "Reset" in place of "Roll".
    auto start = GameStateManager::OnStateChanged.Add([](GameState current, GameState) {
        if (current == GameState::Ready) GameStateManager::Play();
    });
    const Skin skin = MakeSkin();
    GameStateManager::LoadGame();
    StepFor(*skin.animator, 0.5f);
    GameStateManager::Ready();
    EXPECT_EQ(skin.animator->Clip(), "Roll");
    EXPECT_EQ(skin.animator->lastTrigger, "Roll");
    EXPECT_TRUE(skin.animator->Bool("Init")) << "Ready's flag still holds";
    StepFor(*skin.animator, PlayerAnimator::ShowTime);
    EXPECT_TRUE(skin.mesh->enabled());
    EXPECT_NEAR(skin.at().localScale().x, 1.0f, 1e-5f) << "grown back from hiding";
    // glm::angle gives radians, so the ball must have turned more than about 57 degrees since the
    // roll began.
    EXPECT_GT(glm::angle(skin.at().localRotation()), 1.0f) << "and rolling";
}

// The same second of game time, in frames of any length, draws the same ball.
TEST_F(PlayerVisualsTest, TheBallsPoseDoesNotHangOnTheFrameRate) {
    const struct {
        MoveType move;
        float seconds;
    } cases[] = {{MoveType::Idle, 1.13f}, {MoveType::Jump, 0.11f}, {MoveType::Jump, 0.27f}, {MoveType::Run, 0.8f}};
    for (const auto& c : cases) {
        const Skin slow = MakeSkin(), fast = MakeSkin();
        // The list copies the Skin structs, but they hold pointers, so the animators that get the
        // move are the ones stepped below.
        for (const Skin& skin : {slow, fast}) skin.animator->OnPlayerMoveStateUpdate(c.move, 0.5f);
        StepFor(*slow.animator, c.seconds, 1.0f / 24.0f);
        StepFor(*fast.animator, c.seconds, 1.0f / 144.0f);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(slow.at().localScale()[axis], fast.at().localScale()[axis], 1e-4f) << c.seconds;
            EXPECT_NEAR(slow.at().localPosition()[axis], fast.at().localPosition()[axis], 1e-4f) << c.seconds;
        }
        EXPECT_NEAR(glm::angle(slow.at().localRotation()), glm::angle(fast.at().localRotation()), 1e-3f) << c.seconds;
    }
}

}  // namespace
