#include "platform/physics/Collider.h"

#include "platform/engine/GameObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

Collider::Collider() { PhysicsWorld::Instance().colliders.Add(*this); }

Collider::Collider(const Collider& other)
    : Component(other), isTrigger(other.isTrigger), isDynamic(other.isDynamic) {
    PhysicsWorld::Instance().colliders.Add(*this);
}

int Collider::layer() const { return gameObject().layer(); }

Rigidbody* Collider::attachedRigidbody() const { return gameObject().GetComponentInParent<Rigidbody>(true); }

void Collider::OnDisabled() { PhysicsWorld::Instance().triggers.Drop(*this); }

}  // namespace engine
