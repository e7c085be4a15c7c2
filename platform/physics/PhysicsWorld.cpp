#include "platform/physics/PhysicsWorld.h"

#include "platform/engine/StaticReset.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

PhysicsWorld& PhysicsWorld::Instance() {
    static PhysicsWorld world = [] {
        StaticReset::Register([] { Instance().Reset(); });
        return PhysicsWorld();
    }();
    return world;
}

void PhysicsWorld::Step(float deltaTime) {
    bodies.ForEach([&](Rigidbody& body) {
        body.Integrate(deltaTime, gravity);
        return true;
    });
    triggers.Update(colliders, bodies);
}

void PhysicsWorld::Reset() {
    triggers.Clear();
    gravity = kDefaultGravity;
    queriesHitTriggers = true;
}

}  // namespace engine
