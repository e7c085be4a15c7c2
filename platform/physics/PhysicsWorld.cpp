#include "platform/physics/PhysicsWorld.h"

#include "platform/engine/StaticReset.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

#include <bit>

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
    for (std::vector<Taking>& onLayer : takingOnLayer_) onLayer.clear();
    colliders.ForEach([this](Collider& collider) {
        if (!collider.takesPartSeen()) return true;
        const Taking taking{&collider, collider.seenOwner()->layer()};
        takingPart_.push_back(taking);
        if (taking.layer >= 0 && taking.layer < LayerMask::kLayerCount)
            takingOnLayer_[static_cast<std::size_t>(taking.layer)].push_back(taking);
        return true;
    });
    takingStamp_ = Object::activityStamp();
    return takingPart_;
}

const std::vector<PhysicsWorld::Taking>& PhysicsWorld::TakingPartIn(LayerMask mask) {
    const std::vector<Taking>& all = TakingPart();
    const std::uint32_t bits = mask.value;
    if (bits == 0 || (bits & (bits - 1)) != 0) return all;
    return takingOnLayer_[static_cast<std::size_t>(std::countr_zero(bits))];
}

void PhysicsWorld::Reset() {
    takingStamp_ = 0;
    triggers.Clear();
    gravity = kDefaultGravity;
    queriesHitTriggers = true;
}

}  // namespace engine
