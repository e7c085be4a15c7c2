/*
 * Checks that installing the fixed-step hook a second time adds no extra stepping, and that a
 * static reset restores the default gravity and stops stepping until the next install.
 */
#include "PhysicsTestKit.h"

#include "platform/physics/Rigidbody.h"

namespace {

using engine::Physics;
using engine::Rigidbody;

class PhysicsInstallTest : public physics_test::PhysicsTest {};

TEST_F(PhysicsInstallTest, InstallingTwiceStepsOnceAndResetNeedsInstallAgain) {
    Physics::Install();
    auto* body = engine::GameObject::Create("debris")->AddComponent<Rigidbody>();
    body->useGravity = false;
    body->velocity = {0.0f, 0.0f, 1.0f};
    // The fixture has already installed the hook once, so a hook added twice would run 100 steps
    // and leave z at 2.
    RunFrames(60);
    EXPECT_NEAR(body->transform().position().z, 1.0f, 1e-4f);  // 50 steps of 0.02 s

    Physics::SetGravity({0.0f, 1.0f, 0.0f});
    engine::StaticReset::ResetAll();
    EXPECT_EQ(Physics::gravity(), glm::vec3(0.0f, -9.81f, 0.0f));
    auto* again = engine::GameObject::Create("debris")->AddComponent<Rigidbody>();
    RunFrames(10);
    EXPECT_EQ(again->transform().position(), glm::vec3(0.0f));  // no hook until installed
    Physics::Install();
    RunFrames(10);
    EXPECT_LT(again->transform().position().y, 0.0f);
}

}  // namespace
