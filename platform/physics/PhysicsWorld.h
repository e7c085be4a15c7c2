#pragma once
// The physics world's state behind the Physics facade: registered colliders
// and bodies, trigger pairs and settings. Main thread only.
#include "platform/physics/LayerMask.h"
#include "platform/physics/Shapes.h"
#include "platform/physics/TriggerTracker.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace engine {

class Collider;
class GameObject;
class Rigidbody;

class PhysicsWorld {
public:
    static constexpr glm::vec3 kDefaultGravity{0.0f, -9.81f, 0.0f};

    // Inline once made: every query, collider and body asks for it.
    static PhysicsWorld& Instance() {
        if (instance_ != nullptr) return *instance_;
        return Make();
    }
    ~PhysicsWorld();

    // Bodies move in creation order, then trigger pairs are brought up to date.
    void Step(float deltaTime);
    // Settings back to their defaults, pairs forgotten without exits. The
    // registries stay: they drop destroyed objects by themselves.
    void Reset();

    // The colliders that take part (enabled, on active objects), in creation
    // order, with their layers. Only the colliders attached, switched,
    // doomed or moved to another layer since the last call are looked at
    // again, each the moment its flag changed; a freed one, or many at once,
    // make it anew.
    struct Taking {
        Collider* collider;
        int layer;
        // Where the world keeps the collider's reach.
        std::uint32_t slot;
    };
    // With every reach up to date.
    const std::vector<Taking>& TakingPart() { return TakingPartIn(LayerMask::Everything()); }
    // Brings the list up to date but for the controllers' reaches, which
    // the trigger pass never reads. Inline while nothing changed since the
    // last call: every query asks.
    void CatchUp() {
        if (pending_) BringUpToDate();
    }
    // Those of them a query with this mask can see, still in creation
    // order, with every reach it can read up to date but that of `besides`,
    // a controller sweeping, which passes over itself anyway. The few masks
    // the game asks with each keep their own list; past that, a mask gets
    // all of them and filters by itself.
    const std::vector<Taking>& TakingPartIn(LayerMask mask, const Collider* besides = nullptr) {
        CatchUpFor(mask, besides);
        if (mask.value == LayerMask::Everything().value) return takingPart();
        for (std::size_t i = 0; i < maskListCount_; ++i) {
            MaskList& kept = maskLists_[i];
            if (kept.mask == mask.value) return kept.stamp == takingBuild_ ? Exact(kept) : Remake(kept);
        }
        return NewMaskList(mask);
    }
    // The same list cut down to those whose reach may meet `reach`, still in
    // order: the few near where a query with this mask last asked, kept while
    // the list stays and no reach comes near that place; else made anew there.
    // Queries ask about the ball's place, which moves a little each step.
    const std::vector<Taking>& TakingPartNear(LayerMask mask, const Reach& reach, const Collider* besides = nullptr) {
        CatchUpFor(mask, besides);
        if (mask.value == LayerMask::Everything().value) return takingPart();
        for (std::size_t i = 0; i < maskListCount_; ++i) {
            const MaskList& kept = maskLists_[i];
            if (kept.mask != mask.value) continue;
            if (kept.nearStamp == takingBuild_ && kept.window.low <= reach.low && reach.high <= kept.window.high) {
                return kept.near;
            }
            return Near(i, reach);
        }
        return NewMaskList(mask);
    }
    // Whether a list TakingPartIn gave holds only what its mask sees, so the
    // walk need not ask the mask again: all but the full list do.
    bool Sifted(const std::vector<Taking>& list) const { return &list != &takingPart_; }

    // A collider's reach along the road, kept up to date as it and its
    // transforms change: queries are small and the road is long.
    const Reach& ReachOf(const Taking& taking) const { return reaches_[taking.slot]; }
    // A collider's centre, size or radius changed.
    void Reshaped(const Collider& collider);
    // Moves on whenever TakingPart's list changes.
    std::uint64_t takingBuild() const { return takingBuild_; }
    // Slots whose collider or a transform above it changed since the trigger
    // pass last asked, for the body it hangs under may be another now.
    std::span<const std::uint32_t> touched() const { return {moved_.data(), movedCount_}; }
    // Whether a collider's own marks, centre or size changed since then.
    bool reshapedSinceTouched() const { return reshaped_; }
    void ClearTouched();
    // Triggers moved across or up alone since the trigger pass last asked:
    // their reaches along the road hold, and they are not among the touched.
    std::span<const std::uint32_t> slid() const { return {slid_.data(), slidCount_}; }
    // Empties that list. A slot `hold` keeps goes unlisted by its slides
    // until let go: the pass works out its place across and up anew anyway.
    template <class Hold>
    void ClearSlid(Hold hold) {
        for (const std::uint32_t slot : slid()) {
            const bool held = hold(slot);
            enlisted_[slot].slid = held;
            if (!held) HearSlides(slot);
        }
        slidCount_ = 0;
    }
    // Its slides are listed again.
    void LetSlide(std::uint32_t slot) {
        if (slot >= enlisted_.size()) return;
        enlisted_[slot].slid = false;
        HearSlides(slot);
    }
    Collider* colliderAt(std::uint32_t slot) const { return enlisted_[slot].collider; }
    std::size_t colliderCount() const { return enlisted_.size(); }
    // The list as TakingPart last made it, without bringing it up to date.
    // The game's queries each ask with a mask: the whole list is only made
    // again from the flags, once patched, when somebody reads it.
    const std::vector<Taking>& takingPart() const {
        if (wholeBehind_) RemakeWhole();
        return takingPart_;
    }
    // Whether a slot stands in that list, without a search of it.
    bool Listed(std::uint32_t slot) const { return enlisted_[slot].listedLayer != kNotListed; }
    // Slots that joined or left the list, or changed layer, since the
    // trigger pass last asked; or, when the list was made whole anew or
    // too much changed, `listRemade`, and the pass sorts it all again.
    const std::vector<std::uint32_t>& listChanges() const { return listChanges_; }
    bool listRemade() const { return listRemade_; }
    void ClearListChanges();
    const Reach& reachAt(std::uint32_t slot) const { return reaches_[slot]; }
    // Every kept reach, by slot. They stay put while nothing is attached or
    // freed, as through a query's walk: one pointer serves the whole walk.
    const Reach* reaches() const { return reaches_.data(); }

    // Every live collider, kept by the colliders themselves as they are
    // made and freed.
    void Enlist(Collider& collider);
    void Unlist(const Collider& collider);
    // The owner a collider was first seen on; a component never moves.
    void SeeOwner(const Collider& collider, const GameObject& owner);
    // A collider was attached, enabled, disabled or doomed.
    void Switched(const Collider& collider);
    // The same for bodies, which each step moves in creation order. Only
    // those switched on are stepped: most are pooled debris, put away.
    void Enlist(Rigidbody& body);
    void Unlist(const Rigidbody& body);
    void Joined(Rigidbody& body);
    void Left(const Rigidbody& body);
    // Bodies attached and not yet freed, by their object's slot: an object
    // whose count is naught holds none, and one whose slot went to another
    // object meanwhile only costs a needless search.
    void HoldBody(std::uint32_t objectSlot);
    bool HoldsNoBody(std::uint32_t objectSlot) const {
        return objectSlot >= bodiesHeld_.size() || bodiesHeld_[objectSlot] == 0;
    }
    // False only while no body is switched on: the list holds every one that
    // is, and those switched off only until the next step.
    bool anyBodyOn() const { return !bodyList_.empty(); }
    // False once the world itself is gone, at exit.
    static bool alive() { return alive_; }

    TriggerTracker triggers;
    glm::vec3 gravity = kDefaultGravity;
    bool queriesHitTriggers = true;
    std::optional<std::uint64_t> systemId;

private:
    PhysicsWorld();

    // Pooled objects keep most colliders inactive: the rebuild reads two
    // flags for each of them through plain pointers, no handles.
    static constexpr std::uint32_t kNoSlot = ~0u;
    static constexpr int kNotListed = -1;
    // Packed into 32 bytes: each placement mark finds its entry by slot.
    struct Enlisted {
        Collider* collider;
        const GameObject* owner;  // null until first seen attached
        // The other colliders on the owner: its transform's watch tag names
        // the first of them.
        std::uint32_t nextOnOwner = kNoSlot;
        // In `moved_` while this is the round's number: the trigger pass
        // starts a new round rather than clearing each.
        std::uint32_t queuedIn = 0;
        // The layer it stands in the list with, if it does.
        int listedLayer = kNotListed;
        bool watched = false;
        // The kept reach no longer holds; worked out again once it is asked for.
        bool stale = true;
        // To be looked at again before the list is next given out.
        bool changed = false;
        // Stands in the list: the layer alone cannot tell, as any number
        // may be one.
        bool listed : 1 = false;
        // A controller, in `controllers_`.
        bool controller : 1 = false;
        // In `slid_`, or held out of it by the trigger pass.
        bool slid : 1 = false;
    };
    static_assert(sizeof(Enlisted) <= 32);
    struct MaskList {
        std::uint32_t mask = 0;
        std::uint64_t stamp = 0;
        std::vector<Taking> list;
        // Slots that may have joined or left `list` since it was last made
        // exact: only the near few are read each query, so the list is
        // merged with them once, when it is next read.
        std::vector<std::uint32_t> pending;
        // Those of the list whose reach met `window` when the list was at
        // `nearStamp`; every other one's reach missed it and has since. A
        // stamp the list never has stands for none kept.
        std::vector<Taking> near;
        Reach window;
        std::uint64_t nearStamp = kNoStamp;
    };
    static constexpr std::size_t kMaskLists = 8;
    static constexpr std::uint64_t kNoStamp = ~std::uint64_t{0};
    // How far behind and ahead of a query's reach its kept few look: the
    // ball moves on a small share of the way ahead each step.
    static constexpr float kNearMargin = 0.5f;
    static constexpr float kNearAhead = 3.0f;

    // Past this many changed colliders one walk over all is cheaper.
    static constexpr std::size_t kPatchLimit = 32;
    // The same for the trigger pass's sorting.
    static constexpr std::size_t kListChangeLimit = 64;

    static void PlacementMoved(std::uint32_t tag);
    // A slot's slides matter again: its owner's transform tells them anew.
    void HearSlides(std::uint32_t slot) const;
    static void MovedAcross(std::uint32_t tag);
    // The same from `slot` on, for a collider that may move.
    void AcrossFrom(std::uint32_t slot);
    static void ActivityChanged(std::uint32_t tag);
    void MarkStale(std::uint32_t slot);
    void MarkChanged(std::uint32_t slot);
    void Watch(std::uint32_t slot);
    void BringUpToDate();
    void Rebuild();
    void Patch();
    void Settle();
    void SettleControllers(std::uint32_t mask, const Collider* besides);
    // Up to date for a query with this mask, the controllers' reaches too.
    void CatchUpFor(LayerMask mask, const Collider* besides) {
        CatchUp();
        // The ball moves every step, and only its own sweep sees its layer.
        if ((controllersDue_ & mask.value) != 0 && (besides == nullptr || onlyDue_ != besides)) {
            SettleControllers(mask.value, besides);
        }
    }
    const std::vector<Taking>& Remake(MaskList& kept);
    // The list with its pending slots merged in.
    const std::vector<Taking>& Exact(MaskList& kept) {
        if (!kept.pending.empty()) Merge(kept);
        return kept.list;
    }
    void Merge(MaskList& kept);
    // The same, handing each entry of the merged list to `each` in order.
    template <class Each>
    void MergeEach(MaskList& kept, Each each);
    // Past this many pending slots a list is merged at once.
    static constexpr std::size_t kPendingLimit = 64;
    // Keeps the few of that mask list near `reach` and hands them out.
    const std::vector<Taking>& Near(std::size_t index, const Reach& reach);
    // Every reach a query may read is written here: one that comes near a
    // kept place it was not near drops that place's few.
    void SetReach(std::uint32_t slot, int layer, const Reach& reach) {
        reaches_[slot] = reach;
        // Most moves are far from every kept place.
        if (!reach.Meets(nearHull_)) return;
        // A layer out of range is seen by no mask: the lists its low bits
        // name only look needlessly.
        const std::uint32_t open = nearValid_ & seenBy_[static_cast<unsigned>(layer) & 31u] & ~nearOf_[slot];
        if (open != 0) Unnear(open, reach);
    }
    void Unnear(std::uint32_t open, const Reach& reach);
    // Patches a mask list's kept few as the list itself is patched.
    void PlaceNear(std::size_t index, const Taking& taking, bool in);
    void DropNear();
    const std::vector<Taking>& NewMaskList(LayerMask mask);
    void RemakeWhole() const;

    static PhysicsWorld& Make();

    static inline bool alive_ = false;
    static inline PhysicsWorld* instance_ = nullptr;
    std::vector<Enlisted> enlisted_;
    // Beside the list rather than in it, so a query's walk reads them packed.
    std::vector<Reach> reaches_;
    // Slots marked stale since the trigger pass last asked, each once, in its
    // first movedCount_ places: the queries work out those still stale, and
    // the pass reads them as touched. As long as the list, so that a mark
    // never grows it.
    std::vector<std::uint32_t> moved_;
    std::size_t movedCount_ = 0;
    // Each slot once, in its first slidCount_ places: as long as the list,
    // so that a mark never grows it.
    std::vector<std::uint32_t> slid_;
    std::size_t slidCount_ = 0;
    std::uint32_t queueRound_ = 1;
    // Slots turned stale since the last query, each once, in the first
    // settlingCount_ places: as long as the list, so that a mark never grows it.
    std::vector<std::uint32_t> settling_;
    std::size_t settlingCount_ = 0;
    // One of them was marked stale since the last query.
    bool settleDue_ = false;
    // The controllers listed since the list was last made whole. Their
    // reaches wait for a query that can see them, and the layers (by their
    // low five bits) of those waiting are kept, with the one collider that
    // waits if only one does: the ball's reach would be worked out every
    // step for nobody.
    std::vector<std::uint32_t> controllers_;
    std::uint32_t controllersDue_ = 0;
    const Collider* onlyDue_ = nullptr;
    bool reshaped_ = false;
    std::vector<std::uint32_t> changed_;
    std::vector<std::uint32_t> listChanges_;
    bool listRemade_ = true;
    std::size_t unlisted_ = 0;
    // Switched-on bodies in creation order; those switched off since are
    // dropped at the next step.
    std::vector<Rigidbody*> bodyList_;
    bool bodiesLeft_ = false;
    // Those of them not kinematic, in the same order: the ones a step moves.
    // Made again from the list after it or any body's isKinematic changed.
    std::vector<Rigidbody*> stepped_;
    bool steppedStale_ = true;
    std::uint64_t steppedSwitches_ = 0;
    std::vector<std::uint32_t> bodiesHeld_;
    std::uint64_t bodiesMade_ = 0;
    mutable std::vector<Taking> takingPart_;
    // Colliders joined, left or moved to another layer since takingPart_
    // was last made: the entries' flags tell.
    mutable bool wholeBehind_ = false;
    std::array<MaskList, kMaskLists> maskLists_;
    // Where a merge writes, then swapped in.
    std::vector<Taking> merged_;
    std::size_t maskListCount_ = 0;
    // A bit for each mask list whose kept few hold, and by slot, a bit for
    // each whose kept few take that slot in.
    std::uint32_t nearValid_ = 0;
    std::vector<std::uint8_t> nearOf_;
    // Around every kept place, or around none while none is kept.
    Reach nearHull_{kNoHull, -kNoHull};
    static constexpr float kNoHull = std::numeric_limits<float>::infinity();
    // By layer, the mask lists that see it.
    std::array<std::uint8_t, 32> seenBy_{};
    bool rebuild_ = true;
    // Something above, or a stale reach, waits for the next call for the list.
    bool pending_ = true;
    // Moves on with every change to the list, so mask lists know when they are stale.
    std::uint64_t takingBuild_ = 0;
};

}  // namespace engine
