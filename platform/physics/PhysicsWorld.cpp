#include "platform/physics/PhysicsWorld.h"

#include "platform/engine/StaticReset.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

#include <algorithm>


namespace engine {

PhysicsWorld& PhysicsWorld::Instance() {
    static PhysicsWorld world = [] {
        StaticReset::Register([] { Instance().Reset(); });
        return PhysicsWorld();
    }();
    return world;
}

void PhysicsWorld::Step(float deltaTime) {
    if (unlistedBodies_ > 0) {
        std::erase(bodyList_, nullptr);
        for (std::size_t i = 0; i < bodyList_.size(); ++i) bodyList_[i]->listIndex_ = i;
        unlistedBodies_ = 0;
    }
    // Moving a body calls nobody, so the list stays as it is meanwhile.
    for (Rigidbody* body : bodyList_) body->Integrate(deltaTime, gravity);
    triggers.Update(*this);
}

void PhysicsWorld::Enlist(Rigidbody& body) {
    body.listIndex_ = bodyList_.size();
    bodyList_.push_back(&body);
}

void PhysicsWorld::Unlist(const Rigidbody& body) {
    bodyList_[body.listIndex_] = nullptr;
    ++unlistedBodies_;
}

PhysicsWorld::~PhysicsWorld() { alive_ = false; }

void PhysicsWorld::Enlist(Collider& collider) {
    collider.listIndex_ = enlisted_.size();
    enlisted_.push_back(Enlisted{&collider, nullptr});
    takingStamp_ = 0;
}

void PhysicsWorld::Unlist(const Collider& collider) {
    enlisted_[collider.listIndex_].collider = nullptr;
    ++unlisted_;
    takingStamp_ = 0;
}

void PhysicsWorld::SeeOwner(const Collider& collider, const GameObject& owner) {
    enlisted_[collider.listIndex_].owner = &owner;
}

const std::vector<PhysicsWorld::Taking>& PhysicsWorld::TakingPart() {
    if (takingStamp_ == Object::activityStamp()) return takingPart_;
    if (unlisted_ > 0) {
        std::size_t kept = 0;
        for (const Enlisted& entry : enlisted_) {
            if (entry.collider == nullptr) continue;
            entry.collider->listIndex_ = kept;
            enlisted_[kept++] = entry;
        }
        enlisted_.resize(kept);
        unlisted_ = 0;
    }
    takingPart_.clear();
    for (Enlisted& entry : enlisted_) {
        // An inactive owner, the common case, or a disabled collider settles
        // it without the full check.
        const GameObject* owner = entry.owner;
        if (owner != nullptr && !owner->activeInHierarchy()) continue;
        Collider& collider = *entry.collider;
        if (!collider.enabled() || !collider.takesPart()) continue;
        if (owner == nullptr) entry.owner = owner = &collider.gameObject();
        takingPart_.push_back(Taking{&collider, owner->layer()});
    }
    takingStamp_ = Object::activityStamp();
    ++takingBuild_;
    return takingPart_;
}

const std::vector<PhysicsWorld::Taking>& PhysicsWorld::TakingPartIn(LayerMask mask) {
    const std::vector<Taking>& all = TakingPart();
    const std::uint32_t bits = mask.value;
    if (bits == LayerMask::Everything().value) return all;
    MaskList* kept = nullptr;
    for (std::size_t i = 0; i < maskListCount_; ++i) {
        if (maskLists_[i].mask == bits) {
            kept = &maskLists_[i];
            break;
        }
    }
    if (kept == nullptr) {
        if (maskListCount_ == kMaskLists) return all;
        kept = &maskLists_[maskListCount_++];
        kept->mask = bits;
        kept->stamp = 0;
    }
    if (kept->stamp != takingBuild_) {
        kept->list.clear();
        for (const Taking& taking : all) {
            if (mask.Contains(taking.layer)) kept->list.push_back(taking);
        }
        kept->stamp = takingBuild_;
    }
    return kept->list;
}

void PhysicsWorld::Reset() {
    takingStamp_ = 0;
    maskListCount_ = 0;
    triggers.Clear();
    gravity = kDefaultGravity;
    queriesHitTriggers = true;
}

}  // namespace engine
