#include "platform/physics/PhysicsWorld.h"

#include "platform/engine/StaticReset.h"
#include "platform/engine/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SlotOrder.h"

#include <algorithm>

namespace engine {
namespace {

using Taking = PhysicsWorld::Taking;

// A layer out of range is seen by no mask, so any bit serves it.
std::uint32_t LayerBit(int layer) { return 1u << (static_cast<unsigned>(layer) & 31u); }

// Puts a collider in or out of a list kept in slot order, with its layer;
// true when that changed the list.
bool Place(std::vector<Taking>& list, const Taking& taking, bool in) {
    // One search serves both: most calls find the collider where it was.
    const auto at = SlotPlace(list, taking.slot);
    const bool there = at != list.end() && at->slot == taking.slot;
    if (in != there) {
        if (in) list.insert(at, taking);
        else list.erase(at);
        return true;
    }
    if (!in || at->layer == taking.layer) return false;
    at->layer = taking.layer;
    return true;
}

}  // namespace

PhysicsWorld& PhysicsWorld::Make() {
    static PhysicsWorld world = [] {
        StaticReset::Register([] { Instance().Reset(); });
        return PhysicsWorld();
    }();
    instance_ = &world;
    return world;
}

void PhysicsWorld::Step(float deltaTime) {
    if (bodiesLeft_) {
        std::erase_if(bodyList_, [](Rigidbody* body) {
            if (body->isActiveAndEnabled()) return false;
            body->listed_ = false;
            return true;
        });
        bodiesLeft_ = false;
        steppedStale_ = true;
    }
    // A kinematic body's step does nothing.
    if (steppedStale_ || steppedSwitches_ != Rigidbody::kinematicSwitches()) {
        stepped_.clear();
        for (Rigidbody* body : bodyList_) {
            if (!body->isKinematic) stepped_.push_back(body);
        }
        steppedStale_ = false;
        steppedSwitches_ = Rigidbody::kinematicSwitches();
    }
    // Moving a body calls nobody, so the lists stay as they are meanwhile.
    for (Rigidbody* body : stepped_) body->Integrate(deltaTime, gravity);
    // Forces added from here on count for the next step.
    ++Rigidbody::steps_;
    triggers.Update(*this);
}

void PhysicsWorld::Enlist(Rigidbody& body) { body.order_ = ++bodiesMade_; }

void PhysicsWorld::Unlist(const Rigidbody& body) {
    if (body.listed_) {
        std::erase(bodyList_, &body);
        steppedStale_ = true;
    }
    if (body.counted_) --bodiesHeld_[body.ownerSlot_];
}

void PhysicsWorld::HoldBody(std::uint32_t objectSlot) {
    if (objectSlot >= bodiesHeld_.size()) bodiesHeld_.resize(objectSlot + 1, 0);
    ++bodiesHeld_[objectSlot];
}

void PhysicsWorld::Joined(Rigidbody& body) {
    if (body.listed_) return;
    body.listed_ = true;
    const auto at = std::upper_bound(bodyList_.begin(), bodyList_.end(), body.order_,
                                     [](std::uint64_t order, const Rigidbody* kept) { return order < kept->order_; });
    bodyList_.insert(at, &body);
    steppedStale_ = true;
}

void PhysicsWorld::Left(const Rigidbody& body) {
    if (body.listed_) bodiesLeft_ = true;
}

PhysicsWorld::PhysicsWorld() {
    alive_ = true;
    Transform::SetPlacementHook(&PlacementMoved);
    Transform::SetAcrossHook(&MovedAcross);
    GameObject::SetActivityHook(&ActivityChanged);
}

PhysicsWorld::~PhysicsWorld() { alive_ = false; }

void PhysicsWorld::PlacementMoved(std::uint32_t tag) {
    if (!alive_) return;
    PhysicsWorld& world = Instance();
    // A tag from before the list was packed may name any slot, or none: a
    // needless mark costs a recount, never a wrong answer. Marks leave the
    // list as it is.
    const Enlisted* const entries = world.enlisted_.data();
    const auto count = static_cast<std::uint32_t>(world.enlisted_.size());
    for (std::uint32_t slot = tag - 1; slot < count; slot = entries[slot].nextOnOwner) world.MarkStale(slot);
}

void PhysicsWorld::MovedAcross(std::uint32_t tag) {
    if (!alive_) return;
    PhysicsWorld& world = Instance();
    // Reaches lie along the road and hold. The trigger pass still reads a
    // mover's move, for its rest, and keeps a still trigger's place across
    // and up, which it works out only when a mover falls outside them all.
    // Most colliders moved across are surely still: they are seen to here
    // without a call, and the rest of the chain goes on where one may move.
    Enlisted* const entries = world.enlisted_.data();
    const auto count = static_cast<std::uint32_t>(world.enlisted_.size());
    for (std::uint32_t slot = tag - 1; slot < count; slot = entries[slot].nextOnOwner) {
        Enlisted& entry = entries[slot];
        const Collider* collider = entry.collider;
        if (collider == nullptr || !collider->surelyStill()) return world.AcrossFrom(slot);
        if (collider->isTrigger() && !entry.slid) {
            entry.slid = true;
            world.slid_[world.slidCount_++] = slot;
        }
    }
    // Still, each trigger listed or held: further slides do nothing here
    // while that holds, which takes a new body, a new parent, a reshaping,
    // another collider or a trigger let slide again.
    // A tag left from before the list was packed may name another's chain.
    if (tag - 1 >= count || entries[tag - 1].owner == nullptr) return;
    const Transform& transform = entries[tag - 1].owner->transform();
    if (transform.watchTag() == tag) transform.HushAcross();
}

void PhysicsWorld::HearSlides(std::uint32_t slot) const {
    if (const GameObject* owner = enlisted_[slot].owner) owner->transform().HearAcross();
}

[[gnu::noinline]] void PhysicsWorld::AcrossFrom(std::uint32_t slot) {
    for (; slot < enlisted_.size(); slot = enlisted_[slot].nextOnOwner) {
        Enlisted& entry = enlisted_[slot];
        const Collider* collider = entry.collider;
        if (collider == nullptr || collider->isMover()) {
            MarkStale(slot);
        } else if (collider->isTrigger() && !entry.slid) {
            entry.slid = true;
            slid_[slidCount_++] = slot;
        }
    }
}

void PhysicsWorld::ActivityChanged(std::uint32_t tag) {
    if (!alive_) return;
    PhysicsWorld& world = Instance();
    // The same chain as for placements, with the same leeway.
    for (std::uint32_t slot = tag - 1; slot < world.enlisted_.size(); slot = world.enlisted_[slot].nextOnOwner) {
        world.MarkChanged(slot);
    }
}

void PhysicsWorld::MarkChanged(std::uint32_t slot) {
    Enlisted& entry = enlisted_[slot];
    if (entry.changed) return;
    entry.changed = true;
    changed_.push_back(slot);
    pending_ = true;
}

void PhysicsWorld::MarkStale(std::uint32_t slot) {
    Enlisted& entry = enlisted_[slot];
    // One already stale is queued, or waits for a query that can see it, or
    // is out of the list: a move again adds nothing to settle, and the next
    // query has nothing more to catch up on, as the ball's every move.
    if (!entry.stale) {
        entry.stale = true;
        settling_[settlingCount_++] = slot;
        settleDue_ = true;
        pending_ = true;
    }
    if (entry.queuedIn != queueRound_) {
        entry.queuedIn = queueRound_;
        moved_[movedCount_++] = slot;
    }
}

void PhysicsWorld::ClearTouched() {
    movedCount_ = 0;
    // When the count wraps, old marks are wiped.
    if (++queueRound_ == 0) {
        for (Enlisted& entry : enlisted_) entry.queuedIn = 0;
        queueRound_ = 1;
    }
    reshaped_ = false;
}

void PhysicsWorld::Reshaped(const Collider& collider) {
    reshaped_ = true;
    // It may have become a trigger or dynamic: its owner's slides matter
    // anew, and no one else's.
    HearSlides(static_cast<std::uint32_t>(collider.listIndex_));
    MarkStale(static_cast<std::uint32_t>(collider.listIndex_));
}

void PhysicsWorld::Watch(std::uint32_t slot) {
    Enlisted& entry = enlisted_[slot];
    if (entry.watched) return;
    entry.watched = true;
    // A new collider on an owner may be one that slides matter to.
    const Transform& transform = entry.owner->transform();
    transform.HearAcross();
    const std::uint32_t first = transform.watchTag() - 1;
    // The tag may be left from before the list was packed: it counts only
    // while it names a collider on the same owner watched since.
    if (transform.watchTag() != 0 && first < enlisted_.size() && first != slot && enlisted_[first].watched &&
        enlisted_[first].owner == entry.owner) {
        entry.nextOnOwner = enlisted_[first].nextOnOwner;
        enlisted_[first].nextOnOwner = slot;
        return;
    }
    entry.nextOnOwner = kNoSlot;
    transform.SetWatchTag(slot + 1);
}

void PhysicsWorld::Enlist(Collider& collider) {
    collider.listIndex_ = enlisted_.size();
    enlisted_.push_back(Enlisted{&collider, nullptr});
    reaches_.push_back(Reach{0.0f, 0.0f});
    moved_.push_back(0);
    settling_.push_back(0);
    slid_.push_back(0);
    nearOf_.push_back(0);
    // Nothing takes part before it is attached, which it tells.
}

void PhysicsWorld::Unlist(const Collider& collider) {
    enlisted_[collider.listIndex_].collider = nullptr;
    // Its slot's slides mark it stale until the slots are packed.
    Transform::WakeAcross();
    // The slots are packed at the next rebuild.
    ++unlisted_;
    pending_ = true;
}

void PhysicsWorld::SeeOwner(const Collider& collider, const GameObject& owner) {
    const auto slot = static_cast<std::uint32_t>(collider.listIndex_);
    enlisted_[slot].owner = &owner;
    Watch(slot);
}

void PhysicsWorld::Switched(const Collider& collider) {
    const auto slot = static_cast<std::uint32_t>(collider.listIndex_);
    // Attached colliders are watched from the start, so that their object
    // switching tells them too.
    if (enlisted_[slot].owner == nullptr) SeeOwner(collider, collider.gameObject());
    MarkChanged(slot);
}

void PhysicsWorld::BringUpToDate() {
    // Nothing the work below does marks anything anew.
    pending_ = false;
    if (rebuild_ || unlisted_ > 0 || changed_.size() > kPatchLimit) Rebuild();
    else if (!changed_.empty()) Patch();
    if (settleDue_) Settle();
}

void PhysicsWorld::Rebuild() {
    for (const std::uint32_t slot : changed_) enlisted_[slot].changed = false;
    changed_.clear();
    if (unlisted_ > 0) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < enlisted_.size(); ++i) {
            const Enlisted& entry = enlisted_[i];
            if (entry.collider == nullptr) continue;
            entry.collider->listIndex_ = kept;
            reaches_[kept] = reaches_[i];
            enlisted_[kept++] = entry;
        }
        enlisted_.resize(kept);
        reaches_.resize(kept);
        unlisted_ = 0;
        // Old slots; the list made anew is sorted whole, slid or not.
        for (Enlisted& entry : enlisted_) entry.slid = false;
        Transform::WakeAcross();
        slid_.resize(kept);
        slidCount_ = 0;
        // Slots moved: the queue and every owner's chain are made anew.
        moved_.resize(kept);
        movedCount_ = 0;
        settling_.resize(kept);
        for (Enlisted& entry : enlisted_) {
            entry.queuedIn = 0;
            entry.watched = false;
            entry.nextOnOwner = kNoSlot;
        }
        for (std::uint32_t slot = 0; slot < enlisted_.size(); ++slot) {
            if (enlisted_[slot].owner != nullptr) Watch(slot);
        }
    }
    DropNear();
    // Every listed reach is worked out below, the rest when they join.
    settlingCount_ = 0;
    settleDue_ = false;
    takingPart_.clear();
    wholeBehind_ = false;
    // Every listed reach is worked out below.
    controllers_.clear();
    controllersDue_ = 0;
    onlyDue_ = nullptr;
    Enlisted* const entries = enlisted_.data();
    const auto count = static_cast<std::uint32_t>(enlisted_.size());
    for (std::uint32_t slot = 0; slot < count; ++slot) {
        Enlisted& entry = entries[slot];
        entry.listedLayer = kNotListed;
        entry.listed = false;
        entry.controller = false;
        // An inactive owner, the common case, or a disabled collider settles
        // it without the full check.
        const GameObject* owner = entry.owner;
        if (owner != nullptr && !owner->activeInHierarchy()) continue;
        Collider& collider = *entry.collider;
        if (!collider.enabled() || !collider.takesPart()) continue;
        if (owner == nullptr) {
            entry.owner = owner = &collider.gameObject();
            Watch(slot);
        }
        if (entry.stale) {
            reaches_[slot] = ReachOfCollider(collider);
            entry.stale = false;
        }
        entry.listedLayer = owner->layer();
        entry.listed = true;
        if (collider.isController()) {
            entry.controller = true;
            controllers_.push_back(slot);
        }
        takingPart_.push_back(Taking{&collider, entry.listedLayer, slot});
    }
    rebuild_ = false;
    ++takingBuild_;
    listChanges_.clear();
    listRemade_ = true;
}

void PhysicsWorld::Patch() {
    // The kept mask lists made from the list as it stands are patched with
    // it, by a bit each; the others are made anew when next asked for.
    std::uint32_t current = 0;
    // So are the kept few near a query's place.
    std::uint32_t nearCurrent = 0;
    for (std::size_t i = 0; i < maskListCount_; ++i) {
        if (maskLists_[i].stamp == takingBuild_) current |= 1u << i;
        if (maskLists_[i].nearStamp == takingBuild_) nearCurrent |= 1u << i;
    }
    bool changed = false;
    for (const std::uint32_t slot : changed_) {
        Enlisted& entry = enlisted_[slot];
        entry.changed = false;
        // The same test as the rebuild's.
        const GameObject* owner = entry.owner;
        Collider* collider = entry.collider;
        const bool takes = collider != nullptr && owner != nullptr && owner->activeInHierarchy() &&
                           collider->enabled() && collider->takesPart();
        const Taking taking{collider, takes ? owner->layer() : 0, slot};
        // Many were switched back the way they stood, a pooled piece put
        // away and taken out again, or stay out: no search of the list then.
        const bool stays = takes == entry.listed && (!takes || taking.layer == entry.listedLayer);
        if (takes && entry.stale) {
            // One placed anew below is placed among the near few with its reach.
            const Reach reach = ReachOfCollider(*collider);
            if (stays) SetReach(slot, taking.layer, reach);
            else reaches_[slot] = reach;
            entry.stale = false;
        }
        if (stays) continue;
        wholeBehind_ = true;
        entry.listed = takes;
        if (takes && !entry.controller && collider->isController()) {
            entry.controller = true;
            controllers_.push_back(slot);
        }
        // A kept mask list holds the collider exactly when its layer as
        // listed is in the mask: most see it neither before nor after.
        const int was = entry.listedLayer;
        entry.listedLayer = takes ? taking.layer : kNotListed;
        changed = true;
        if (!listRemade_) {
            if (listChanges_.size() < kListChangeLimit) listChanges_.push_back(slot);
            else listRemade_ = true;
        }
        // Only the lists that see either layer, by its low bits, need a look,
        // in the order of the lists.
        const std::uint32_t seen = (takes ? seenBy_[static_cast<unsigned>(taking.layer) & 31u] : 0u) |
                                   (was != kNotListed ? seenBy_[static_cast<unsigned>(was) & 31u] : 0u);
        for (std::uint32_t open = seen & current; open != 0; open &= open - 1) {
            const auto i = static_cast<std::size_t>(__builtin_ctz(open));
            const LayerMask mask(maskLists_[i].mask);
            const bool in = takes && mask.Contains(taking.layer);
            if (!in && (was == kNotListed || !mask.Contains(was))) continue;
            MaskList& kept = maskLists_[i];
            kept.pending.push_back(slot);
            if (kept.pending.size() > kPendingLimit) Merge(kept);
            if (((nearCurrent >> i) & 1u) != 0) PlaceNear(i, taking, in);
        }
    }
    changed_.clear();
    if (!changed) return;
    ++takingBuild_;
    for (std::size_t i = 0; i < maskListCount_; ++i) {
        if (((current >> i) & 1u) != 0) maskLists_[i].stamp = takingBuild_;
        // Unless a reach that came near dropped them meanwhile.
        if (((nearCurrent >> i) & 1u) != 0 && maskLists_[i].nearStamp != kNoStamp) maskLists_[i].nearStamp = takingBuild_;
    }
}

void PhysicsWorld::RemakeWhole() const {
    // In slot order, with the layers listed, as patching it one by one would.
    takingPart_.clear();
    const Enlisted* const entries = enlisted_.data();
    const auto count = static_cast<std::uint32_t>(enlisted_.size());
    for (std::uint32_t slot = 0; slot < count; ++slot) {
        const Enlisted& entry = entries[slot];
        if (entry.listed && entry.collider != nullptr) {
            takingPart_.push_back(Taking{entry.collider, entry.listedLayer, slot});
        }
    }
    wholeBehind_ = false;
}

void PhysicsWorld::ClearListChanges() {
    listChanges_.clear();
    listRemade_ = false;
}

void PhysicsWorld::Settle() {
    // The slots stay queued for the trigger pass.
    settleDue_ = false;
    const std::size_t count = settlingCount_;
    settlingCount_ = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t slot = settling_[i];
        Enlisted& entry = enlisted_[slot];
        // The list was just brought up to date and only those in it are read:
        // the rest are worked out when they join, and their transforms, left
        // unread, say nothing of further moves meanwhile.
        if (!entry.stale || entry.listedLayer == kNotListed) continue;
        if (entry.controller) {
            // Left until a query that can see it asks: the ball moves on
            // before any does.
            onlyDue_ = controllersDue_ == 0 || onlyDue_ == entry.collider ? entry.collider : nullptr;
            controllersDue_ |= LayerBit(entry.listedLayer);
            continue;
        }
        SetReach(slot, entry.listedLayer, ReachOfCollider(*entry.collider));
        entry.stale = false;
    }
}

void PhysicsWorld::SettleControllers(std::uint32_t mask, const Collider* besides) {
    std::uint32_t due = 0;
    const Collider* only = nullptr;
    for (const std::uint32_t slot : controllers_) {
        Enlisted& entry = enlisted_[slot];
        // Those out of the list are worked out when they join.
        if (!entry.stale || entry.listedLayer == kNotListed) continue;
        const std::uint32_t bit = LayerBit(entry.listedLayer);
        if ((mask & bit) == 0 || entry.collider == besides) {
            only = due == 0 ? entry.collider : nullptr;
            due |= bit;
            continue;
        }
        SetReach(slot, entry.listedLayer, ReachOfCollider(*entry.collider));
        entry.stale = false;
    }
    controllersDue_ = due;
    onlyDue_ = only;
}

const std::vector<PhysicsWorld::Taking>& PhysicsWorld::NewMaskList(LayerMask mask) {
    if (maskListCount_ == kMaskLists) return takingPart();
    const std::size_t index = maskListCount_++;
    MaskList& kept = maskLists_[index];
    kept.mask = mask.value;
    for (int layer = 0; layer < LayerMask::kLayerCount; ++layer) {
        if (mask.Contains(layer)) seenBy_[static_cast<std::size_t>(layer)] |= static_cast<std::uint8_t>(1u << index);
    }
    kept.stamp = 0;
    return Remake(kept);
}

const std::vector<PhysicsWorld::Taking>& PhysicsWorld::Remake(MaskList& kept) {
    const LayerMask mask(kept.mask);
    kept.list.clear();
    kept.pending.clear();
    for (const Taking& taking : takingPart()) {
        if (mask.Contains(taking.layer)) kept.list.push_back(taking);
    }
    kept.stamp = takingBuild_;
    return kept.list;
}

const std::vector<PhysicsWorld::Taking>& PhysicsWorld::Near(std::size_t index, const Reach& reach) {
    MaskList& kept = maskLists_[index];
    if (kept.stamp != takingBuild_) Remake(kept);
    const auto bit = static_cast<std::uint8_t>(1u << index);
    for (const Taking& taking : kept.near) nearOf_[taking.slot] &= static_cast<std::uint8_t>(~bit);
    kept.near.clear();
    kept.window = Reach{reach.low - kNearMargin, reach.high + kNearAhead};
    const Reach* const reaches = reaches_.data();
    std::uint8_t* const near = nearOf_.data();
    const auto meet = [&](const Taking& taking) {
        if (!reaches[taking.slot].Meets(kept.window)) return;
        kept.near.push_back(taking);
        near[taking.slot] |= bit;
    };
    // The pending slots are merged in the same walk.
    if (kept.pending.empty()) {
        for (const Taking& taking : kept.list) meet(taking);
    } else {
        MergeEach(kept, meet);
    }
    kept.nearStamp = takingBuild_;
    nearValid_ |= bit;
    nearHull_ = kept.window;
    for (std::size_t i = 0; i < maskListCount_; ++i) {
        if (((nearValid_ >> i) & 1u) == 0) continue;
        nearHull_.low = std::min(nearHull_.low, maskLists_[i].window.low);
        nearHull_.high = std::max(nearHull_.high, maskLists_[i].window.high);
    }
    return kept.near;
}

template <class Each>
void PhysicsWorld::MergeEach(MaskList& kept, Each each) {
    // Each pending slot stands in the list as its entry is listed now, the
    // rest as they stood: the same list as placing each change in turn.
    std::uint32_t* const pending = kept.pending.data();
    const std::size_t count = kept.pending.size();
    // Few: sorted by insertion, and each taken once below.
    for (std::size_t i = 1; i < count; ++i) {
        const std::uint32_t slot = pending[i];
        std::size_t at = i;
        for (; at > 0 && pending[at - 1] > slot; --at) pending[at] = pending[at - 1];
        pending[at] = slot;
    }
    const LayerMask mask(kept.mask);
    // Written through a pointer, then cut to what was written.
    merged_.resize(kept.list.size() + count);
    Taking* out = merged_.data();
    const Taking* from = kept.list.data();
    const Taking* const end = from + kept.list.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t slot = pending[i];
        if (i > 0 && pending[i - 1] == slot) continue;
        for (; from != end && from->slot < slot; ++from) each(*out++ = *from);
        if (from != end && from->slot == slot) ++from;
        const Enlisted& entry = enlisted_[slot];
        if (entry.listed && mask.Contains(entry.listedLayer)) {
            each(*out++ = Taking{entry.collider, entry.listedLayer, slot});
        }
    }
    for (; from != end; ++from) each(*out++ = *from);
    merged_.resize(static_cast<std::size_t>(out - merged_.data()));
    kept.list.swap(merged_);
    kept.pending.clear();
}

void PhysicsWorld::Merge(MaskList& kept) {
    MergeEach(kept, [](const Taking&) {});
}

void PhysicsWorld::PlaceNear(std::size_t index, const Taking& taking, bool in) {
    MaskList& kept = maskLists_[index];
    const auto bit = static_cast<std::uint8_t>(1u << index);
    std::uint8_t& near = nearOf_[taking.slot];
    if (in) {
        // Kept near while it stood near before, as its reach may have left.
        if ((near & bit) == 0 && !reaches_[taking.slot].Meets(kept.window)) return;
        Place(kept.near, taking, true);
        near |= bit;
    } else if ((near & bit) != 0) {
        Place(kept.near, taking, false);
        near &= static_cast<std::uint8_t>(~bit);
    }
}

void PhysicsWorld::Unnear(std::uint32_t open, const Reach& reach) {
    for (; open != 0; open &= open - 1) {
        const auto index = static_cast<std::size_t>(__builtin_ctz(open));
        MaskList& kept = maskLists_[index];
        if (!reach.Meets(kept.window)) continue;
        nearValid_ &= ~(1u << index);
        kept.nearStamp = kNoStamp;
    }
}

void PhysicsWorld::DropNear() {
    // Slots may be packed anew: no kept few outlives a rebuild.
    nearValid_ = 0;
    nearHull_ = Reach{kNoHull, -kNoHull};
    for (MaskList& kept : maskLists_) {
        kept.near.clear();
        kept.nearStamp = kNoStamp;
    }
    nearOf_.assign(enlisted_.size(), 0);
}

void PhysicsWorld::Reset() {
    Transform::WakeAcross();
    rebuild_ = true;
    pending_ = true;
    maskListCount_ = 0;
    seenBy_.fill(0);
    triggers.Clear();
    gravity = kDefaultGravity;
    queriesHitTriggers = true;
}

}  // namespace engine
