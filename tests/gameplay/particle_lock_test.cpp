/*
 * Runs a particle effect and a material fade through timed frames and checks their state between
 * the waits. The waits add up within a test, so changing one RunSeconds moves the moment of the
 * checks after it.
 */
#include "gameplay/ParticleLockAt.h"
#include "tests/support/GameTest.h"

#include "gameplay/FadeMaterial.h"
#include "platform/engine/GameObject.h"

namespace {

using ParticleLockTest = GameTest;

TEST_F(ParticleLockTest, EmittingPlaysBurstsOfThreeAndTheParticlesEndAtTheTarget) {
    engine::GameObject* anchor = engine::GameObject::Create("Counter");
    anchor->transform().SetLocalPosition({4.0f, 3.0f, 0.0f});
    engine::GameObject* object = engine::GameObject::Create("Coins");
    auto* system = object->AddComponent<engine::ParticleSystem>();
    system->playOnAwake = false;
    system->startSpeed = 0.0f;
    system->startLifetime = 2.0f;
    system->shapeRadius = 0.0f;
    auto* lock = object->AddComponent<ParticleLockAt>();
    lock->target = anchor;
    EXPECT_EQ(lock->BurstRepeats(10), 3);
    EXPECT_EQ(lock->BurstRepeats(2), 1);
    // Ten asked for give 10 / 3 = 3 bursts of three, so 9 particles exist while NumParticlesAlive
    // holds the 10 requested.
    lock->Emit(10, glm::vec3(0.0f));
    RunSeconds(0.1);
    EXPECT_EQ(system->particleCount(), 9);
    EXPECT_EQ(lock->NumParticlesAlive, 10);
    int done = 0;
    auto listening = lock->OnEmitDone.Add([&done](int) { ++done; });
    // This ends at 0.95 s, just before the last second of the 2 s lifetime. The next wait reaches
    // 1.1 s, when the 5 units to (4, 3, 0) have begun to shrink.
    RunSeconds(0.85);
    ASSERT_GT(system->particleCount(), 0);
    EXPECT_FLOAT_EQ(glm::distance(system->particles()[0].position, glm::vec3(0.0f)), 0.0f) << "still, until its last second";
    RunSeconds(0.15);
    ASSERT_GT(system->particleCount(), 0);
    const float left = glm::distance(system->particles()[0].position, glm::vec3(4.0f, 3.0f, 0.0f));
    EXPECT_GT(left, 0.0f);
    EXPECT_LT(left, 5.0f) << "on its way to the counter";
    RunSeconds(1.0);
    EXPECT_EQ(system->particleCount(), 0);
    EXPECT_GE(done, 9);
    EXPECT_EQ(lock->NumParticlesAlive, 0);
}

TEST_F(ParticleLockTest, AFadingMaterialReenabledMidwayStartsAgainFromClear) {
    engine::GameObject* object = engine::GameObject::Create("Sign");
    object->SetActive(false);
    object->AddComponent<engine::MeshRenderer>(engine::Mesh::CreateQuad(), engine::Material::Create());
    auto* fade = object->AddComponent<FadeMaterial>();
    // Set while the object is inactive, so the duration is in place before the first enabling.
    fade->colorDuration = 1.0f;
    object->SetActive(true);
    RunSeconds(0.5);
    EXPECT_NEAR(fade->material()->color.a, 0.5f, 0.05f);
    object->SetActive(false);
    object->SetActive(true);
    // No frame has run since the object was enabled, so enabling itself must clear the alpha.
    EXPECT_FLOAT_EQ(fade->material()->color.a, 0.0f);
    RunSeconds(1.1);
    EXPECT_FLOAT_EQ(fade->material()->color.a, 1.0f);
}

}  // namespace
