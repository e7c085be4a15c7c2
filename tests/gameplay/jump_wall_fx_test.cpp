/*
 * Moves a note through its states and checks how its jump mark or wall answers. Die spends the
 * effect: the mark flashes to its spent colour and bobs, the wall hides its whole shape and lets
 * its bricks fly. A later Init makes it ready again for reuse. The fixture supplies a bare note
 * and an effect manager with one particle system, and each test adds the parts it needs. Several
 * objects are wired while inactive, so that their components wake with their references in place.
 */
#include "gameplay/JumpObjectFx.h"
#include "gameplay/WallFxComponent.h"
#include "tests/support/GameTest.h"

#include "gameplay/EffectManager.h"
#include "gameplay/NoteComponent.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Physics.h"

#include <glm/gtc/epsilon.hpp>

namespace {

class JumpWallFxTest : public GameTest {
protected:
    NoteComponent* note = nullptr;
    engine::ParticleSystem* element = nullptr;

    void SetUp() override {
        GameTest::SetUp();
        engine::GameObject* root = engine::GameObject::Create("Effects");
        // Kept inactive until the particle system is in the list, so the manager does not wake
        // with an empty one.
        root->SetActive(false);
        auto* effects = root->AddComponent<EffectManager>();
        element = engine::GameObject::Create("Element", &root->transform())->AddComponent<engine::ParticleSystem>();
        // With no start of its own, a particle count above zero would mean that something asked
        // for the effect.
        element->playOnAwake = false;
        effects->elementFx.emplace_back(element);
        root->SetActive(true);
        RunFrames(1);
        engine::GameObject* object = engine::GameObject::Create("Note");
        object->transform().SetPosition({0.0f, 0.0f, 40.0f});
        note = object->AddComponent<NoteComponent>();
    }
};

TEST_F(JumpWallFxTest, ATakenJumpMarkFlashesOutAndBobsWithoutTheEffectManager) {
    engine::GameObject* mark = engine::GameObject::Create(JumpObjectFx::MarkName, &note->transform());
    auto* sprite = engine::GameObject::Create("Arrow", &mark->transform())->AddComponent<engine::SpriteRenderer>();
    const glm::vec4 lit{1.0f, 0.5f, 0.0f, 1.0f};
    sprite->color = lit;
    auto* fx = note->gameObject().AddComponent<JumpObjectFx>();
    // Switched on deliberately: the zero particle count after Die then shows that a jump mark
    // ignores the setting.
    fx->useFxManager = true;
    fx->mark = mark;
    // Records the sprite's colour at this moment as the lit one, so the colour has to be set
    // before the call.
    fx->Light(*sprite);
    ASSERT_EQ(fx->changeColors.size(), 1u);
    const glm::vec4 spent{0.1f, 0.1f, 0.3f, 1.0f};
    // Replaces the spent colour with a known one for the check after the flash.
    fx->changeColors[0].deactiveColor = spent;
    // Blanked so that the lit colour seen after Start has to come from the record made by Light.
    sprite->color = glm::vec4(0.0f);
    note->SetState(ObjectState::Start);
    EXPECT_EQ(sprite->color, lit);
    note->SetState(ObjectState::Die);
    EXPECT_EQ(element->particleCount(), 0) << "a jump mark never asks the effect manager";
    RunSeconds(0.05);
    // After 0.05 s the mark is caught in mid-bob, between 0.1 and the full depth in deepBource.
    EXPECT_LT(mark->transform().localPosition().y, 0.0f + fx->deepBource + 1e-4f);
    EXPECT_GT(mark->transform().localPosition().y, 0.1f) << "on its way to the bob's depth";
    // By 0.35 s in total both the flash and the bob are over, so colour and height can be checked
    // at their end values.
    RunSeconds(0.3);
    EXPECT_TRUE(glm::all(glm::epsilonEqual(sprite->color, spent, 1e-4f)));
    EXPECT_NEAR(mark->transform().localPosition().y, 0.0f, 1e-4f) << "the bob comes back";
    // Moved off by hand, since the bob has already ended at zero and Init would otherwise have
    // nothing to put right.
    mark->transform().SetLocalPosition({0.0f, 0.3f, 0.0f});
    note->SetState(ObjectState::Init);
    EXPECT_EQ(mark->transform().localPosition(), glm::vec3(0.0f));
}

TEST_F(JumpWallFxTest, ASpentJumpMarkIsLitAgainWhenItsNoteIsSetUpForItsNextUse) {
    // Wired as the road's mark is, before it wakes.
    note->gameObject().SetActive(false);
    auto* sprite = engine::GameObject::Create("Arrow", &note->transform())->AddComponent<engine::SpriteRenderer>();
    const glm::vec4 lit{1.0f, 0.5f, 0.0f, 1.0f};
    sprite->color = lit;
    auto* fx = note->gameObject().AddComponent<JumpObjectFx>();
    fx->Light(*sprite);
    auto* setUp = note->gameObject().AddComponent<NoteActionByState>();
    setUp->applyState = ObjectState::Init;
    // Ties the relighting to the action's applyState, here Init. The test above leaves lightOn
    // unset, and there Start brings the lit colour back.
    fx->lightOn = setUp;
    note->gameObject().SetActive(true);
    note->SetState(ObjectState::Die);
    RunSeconds(0.3);
    // Makes sure the colour really changed; without that the last check would pass on a mark that
    // had never been spent.
    ASSERT_NE(sprite->color, lit) << "spent";
    note->SetState(ObjectState::Init);
    EXPECT_EQ(sprite->color, lit);
}

TEST_F(JumpWallFxTest, TheFlashPassesWhiteOnTheWayToTheSpentColour) {
    auto* sprite = engine::GameObject::Create("Arrow")->AddComponent<engine::SpriteRenderer>();
    // Red to blue, neither with any green in it, so a green value above 0.8 can come only from the
    // white passed in between.
    const ChangeColorObject change{sprite, {1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f}};
    change.Deactivate(1.0f);
    RunSeconds(0.2);
    EXPECT_GT(sprite->color.g, 0.8f) << "near white at a fifth of the way";
}

TEST_F(JumpWallFxTest, ABurstWallStandsAgainExactlyAsItWasBuilt) {
    // Installed here because the bricks are real bodies that have to fly, unlike the jump marks.
    engine::Physics::Install();
    engine::GameObject* render = engine::GameObject::Create(NoteComponent::RenderName, &note->transform());
    engine::GameObject* pieces = engine::GameObject::Create(WallFxComponent::PiecesName, &note->transform());
    // Wired as the road's wall is, before it wakes.
    note->gameObject().SetActive(false);
    auto* wall = note->gameObject().AddComponent<WallFxComponent>();
    wall->RenderObjects.emplace_back(render);
    std::vector<engine::GameObject*> bricks;
    for (int i = 0; i < 3; ++i) {
        engine::GameObject* brick = engine::GameObject::Create("Brick", &pieces->transform());
        // The bricks differ in place (x 0, 0.3, 0.6) and in turn (0, 10, 20 degrees), so a brick
        // given another's record on its return would show.
        brick->transform().SetLocalPosition({static_cast<float>(i) * 0.3f, 0.2f, 0.0f});
        brick->transform().SetLocalEulerAngles({0.0f, 10.0f * static_cast<float>(i), 0.0f});
        auto* body = brick->AddComponent<engine::Rigidbody>();
        // The bricks start out held; Die must free them and Init must hold them again.
        body->isKinematic = true;
        wall->rigidbodies.emplace_back(body);
        bricks.push_back(brick);
    }
    note->gameObject().SetActive(true);
    // Waking has recorded one root position per body, in the order of rigidbodies. The loop at the
    // end indexes this list by brick, so a wrong size stops the test here.
    ASSERT_EQ(wall->rootPosition.size(), 3u);
    note->SetState(ObjectState::Die);
    EXPECT_FALSE(render->activeSelf());
    RunSeconds(0.2);
    for (engine::GameObject* brick : bricks) {
        EXPECT_FALSE(brick->GetComponent<engine::Rigidbody>()->isKinematic);
        // Bricks start at local z 0, so a positive z means they flew forward along the road's
        // axis.
        EXPECT_GT(brick->transform().localPosition().z, 0.05f) << "blown away from behind";
    }
    note->SetState(ObjectState::Init);
    EXPECT_TRUE(render->activeSelf());
    for (std::size_t i = 0; i < bricks.size(); ++i) {
        EXPECT_TRUE(bricks[i]->GetComponent<engine::Rigidbody>()->isKinematic);
        EXPECT_EQ(bricks[i]->transform().localPosition(), wall->rootPosition[i]);
        const glm::vec3 turned = bricks[i]->transform().localEulerAngles();
        // Compared with a small tolerance, as angles read back from a rotation can differ by
        // rounding, while the position has to match exactly.
        EXPECT_TRUE(glm::all(glm::epsilonEqual(turned, wall->rootRotation[i], 1e-4f))) << i;
    }
}

}  // namespace
