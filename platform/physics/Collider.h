#pragma once
// Base of every shape the physics world knows. A collider registers when it
// is made, so queries answer colliders in creation order. It takes part
// while it is enabled and its object is active; the object's layer filters it.
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/Shapes.h"

#include <cstddef>
#include <cstdint>

namespace engine {

class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    // The shape in world space, from the object's transform.
    virtual WorldShape worldShape() const = 0;
    // A sphere around worldShape(), cheaper to get; queries reject with it first.
    virtual Sphere worldBounds() const = 0;
    int layer() const;
    bool takesPart() const { return isActiveAndEnabled(); }
    // Sets off triggers: a controller, a collider under a rigid body, or one
    // marked dynamic.
    bool isMover() const { return selfMoving() || attachedRigidbody() != nullptr; }
    // Moves without a body: controllers, and colliders marked dynamic. A
    // flag rather than a virtual call: every collider moved across asks.
    bool selfMoving() const { return dynamic_ || isController_; }
    // The body on this object or the nearest one above it.
    Rigidbody* attachedRigidbody() const {
        // A body on the collider's own object is found first wherever the
        // object moves, so debris keeps it while it flies.
        if (keepsOwnBody()) return keptBody_;
        // Most colliders hang under no body: answered here while that holds,
        // without working out a placement that moved.
        if (keptBody_ == nullptr && keptBodySet_ == Rigidbody::setStamp() &&
            keptBodyParentings_ == Transform::parentings())
            return nullptr;
        return LookUpBody();
    }
    // Not a mover, as its kept answers tell without a look: false where
    // telling takes one. isMover() is false whenever this is true.
    bool surelyStill() const {
        return !selfMoving() && keptBody_ == nullptr && keptBodySet_ == Rigidbody::setStamp() &&
               keptBodyParentings_ == Transform::parentings();
    }
    // Hangs under a body on its own object, kept since the last look: it
    // moves whatever else holds.
    bool keepsOwnBody() const {
        return keptBodyOwn_ && keptBodySet_ == Rigidbody::setStamp() && keptBody_->isActiveAndEnabled();
    }
    // Boxes answer their kept bounds without a virtual call.
    bool isBox() const { return isBox_; }
    // Its own sweeps pass over it: only other queries read its reach.
    bool isController() const { return isController_; }

    // Overlaps moving colliders without blocking them.
    bool isTrigger() const { return trigger_; }
    void SetTrigger(bool trigger) {
        trigger_ = trigger;
        Reshaped();
    }
    // Sets off triggers though nothing moves it through the physics world.
    bool isDynamic() const { return dynamic_; }
    void SetDynamic(bool dynamic) {
        dynamic_ = dynamic;
        Reshaped();
    }

    // Raised with the other collider of the pair, as are the TriggerListener
    // components of this object.
    Event<Collider&> triggerEnter;
    Event<Collider&> triggerExit;

protected:
    Collider(const Collider& other);
    // Every pair this collider is in ends here: disabled, deactivated or destroyed.
    void OnDisabled() final;
    // Tells the world the owner, for its cheap look at whether this takes part.
    void OnEnabled() final;
    // Tells the world to look at this one again before its next answer.
    void TakingPartChanged() final;
    // Tells the world the shape's own size, place or way of moving changed,
    // for what it keeps of it.
    void Reshaped() const;

    bool isBox_ = false;
    bool isController_ = false;

private:
    friend class PhysicsWorld;

    Rigidbody* LookUpBody() const;

    bool trigger_ = false;
    bool dynamic_ = false;
    // Where the world keeps this collider in its list.
    std::size_t listIndex_ = 0;
    // Triggers ask every step which body each collider hangs under. The
    // answer is kept while no body was made or freed and no transform
    // anywhere was parented anew, or else every transform above stays; a
    // kept body that no longer takes part is looked up again, as it may be
    // going away. Moves alone never change it.
    mutable Rigidbody* keptBody_ = nullptr;
    // Never a count the transforms give, until the first look.
    mutable std::uint64_t keptBodyParentings_ = ~std::uint64_t{0};
    mutable std::uint64_t keptBodySet_ = 0;
    mutable bool keptBodyOwn_ = false;
    // The transforms above as they stood at the last look, nearest first: a
    // move without a new parent anywhere above leaves the answer as it was.
    static constexpr std::uint8_t kAncestry = 8;
    static constexpr std::uint8_t kAncestryUnknown = 0xFF;
    mutable const Transform* ancestry_[kAncestry] = {};
    mutable std::uint8_t ancestryDepth_ = kAncestryUnknown;
    bool SameAncestry() const;
    void KeepAncestry() const;
};

}  // namespace engine
