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

const std::vector<PhysicsWorld::Taking>& PhysicsWorld::TakingPart() {
    if (takingStamp_ == Object::activityStamp()) return takingPart_;
    takingPart_.clear();
    colliders.ForEach([this](Collider& collider) {
        if (collider.takesPartSeen()) takingPart_.push_back({&collider, collider.seenOwner()->layer()});
        return true;
    });
    takingStamp_ = Object::activityStamp();
    return takingPart_;
}

void PhysicsWorld::Reset() {
    takingStamp_ = 0;
    triggers.Clear();
    gravity = kDefaultGravity;
    queriesHitTriggers = true;
}

}  // namespace engine
