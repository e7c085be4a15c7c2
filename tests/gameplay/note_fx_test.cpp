/*
 * Plays note states against three effect components and checks what is seen: a particle burst, a
 * gate's glass, a thrown enemy. The fixture has an effect manager with three particle systems, so
 * a test can tell which one was asked for by its index. Its note stands at (1, 0, 20), and each
 * test adds its component and then drives it through SetState. Physics is installed just for the
 * enemy, whose body has to move.
 */
#include "gameplay/NoteFxComponent.h"
#include "tests/support/GameTest.h"

#include "gameplay/EffectManager.h"
#include "gameplay/EnemyRagdoll.h"
#include "gameplay/NoteComponent.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Physics.h"

namespace {

class NoteFxTest : public GameTest {
protected:
    NoteComponent* note = nullptr;
    // In the same order as the manager's elementFx, so elementFxIndex also indexes this list.
    std::vector<engine::ParticleSystem*> elements;

    void SetUp() override {
        GameTest::SetUp();
        engine::GameObject* root = engine::GameObject::Create("Effects");
        // Held inactive so that the manager wakes with its three systems already listed.
        root->SetActive(false);
        auto* effects = root->AddComponent<EffectManager>();
        for (int i = 0; i < 3; ++i) {
            auto* system = engine::GameObject::Create("Element", &root->transform())->AddComponent<engine::ParticleSystem>();
            system->playOnAwake = false;
            effects->elementFx.emplace_back(system);
        }
        root->SetActive(true);
        RunFrames(1);
        for (const auto& handle : effects->elementFx) elements.push_back(handle.Get());
        engine::GameObject* object = engine::GameObject::Create("Note");
        object->transform().SetPosition({1.0f, 0.0f, 20.0f});
        note = object->AddComponent<NoteComponent>();
    }
};

TEST_F(NoteFxTest, ADyingNoteAsksTheEffectManagerForItsElementEffectAtItsPlace) {
    auto* fx = note->gameObject().AddComponent<NoteFxComponent>();
    fx->elementFxIndex = 2;
    fx->offset = {0.0f, 0.5f, 0.0f};
    note->SetState(ObjectState::Start);
    EXPECT_EQ(elements[2]->particleCount(), 0) << "nothing at the start";
    note->SetState(ObjectState::Die);
    EXPECT_EQ(elements[2]->particleCount(), 1);
    // The note's place (1, 0, 20) plus the offset (0, 0.5, 0).
    EXPECT_EQ(elements[2]->transform().position(), glm::vec3(1.0f, 0.5f, 20.0f));
    EXPECT_EQ(elements[0]->particleCount(), 0);
}

TEST_F(NoteFxTest, AGatesGlassStandsUntilItIsPassed) {
    engine::GameObject* glass = engine::GameObject::Create(GateFxComponent::GlassName, &note->transform());
    auto* gate = note->gameObject().AddComponent<GateFxComponent>();
    gate->glass = glass;
    gate->elementFxIndex = 1;
    // Hidden by hand, so that seeing it after Start proves that Start shows it.
    glass->SetActive(false);
    note->SetState(ObjectState::Start);
    EXPECT_TRUE(glass->activeSelf());
    note->SetState(ObjectState::Die);
    EXPECT_FALSE(glass->activeSelf());
    // The gate plays its element effect as well as hiding the glass.
    EXPECT_EQ(elements[1]->particleCount(), 1);
}

TEST_F(NoteFxTest, AHitEnemyIsThrownAwayAndStandsAgainAtItsNextUse) {
    // Debris bodies move with the physics steps.
    engine::Physics::Install();
    engine::GameObject* figure = engine::GameObject::Create("Enemy", &note->transform());
    engine::GameObject* part = engine::GameObject::Create("Body", &figure->transform());
    part->transform().SetLocalPosition({0.3f, 0.3f, 0.0f});
    auto* body = part->AddComponent<engine::Rigidbody>();
    body->mass = 40.0f;
    figure->AddComponent<EnemyRagdoll>();
    note->gameObject().AddComponent<EnemyFxController>();
    // The test never set this flag, so the enemy components are what hold the body still until a
    // hit.
    EXPECT_TRUE(body->isKinematic);
    // Set before the state change that uses it. The contact lies one unit nearer than the note, so
    // away from it means towards larger z.
    note->contactPosition = {1.0f, 0.0f, 19.0f};
    // The hit state itself throws the enemy; no Die is needed.
    note->SetState(ObjectState::DoActionPerfectLeft);
    EXPECT_FALSE(body->isKinematic);
    RunSeconds(0.2);
    EXPECT_GT(part->transform().position().z, 20.0f) << "away from the contact";
    EXPECT_GT(part->transform().localPosition().y, 0.3f) << "and up";
    note->SetState(ObjectState::Init);
    EXPECT_TRUE(body->isKinematic);
    // Must match exactly the local place given before the ragdoll was added.
    EXPECT_EQ(part->transform().localPosition(), glm::vec3(0.3f, 0.3f, 0.0f));
}

}  // namespace
