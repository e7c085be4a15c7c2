#include "platform/physics/TriggerTracker.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/ShapeOverlap.h"
#include "platform/physics/TriggerListener.h"

#include <algorithm>
#include <exception>
#include <tuple>

namespace engine {
namespace {

// A throwing listener is logged and the other listeners still hear.
template <class Call>
void Guarded(const Collider& self, Call call) {
    try {
        call();
    } catch (const std::exception& e) {
        Log::ErrorF("Physics", "A trigger callback of '{}' threw: {}", self.name(), e.what());
    } catch (...) {
        Log::ErrorF("Physics", "A trigger callback of '{}' threw an unknown exception", self.name());
    }
}

void TellSide(const Handle<Collider>& selfHandle, const Handle<Collider>& otherHandle, bool enter) {
    Collider* self = selfHandle.Get();
    Collider* other = otherHandle.Get();
    if (self == nullptr || other == nullptr) return;
    Guarded(*self, [&] { (enter ? self->triggerEnter : self->triggerExit).Invoke(*other); });

    self = selfHandle.Get();
    if (self == nullptr) return;
    // Handles: a listener may destroy other listeners.
    std::vector<Handle<Component>> listeners;
    for (TriggerListener* listener : self->gameObject().GetComponents<TriggerListener>()) {
        if (auto* component = dynamic_cast<Component*>(listener)) listeners.emplace_back(component);
    }
    for (const Handle<Component>& handle : listeners) {
        Component* component = handle.Get();
        other = otherHandle.Get();
        self = selfHandle.Get();
        if (component == nullptr || other == nullptr || self == nullptr) return;
        if (!component->isActiveAndEnabled()) continue;
        auto* listener = dynamic_cast<TriggerListener*>(component);
        Guarded(*self, [&] { enter ? listener->OnTriggerEnter(*other) : listener->OnTriggerExit(*other); });
    }
}

}  // namespace

bool TriggerTracker::Pair::operator<(const Pair& other) const {
    return std::tie(firstId, secondId) < std::tie(other.firstId, other.secondId);
}

bool TriggerTracker::Pair::operator==(const Pair& other) const {
    return firstId == other.firstId && secondId == other.secondId;
}

TriggerTracker::Pair TriggerTracker::MakePair(Collider& a, Collider& b) {
    if (b.InstanceId() < a.InstanceId()) return Pair{b.InstanceId(), a.InstanceId(), &b, &a};
    return Pair{a.InstanceId(), b.InstanceId(), &a, &b};
}

void TriggerTracker::Update(PhysicsWorld& world) {
    if (updating_) {
        Log::Warning("Physics", "Trigger pairs were asked for again from a trigger callback; ignored");
        return;
    }
    updating_ = true;
    CollectWorld(world);
    FindPairs();
    exits_.clear();
    enters_.clear();
    std::set_difference(pairs_.begin(), pairs_.end(), found_.begin(), found_.end(), std::back_inserter(exits_));
    std::set_difference(found_.begin(), found_.end(), pairs_.begin(), pairs_.end(), std::back_inserter(enters_));
    pairs_.swap(found_);
    for (const Pair& pair : exits_) Tell(pair, false);
    for (const Pair& pair : enters_) {
        // An earlier callback may have ended this pair already.
        if (Holds(pair)) Tell(pair, true);
    }
    updating_ = false;
}

void TriggerTracker::ConsiderMover(Collider& collider) {
    const WorldShape shape = collider.worldShape();
    const Sphere bounds = BoundingSphere(shape);
    const Candidate candidate{&collider, shape, bounds, Reach::Of(bounds)};
    movers_.push_back(candidate);
    if (collider.isTrigger()) triggers_.push_back(candidate);
}

TriggerTracker::Kind TriggerTracker::KindOf(const Collider& collider) {
    if (collider.selfMoving()) return Kind::Mover;
    const Rigidbody* body = collider.attachedRigidbody();
    if (body != nullptr && body->isActiveAndEnabled()) return Kind::Mover;
    return collider.isTrigger() ? Kind::StillTrigger : Kind::StillSolid;
}

bool TriggerTracker::KindsHold(const PhysicsWorld& world) const {
    // A collider joining or leaving changes the list; a body made, freed,
    // enabled or disabled, the set (one switched with its object takes its
    // colliders along, which changes the list).
    if (sortedBuild_ != world.takingBuild() || sortedBodies_ != Rigidbody::setStamp()) return false;
    // A collider hangs under another body only after a move of its own or of
    // a transform above it, and it hears of both, as of its marks changing.
    for (const std::uint32_t slot : world.touched()) {
        if (slot >= kinds_.size() || kinds_[slot] == Kind::Out) continue;
        if (KindOf(*world.colliderAt(slot)) != kinds_[slot]) return false;
    }
    return true;
}

void TriggerTracker::Sort(const PhysicsWorld& world) {
    kinds_.assign(world.colliderCount(), Kind::Out);
    moverList_.clear();
    stillList_.clear();
    // Every body registers with the world, so a collider that takes part is
    // one of a body's colliders exactly when the body it hangs under takes
    // part: no walk through each body's children.
    for (const PhysicsWorld::Taking& taking : world.takingPart()) {
        const Kind kind = KindOf(*taking.collider);
        kinds_[taking.slot] = kind;
        if (kind == Kind::Mover) moverList_.push_back(taking.collider);
        else if (kind == Kind::StillTrigger) stillList_.push_back(Still{taking.collider, taking.slot});
    }
    sortedBuild_ = world.takingBuild();
    sortedBodies_ = Rigidbody::setStamp();
}

void TriggerTracker::CollectWorld(PhysicsWorld& world) {
    ClearCandidates();
    world.TakingPart();
    if (!KindsHold(world)) Sort(world);
    world.ClearTouched();
    for (Collider* mover : moverList_) ConsiderMover(*mover);
    AddReachedTriggers(world);
}

void TriggerTracker::ClearCandidates() {
    movers_.clear();
    triggers_.clear();
}

void TriggerTracker::AddReachedTriggers(const PhysicsWorld& world) {
    // Most triggers lie far from every mover: their kept reaches along the
    // road, then their cheap bounds, a little widened against rounding, turn
    // them away before the exact shape is worked out. The pairs come out
    // sorted, so the order here is free.
    if (movers_.empty()) return;
    for (const Still& still : stillList_) {
        const Reach& reach = world.reachAt(still.slot);
        bool near = false;
        for (const Candidate& mover : movers_) {
            if (mover.reach.Meets(reach)) {
                near = true;
                break;
            }
        }
        if (!near) continue;
        Collider* collider = still.collider;
        Sphere widened = QuickBounds(*collider);
        widened.radius = widened.radius * 1.001f + 1e-4f;
        bool reached = false;
        for (const Candidate& mover : movers_) {
            if (Overlaps(mover.bounds, widened)) {
                reached = true;
                break;
            }
        }
        if (!reached) continue;
        const WorldShape shape = collider->worldShape();
        const Sphere bounds = BoundingSphere(shape);
        triggers_.push_back(Candidate{collider, shape, bounds, Reach::Of(bounds)});
    }
}

void TriggerTracker::FindPairs() {
    found_.clear();
    for (const Candidate& mover : movers_) {
        for (const Candidate& trigger : triggers_) {
            if (mover.collider == trigger.collider) continue;
            if (&mover.collider->gameObject() == &trigger.collider->gameObject()) continue;
            if (!Overlaps(mover.bounds, trigger.bounds)) continue;
            if (Overlaps(mover.shape, trigger.shape)) found_.push_back(MakePair(*mover.collider, *trigger.collider));
        }
    }
    // Two moving triggers find each other twice.
    std::sort(found_.begin(), found_.end());
    found_.erase(std::unique(found_.begin(), found_.end()), found_.end());
}

bool TriggerTracker::Holds(const Pair& pair) const { return std::binary_search(pairs_.begin(), pairs_.end(), pair); }

void TriggerTracker::Drop(const Collider& collider) {
    const std::uint64_t id = collider.InstanceId();
    std::vector<Pair> ended;
    std::erase_if(pairs_, [&](const Pair& pair) {
        const bool hit = pair.firstId == id || pair.secondId == id;
        if (hit) ended.push_back(pair);
        return hit;
    });
    for (const Pair& pair : ended) Tell(pair, false);
}

void TriggerTracker::Clear() {
    pairs_.clear();
    found_.clear();
    exits_.clear();
    enters_.clear();
    movers_.clear();
    triggers_.clear();
    sortedBuild_ = 0;
    updating_ = false;
}

void TriggerTracker::Tell(const Pair& pair, bool enter) {
    TellSide(pair.first, pair.second, enter);
    TellSide(pair.second, pair.first, enter);
}

}  // namespace engine
