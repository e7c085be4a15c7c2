/*
 * Checks how bodies turn gravity, forces, drag and spin into motion, and which bodies a step
 * leaves out. Some tests run whole frames and so go through the installed fixed-step hook; others
 * call the physics step directly with a length of their own, which makes the expected numbers easy
 * to work out. Impulses and velocity changes can be read from the velocity at once or after a
 * step, while continuous forces wait for the next step and are then used up.
 */
#include "PhysicsTestKit.h"

#include "platform/physics/Rigidbody.h"

namespace {

using engine::ForceMode;
using engine::GameObject;
using engine::Physics;
using engine::Rigidbody;
using physics_test::PhysicsTest;

class RigidbodyTest : public PhysicsTest {
protected:
    static Rigidbody* MakeBody(const glm::vec3& position) {
        GameObject* object = GameObject::Create("debris");
        object->transform().SetPosition(position);
        return object->AddComponent<Rigidbody>();
    }
    static glm::vec3 At(const Rigidbody& body) { return body.transform().position(); }
};

TEST_F(RigidbodyTest, FallsUnderGravityOncePerFixedStep) {
    Rigidbody* body = MakeBody(glm::vec3(0.0f));
    RunFrames(60);  // one second: 50 fixed steps of 0.02 s
    const float dt = 0.02f;
    const int steps = 50;
    // Velocity first, then position: y = -g dt^2 n (n + 1) / 2.
    EXPECT_NEAR(body->velocity.y, -9.81f * dt * steps, 1e-3f);
    // This comes to -5.0031. Moving before updating the velocity would sum n (n - 1) / 2 instead
    // and give about -4.807, well outside the tolerance.
    EXPECT_NEAR(At(*body).y, -9.81f * dt * dt * steps * (steps + 1) / 2.0f, 1e-3f);

    Physics::SetGravity({0.0f, 0.0f, 2.0f});
    body->velocity = glm::vec3(0.0f);
    // The step uses the length it is given, not the fixed 0.02 s: 2 * 0.5 = 1.
    Physics::Step(0.5f);
    EXPECT_NEAR(body->velocity.z, 1.0f, 1e-5f);
}

// The world walks its own list of bodies: one freed between steps drops
// out, those around it and those made later still move, each once.
TEST_F(RigidbodyTest, BodiesMadeAndFreedBetweenStepsMoveOnceEach) {
    Rigidbody* first = MakeBody(glm::vec3(0.0f));
    Rigidbody* freed = MakeBody(glm::vec3(0.0f));
    Rigidbody* last = MakeBody(glm::vec3(0.0f));
    Physics::Step(0.1f);
    // Frees the middle body of three, so that a slip in the list would show in a neighbour: one
    // skipped in the next step would have fallen for 0.1 s instead of 0.2 s, one stepped twice for
    // 0.3 s.
    engine::Object::DestroyImmediate(&freed->gameObject());
    Rigidbody* later = MakeBody(glm::vec3(0.0f));
    Physics::Step(0.1f);
    EXPECT_NEAR(first->velocity.y, -9.81f * 0.2f, 1e-5f);
    EXPECT_NEAR(last->velocity.y, -9.81f * 0.2f, 1e-5f);
    EXPECT_NEAR(later->velocity.y, -9.81f * 0.1f, 1e-5f);
    // Now the freed body sits between an old one and one made after the first removal; both must
    // still gain exactly one step.
    engine::Object::DestroyImmediate(&last->gameObject());
    Physics::Step(0.1f);
    EXPECT_NEAR(first->velocity.y, -9.81f * 0.3f, 1e-5f);
    EXPECT_NEAR(later->velocity.y, -9.81f * 0.2f, 1e-5f);
}

TEST_F(RigidbodyTest, ForceModesScaleByMassAndTime) {
    struct Case {
        ForceMode mode;
        float expectedSpeed;  // after one 0.02 s step, mass 2, force 10, no gravity
    };
    // In order, the expected speeds are 0.1, 0.2, 5 and 10. Only Force and Impulse divide by the
    // mass, and only Force and Acceleration scale with the step length.
    const Case cases[] = {
        {ForceMode::Force, 10.0f / 2.0f * 0.02f},
        {ForceMode::Acceleration, 10.0f * 0.02f},
        {ForceMode::Impulse, 10.0f / 2.0f},
        {ForceMode::VelocityChange, 10.0f},
    };
    for (const Case& c : cases) {
        Rigidbody* body = MakeBody(glm::vec3(0.0f));
        body->mass = 2.0f;
        body->useGravity = false;
        body->AddForce({10.0f, 0.0f, 0.0f}, c.mode);
        Physics::Step(0.02f);
        EXPECT_NEAR(body->velocity.x, c.expectedSpeed, 1e-5f) << static_cast<int>(c.mode);
        // With gravity off and no new force, a push that was not cleared would add its share again
        // here, giving 0.2 instead of 0.1 for Force.
        Physics::Step(0.02f);  // continuous forces last one step only
        EXPECT_NEAR(body->velocity.x, c.expectedSpeed, 1e-5f) << static_cast<int>(c.mode);
        engine::Object::DestroyImmediate(&body->gameObject());
    }
}

TEST_F(RigidbodyTest, ExplosionPushesAwayWeakerWithDistanceAndLifts) {
    Physics::SetGravity(glm::vec3(0.0f));
    Rigidbody* near = MakeBody({1.0f, 0.0f, 0.0f});
    Rigidbody* far = MakeBody({3.0f, 0.0f, 0.0f});
    Rigidbody* outside = MakeBody({5.0f, 0.0f, 0.0f});
    Rigidbody* lifted = MakeBody({0.0f, 0.0f, -2.0f});
    for (Rigidbody* body : {near, far, outside}) {
        // Strength falls off in a straight line with distance over radius: at 1 of 4 it is 100 *
        // (1 - 1/4) = 75, at 3 of 4 it is 25, and at 5 the body is out of range and gets nothing.
        body->AddExplosionForce(100.0f, glm::vec3(0.0f), 4.0f, 0.0f, ForceMode::VelocityChange);
    }
    // The upward modifier of 2 lowers the point the push comes from, which changes only its
    // direction. The strength still uses the true distance of 2 of 4, hence 50; measured from the
    // lowered point it would be about 29.
    lifted->AddExplosionForce(100.0f, glm::vec3(0.0f), 4.0f, 2.0f, ForceMode::VelocityChange);

    // No step has run yet: a velocity change shows at once.
    EXPECT_NEAR(glm::distance(near->velocity, glm::vec3(75.0f, 0.0f, 0.0f)), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::distance(far->velocity, glm::vec3(25.0f, 0.0f, 0.0f)), 0.0f, 1e-3f);
    EXPECT_EQ(outside->velocity, glm::vec3(0.0f));
    // Pushed from 2 below the blast point: half back, half up, at half strength.
    const glm::vec3 expected = glm::normalize(glm::vec3(0.0f, 1.0f, -1.0f)) * 50.0f;
    EXPECT_NEAR(glm::distance(lifted->velocity, expected), 0.0f, 1e-3f);

    Physics::Step(0.1f);
    EXPECT_NEAR(At(*near).x, 1.0f + 7.5f, 1e-3f);
}

TEST_F(RigidbodyTest, KinematicAndSleepingBodiesAreNotIntegrated) {
    Rigidbody* kinematic = MakeBody(glm::vec3(0.0f));
    kinematic->isKinematic = true;
    kinematic->velocity = {1.0f, 0.0f, 0.0f};
    // A kinematic body ignores the push and keeps the velocity it was given, yet that velocity
    // does not move it either.
    kinematic->AddExplosionForce(100.0f, {-1.0f, 0.0f, 0.0f}, 10.0f);
    Rigidbody* sleeping = MakeBody(glm::vec3(0.0f));
    sleeping->Sleep();

    RunFrames(30);
    EXPECT_EQ(At(*kinematic), glm::vec3(0.0f));
    EXPECT_EQ(kinematic->velocity, glm::vec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(At(*sleeping), glm::vec3(0.0f));
    EXPECT_TRUE(sleeping->IsSleeping());

    // The debris wakes when it is blown up.
    kinematic->isKinematic = false;
    kinematic->velocity = glm::vec3(0.0f);
    // Adding a force wakes the body straight away, before any step. Starting at 5 upwards, it is
    // still above its start after the half second that follows, even with gravity pulling on it.
    sleeping->AddForce({0.0f, 5.0f, 0.0f}, ForceMode::VelocityChange);
    EXPECT_FALSE(sleeping->IsSleeping());
    RunFrames(30);
    EXPECT_LT(At(*kinematic).y, 0.0f);
    EXPECT_GT(At(*sleeping).y, 0.0f);
}

TEST_F(RigidbodyTest, DragSlowsAndInactiveBodiesWait) {
    Physics::SetGravity(glm::vec3(0.0f));
    Rigidbody* dragged = MakeBody(glm::vec3(0.0f));
    dragged->drag = 1.0f;
    dragged->velocity = {0.0f, 0.0f, 10.0f};
    Rigidbody* inactive = MakeBody(glm::vec3(0.0f));
    inactive->velocity = {0.0f, 0.0f, 10.0f};
    inactive->gameObject().SetActive(false);

    Physics::Step(0.5f);
    // Drag divides the velocity by 1 + drag * dt, here 1.5, giving about 6.667. Multiplying by 1 -
    // drag * dt would give 5.
    EXPECT_NEAR(dragged->velocity.z, 10.0f / 1.5f, 1e-4f);
    EXPECT_EQ(At(*inactive), glm::vec3(0.0f));
}

TEST_F(RigidbodyTest, SpinTurnsTheObject) {
    Physics::SetGravity(glm::vec3(0.0f));
    Rigidbody* body = MakeBody(glm::vec3(0.0f));
    // Any angular drag would slow the spin and leave the turn short of 90 degrees.
    body->angularDrag = 0.0f;
    body->angularVelocity = {0.0f, glm::radians(90.0f), 0.0f};
    Physics::Step(1.0f);
    // A quarter turn about y takes forward to right.
    EXPECT_NEAR(glm::distance(body->transform().forward(), glm::vec3(1.0f, 0.0f, 0.0f)), 0.0f, 1e-4f);
}

// Only bodies that are switched on are stepped, each once a step however
// often it was switched between two; forces added before a step it sat out
// are dropped as if it had taken it.
TEST_F(RigidbodyTest, SwitchedBodiesStepOnceAndDropForcesOfStepsTheySatOut) {
    struct Case {
        const char* change;
        void (*off)(Rigidbody& body);
        void (*on)(Rigidbody& body);
    };
    // Each row holds a way to take a body out of stepping and the matching way to bring it back;
    // all four must behave alike.
    const Case cases[] = {
        {"object switched", [](Rigidbody& b) { b.gameObject().SetActive(false); },
         [](Rigidbody& b) { b.gameObject().SetActive(true); }},
        {"body disabled", [](Rigidbody& b) { b.SetEnabled(false); }, [](Rigidbody& b) { b.SetEnabled(true); }},
        {"made kinematic", [](Rigidbody& b) { b.isKinematic = true; }, [](Rigidbody& b) { b.isKinematic = false; }},
        {"parent switched", [](Rigidbody& b) { b.transform().parent()->gameObject().SetActive(false); },
         [](Rigidbody& b) { b.transform().parent()->gameObject().SetActive(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        GameObject* holder = GameObject::Create("holder");
        Rigidbody* body = MakeBody(glm::vec3(0.0f));
        // Every case gets a parent, though only the last one switches it.
        body->transform().SetParent(&holder->transform());
        body->useGravity = false;
        // This body is never switched. It shows that the steps really ran and that switching its
        // neighbour neither skips it nor steps it twice.
        Rigidbody* other = MakeBody(glm::vec3(0.0f));

        body->AddForce({0.0f, 0.0f, 5.0f}, ForceMode::Acceleration);
        c.off(*body);
        Physics::Step(0.1f);
        c.on(*body);
        EXPECT_EQ(body->velocity, glm::vec3(0.0f));
        // The first step passed while the body was off. If its force had been kept, this step
        // would apply it and leave a speed of 0.5.
        Physics::Step(0.1f);
        EXPECT_EQ(body->velocity, glm::vec3(0.0f));

        // Off and on again between two steps: still once a step.
        body->velocity = {0.0f, 0.0f, 1.0f};
        for (int i = 0; i < 3; ++i) {
            c.off(*body);
            c.on(*body);
        }
        Physics::Step(0.1f);
        // One step at speed 1 moves it 0.1; a body listed again at each switch would go further.
        EXPECT_NEAR(body->transform().position().z, 0.1f, 1e-6f);
        EXPECT_NEAR(other->velocity.y, -9.81f * 0.3f, 1e-5f);

        // A force added between steps counts once, in the next.
        body->AddForce({0.0f, 0.0f, 10.0f}, ForceMode::Acceleration);
        Physics::Step(0.1f);
        Physics::Step(0.1f);
        // The speed of 1 gains 10 * 0.1 once, making 2. Applied in both steps, the force would
        // make it 3.
        EXPECT_NEAR(body->velocity.z, 2.0f, 1e-5f);
        engine::Object::DestroyImmediate(holder);
        engine::Object::DestroyImmediate(&other->gameObject());
    }
}

}  // namespace
