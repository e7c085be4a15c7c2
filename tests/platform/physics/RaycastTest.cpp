/*
 * Casts rays through the physics world and checks which collider comes back, with its distance,
 * point and normal. The fixture resets the engine around each test, so a ray meets just the
 * colliders that test built.
 */
#include "PhysicsTestKit.h"

#include "platform/physics/LayerMask.h"

namespace {

using engine::LayerMask;
using engine::Physics;
using engine::RaycastHit;
using engine::TriggerQuery;
using physics_test::PhysicsTest;

class RaycastTest : public PhysicsTest {};

TEST_F(RaycastTest, FindsTheNearestSurfaceWithPointAndNormal) {
    auto* far = Box("far", {0.0f, 0.0f, 10.0f});
    auto* near = Ball("near", {0.0f, 0.0f, 5.0f}, 1.0f);
    RaycastHit hit;
    // The ball's surface lies at 5 - 1 = 4. Distances are in world units, so a direction of length
    // 2 must not halve the result.
    ASSERT_TRUE(Physics::Raycast(glm::vec3(0.0f), {0.0f, 0.0f, 2.0f}, 100.0f, hit));  // direction need not be unit
    EXPECT_EQ(hit.collider, near);
    EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(hit.point, glm::vec3(0, 0, 4)), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(hit.normal, glm::vec3(0, 0, -1)), 0.0f, 1e-4f);

    // A disabled collider no longer stops the ray, which goes on to the box face at 10 - 0.5 =
    // 9.5, out of reach for a ray of 9.
    near->SetEnabled(false);
    ASSERT_TRUE(Physics::Raycast(glm::vec3(0.0f), {0.0f, 0.0f, 1.0f}, hit));
    EXPECT_EQ(hit.collider, far);
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
    EXPECT_FALSE(Physics::Raycast(glm::vec3(0.0f), {0.0f, 0.0f, 1.0f}, 9.0f, hit));
}

TEST_F(RaycastTest, HitsATurnedTileOnTopWithItsUpNormal) {
    // A tile tipped 30 degrees about x: the ray from above meets its turned top face.
    auto* tile = Box("tile", glm::vec3(0.0f), {2.0f, 0.2f, 2.0f});
    tile->transform().SetEulerAngles({30.0f, 0.0f, 0.0f});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0.0f, 5.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 10.0f, hit));
    EXPECT_NEAR(glm::distance(hit.normal, tile->transform().up()), 0.0f, 1e-4f);
    // Straight down through the centre, the half thickness of 0.1 measures 0.1 / cos 30 = 0.1155,
    // so the hit is at about 4.8845.
    EXPECT_NEAR(hit.distance, 5.0f - 0.1f / std::cos(glm::radians(30.0f)), 1e-4f);
}

TEST_F(RaycastTest, SkipsMaskedTriggersAndBadRays) {
    auto* trigger = Box("trigger", {0.0f, 0.0f, 2.0f});
    trigger->SetTrigger(true);
    auto* masked = Box("masked", {0.0f, 0.0f, 4.0f});
    masked->gameObject().SetLayer(3);
    auto* solid = Box("solid", {0.0f, 0.0f, 6.0f});
    RaycastHit hit;

    // The mask drops the box on layer 3 and Ignore drops the trigger. With the defaults, the
    // trigger at 2 is hit first.
    ASSERT_TRUE(Physics::Raycast(glm::vec3(0.0f), {0, 0, 1}, 100.0f, hit, LayerMask::FromLayer(0), TriggerQuery::Ignore));
    EXPECT_EQ(hit.collider, solid);
    ASSERT_TRUE(Physics::Raycast(glm::vec3(0.0f), {0, 0, 1}, 100.0f, hit));
    EXPECT_EQ(hit.collider, trigger);

    EXPECT_FALSE(Physics::Raycast(glm::vec3(0.0f), glm::vec3(0.0f), 100.0f, hit));
    EXPECT_FALSE(Physics::Raycast(glm::vec3(0.0f), {0, 0, 1}, -1.0f, hit));
    EXPECT_FALSE(Physics::Raycast(glm::vec3(std::nanf("")), {0, 0, 1}, 100.0f, hit));
}

TEST_F(RaycastTest, EqualDistancesGoToTheEarlierCollider) {
    // Both front faces lie at 2.5, so creation order alone decides.
    auto* first = Box("first", {0.0f, 0.0f, 3.0f});
    Box("second", {0.0f, 0.0f, 3.0f});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(glm::vec3(0.0f), {0, 0, 1}, 100.0f, hit));
    EXPECT_EQ(hit.collider, first);
}

}  // namespace
