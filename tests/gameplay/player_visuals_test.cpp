#include "gameplay/PlayerSkinChanged.h"
#include "tests/support/GameTest.h"

#include "gameplay/PlayerAnimator.h"
#include "gameplay/NoteComponent.h"
#include "gameplay/PlayerFxComponent.h"
#include "gameplay/RoadLook.h"
#include "platform/engine/GameObject.h"

namespace {

using Velora::Data::BallData;

class PlayerVisualsTest : public GameTest {
protected:
    engine::GameObject* ball = nullptr;
    engine::GameObject* anchor = nullptr;
    PlayerFxComponent* fx = nullptr;
    PlayerSkinChanged* skins = nullptr;

    void SetUp() override {
        GameTest::SetUp();
        ball = engine::GameObject::Create("Ball");
        anchor = engine::GameObject::Create("Render", &ball->transform());
        fx = ball->AddComponent<PlayerFxComponent>();
        skins = ball->AddComponent<PlayerSkinChanged>();
        skins->ballRender = anchor;
    }

    static BallDatas::Entry Ball(const std::string& skin) {
        auto entry = std::make_shared<BallData>(1, skin, skin, "", true, true, false, 0, UnlockType::Default);
        entry->ball = skin;
        return entry;
    }
};

TEST_F(PlayerVisualsTest, ChoosingABallPutsItsSkinUnderTheAnchorAndHandsOverItsTrails) {
    BallDatas::OnChanged.Invoke(Ball("ball_mint"), {});
    ASSERT_EQ(anchor->transform().children().size(), 1u);
    engine::GameObject* first = &anchor->transform().children()[0]->gameObject();
    EXPECT_EQ(fx->jumpTrail.size(), 1u);
    EXPECT_EQ(fx->trails.size(), 1u);
    BallDatas::OnChanged.Invoke(Ball("ball_mint"), {});
    ASSERT_EQ(anchor->transform().children().size(), 1u);
    EXPECT_NE(&anchor->transform().children()[0]->gameObject(), first) << "the same ball is rebuilt";
    EXPECT_NE(RoadLook::BallColor("ball_mint"), RoadLook::BallColor("ball_ember"));
    EXPECT_NE(RoadLook::BallColor("shop_ball_7"), RoadLook::BallColor("shop_ball_8")) << "unnamed balls differ too";
}

TEST_F(PlayerVisualsTest, TheJumpTrailStrengthensWithTheStreakOncePerSegmentUnlessPerfect) {
    fx->jumpTrailStartAlpha = 51.0f;
    fx->jumpTrailMaxAlpha = 255.0f;
    EXPECT_FLOAT_EQ(fx->JumpTrailAlpha(0), 0.2f);
    EXPECT_FLOAT_EQ(fx->JumpTrailAlpha(10), 0.6f);
    EXPECT_FLOAT_EQ(fx->JumpTrailAlpha(40), 1.0f);
    BallDatas::OnChanged.Invoke(Ball("ball_default"), {});
    ASSERT_EQ(fx->jumpTrail.size(), 1u);
    engine::TrailRenderer& trail = *fx->jumpTrail[0].Get();
    engine::GameObject* note = engine::GameObject::Create("Note");
    auto* component = note->AddComponent<NoteComponent>();
    const auto hit = [&](int segment, bool perfect) { fx->PlayerController_OnPlayerHitSuccess(segment, *component, perfect); };
    hit(3, false);
    EXPECT_FLOAT_EQ(trail.colorGradient.alphaKeys.front().alpha, 0.2f);
    trail.colorGradient.alphaKeys.front().alpha = 0.0f;
    hit(3, false);
    EXPECT_FLOAT_EQ(trail.colorGradient.alphaKeys.front().alpha, 0.0f) << "a second normal hit on the segment";
    hit(3, true);
    EXPECT_FLOAT_EQ(trail.colorGradient.alphaKeys.front().alpha, 0.2f) << "a perfect one updates again";
}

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

}  // namespace
