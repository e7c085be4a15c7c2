/*
 * Ties a collider to the physics world from construction to destruction and passes on changes to
 * its shape or its taking part. The rest finds the rigid body it hangs under: LookUpBody reuses
 * the kept answer while the stamps or the kept ancestors vouch for it, else walks up the parents
 * and keeps what it finds.
 */
#include "platform/physics/Collider.h"

#include "platform/engine/GameObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

Collider::Collider() { PhysicsWorld::Instance().Enlist(*this); }

// The kept body and ancestors are not copied, as the copy may hang elsewhere; isBox_ and
// isController_ start false again.
Collider::Collider(const Collider& other)
    : Component(other), trigger_(other.trigger_), dynamic_(other.dynamic_) {
    PhysicsWorld::Instance().Enlist(*this);
}

Collider::~Collider() {
    // Objects outliving the world at exit have no list to leave.
    if (PhysicsWorld::alive()) PhysicsWorld::Instance().Unlist(*this);
}

int Collider::layer() const { return gameObject().layer(); }

Rigidbody* Collider::LookUpBody() const {
    const std::uint64_t parentings = Transform::parentings();
    const std::uint64_t set = Rigidbody::setStamp();
    // A new body stamp rules the answer out before keptBody_ is dereferenced, as that body may be
    // freed.
    const bool kept = set == keptBodySet_ && (parentings == keptBodyParentings_ || SameAncestry());
    if (kept && (keptBody_ == nullptr || keptBody_->isActiveAndEnabled())) {
        keptBodyParentings_ = parentings;
        return keptBody_;
    }
    // The nearest body on this object or above, inactive ones too; most
    // colliders hang under long chains of objects holding none.
    const PhysicsWorld& world = PhysicsWorld::Instance();
    keptBody_ = nullptr;
    for (const Transform* at = &gameObject().transform(); at != nullptr; at = at->parent()) {
        const GameObject& object = at->gameObject();
        if (world.HoldsNoBody(object.slot())) continue;
        keptBody_ = object.GetComponent<Rigidbody>();
        if (keptBody_ != nullptr) break;
    }
    keptBodyOwn_ = keptBody_ != nullptr && &keptBody_->gameObject() == &gameObject();
    keptBodyParentings_ = parentings;
    keptBodySet_ = set;
    KeepAncestry();
    return keptBody_;
}

bool Collider::SameAncestry() const {
    if (ancestryDepth_ == kAncestryUnknown) return false;
    const Transform* above = gameObject().transform().parent();
    // A chain that became shorter fails the compare at null, before above->parent() is reached.
    for (std::uint8_t i = 0; i < ancestryDepth_; ++i, above = above->parent()) {
        if (above != ancestry_[i]) return false;
    }
    // The chain must end here too, or a parent added above the old root would go unnoticed.
    return above == nullptr;
}

void Collider::KeepAncestry() const {
    std::uint8_t depth = 0;
    for (const Transform* above = gameObject().transform().parent(); above != nullptr; above = above->parent()) {
        if (depth == kAncestry) {
            // A ninth ancestor does not fit, so SameAncestry then answers false and any new
            // parenting forces another walk.
            ancestryDepth_ = kAncestryUnknown;
            return;
        }
        ancestry_[depth++] = above;
    }
    ancestryDepth_ = depth;
}

void Collider::OnEnabled() { PhysicsWorld::Instance().SeeOwner(*this, gameObject()); }

void Collider::TakingPartChanged() {
    if (PhysicsWorld::alive()) PhysicsWorld::Instance().Switched(*this);
}

void Collider::Reshaped() const {
    if (PhysicsWorld::alive()) PhysicsWorld::Instance().Reshaped(*this);
}

void Collider::OnDisabled() { PhysicsWorld::Instance().triggers.Drop(*this); }

}  // namespace engine
