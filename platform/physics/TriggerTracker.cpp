#include "platform/physics/TriggerTracker.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/ShapeOverlap.h"
#include "platform/physics/SlotOrder.h"
#include "platform/physics/TriggerListener.h"

#include <algorithm>
#include <array>
#include <exception>
#include <limits>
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
    const std::vector<TriggerListener*> found = self->gameObject().GetComponents<TriggerListener>();
    if (found.empty()) return;
    // Handles: a listener may destroy other listeners. One whose handle
    // still holds is the same component, so each is cast across once, and
    // the few an object has are kept without a list of their own.
    struct Heard {
        Handle<Component> handle;
        TriggerListener* listener = nullptr;
    };
    constexpr std::size_t kFew = 4;
    std::array<Heard, kFew> few;
    std::vector<Heard> more;
    Heard* heard = few.data();
    if (found.size() > kFew) {
        more.resize(found.size());
        heard = more.data();
    }
    std::size_t count = 0;
    for (TriggerListener* listener : found) {
        if (auto* component = dynamic_cast<Component*>(listener)) heard[count++] = Heard{component, listener};
    }
    for (std::size_t i = 0; i < count; ++i) {
        Component* component = heard[i].handle.Get();
        other = otherHandle.Get();
        self = selfHandle.Get();
        if (component == nullptr || other == nullptr || self == nullptr) return;
        if (!component->isActiveAndEnabled()) continue;
        TriggerListener* listener = heard[i].listener;
        Guarded(*self, [&] { enter ? listener->OnTriggerEnter(*other) : listener->OnTriggerExit(*other); });
    }
}

// Holds the sphere of the exact shape the cheap bounds stand for: the two
// are worked out apart, so they part by rounding, which grows with the
// distance from the origin.
Sphere Loosen(const Sphere& bounds) {
    const glm::vec3& c = bounds.center;
    const float far = std::fabs(c.x) + std::fabs(c.y) + std::fabs(c.z);
    return Sphere{c, bounds.radius * 1.001f + 1e-4f + far * 1e-5f};
}

// A still trigger's cheap bounds, a little widened against rounding.
Sphere Widened(Sphere bounds) {
    bounds.radius = bounds.radius * 1.001f + 1e-4f;
    return bounds;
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
    ++passes_;
    CollectWorld(world);
    // Most steps no trigger is near a mover and none moves itself.
    if (movingTriggers_.empty() && triggerCount_ == 0) found_.clear();
    else FindPairs();
    // Most steps nothing overlaps, then or now.
    if (!pairs_.empty() || !found_.empty()) Report();
    updating_ = false;
}

void TriggerTracker::Report() {
    // A ball resting in a trigger keeps the same pairs step after step.
    if (pairs_ == found_) return;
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
}

// Inline, as are the common steps below: the pass runs every fixed step
// and most of them only the ball moves.
[[gnu::always_inline]] inline void TriggerTracker::ConsiderMover(Collider& collider, std::uint32_t slot) {
    const bool trigger = collider.isTrigger();
    if (trigger) movingTriggers_.push_back(static_cast<std::uint32_t>(moverCount_));
    // The places stay from step to step, made before the first is
    // considered: only what is read is written anew.
    Candidate& candidate = movers_[moverCount_++];
    candidate.trigger = trigger;
    candidate.shaped = false;
    candidate.rested = false;
    candidate.slot = slot;
    candidate.collider = &collider;
    candidate.owner = &collider.gameObject();
    candidate.loose = Loosen(QuickBounds(collider));
    candidate.reach = Reach::Of(candidate.loose);
}

void TriggerTracker::Shape(Candidate& candidate) {
    if (candidate.shaped) return;
    candidate.shape = candidate.collider->worldShape();
    candidate.bounds = BoundingSphere(candidate.shape);
    candidate.shaped = true;
}

TriggerTracker::Kind TriggerTracker::KindOf(const Collider& collider) const {
    if (collider.selfMoving()) return Kind::Mover;
    const Rigidbody* body = bodiesOn_ ? collider.attachedRigidbody() : nullptr;
    if (body != nullptr && body->isActiveAndEnabled()) return Kind::Mover;
    return collider.isTrigger() ? Kind::StillTrigger : Kind::StillSolid;
}

[[gnu::always_inline]] inline bool TriggerTracker::KindsHold(const PhysicsWorld& world) {
    // A collider hangs under another body only after a move of its own or of
    // a transform above it, and it hears of both, as of its marks changing.
    // A move with nobody parented anew anywhere and no marks changed leaves
    // every kind as it was: only the still triggers' reaches may have moved.
    if (kindsParentings_ == Transform::parentings() && !world.reshapedSinceTouched()) {
        // Read once: marking a move writes elsewhere, and most touched are no still triggers.
        const Kind* const kinds = kinds_.data();
        const std::size_t count = kinds_.size();
        for (const std::uint32_t slot : world.touched()) {
            if (slot < count && kinds[slot] == Kind::StillTrigger) MarkMoved(slot, world.reachAt(slot));
        }
        return true;
    }
    return KindsOfTouchedHold(world);
}

bool TriggerTracker::KindsOfTouchedHold(const PhysicsWorld& world) {
    for (const std::uint32_t slot : world.touched()) {
        if (slot >= kinds_.size() || kinds_[slot] == Kind::Out) continue;
        const Kind kind = kinds_[slot];
        const Collider& collider = *world.colliderAt(slot);
        if (kind == Kind::Mover && collider.keepsOwnBody()) continue;
        if (KindOf(collider) != kind) return false;
        // Its reach may have moved with it.
        if (kind == Kind::StillTrigger) MarkMoved(slot, world.reachAt(slot));
    }
    return true;
}

void TriggerTracker::Sort(const PhysicsWorld& world) {
    kinds_.assign(world.colliderCount(), Kind::Out);
    // Slots may have moved: no mover rests until it was seen again.
    restPass_.clear();
    moversMetBefore_.clear();
    moverList_.clear();
    stillList_.clear();
    spansListed_ = false;
    // Every body registers with the world, so a collider that takes part is
    // one of a body's colliders exactly when the body it hangs under takes
    // part: no walk through each body's children.
    for (const PhysicsWorld::Taking& taking : world.takingPart()) {
        const Kind kind = KindOf(*taking.collider);
        kinds_[taking.slot] = kind;
        if (kind == Kind::Mover) moverList_.push_back(Still{taking.collider, taking.slot});
        else if (kind == Kind::StillTrigger) stillList_.push_back(Still{taking.collider, taking.slot});
    }
    sortedBuild_ = world.takingBuild();
    sortedBodies_ = Rigidbody::setStamp();
}

void TriggerTracker::Resort(PhysicsWorld& world) {
    // Colliders made since the last sort start out of the list. Most
    // changes are pooled colliders switched: none was made.
    const std::size_t count = world.colliderCount();
    if (kinds_.size() != count) kinds_.resize(count, Kind::Out);
    if (spansListed_ && filed_.size() != count) {
        filed_.resize(count);
        movedStills_.resize(count);
    }
    for (const std::uint32_t slot : world.listChanges()) {
        const Kind now = world.Listed(slot) ? KindOf(*world.colliderAt(slot)) : Kind::Out;
        const Kind was = kinds_[slot];
        if (now == was) continue;
        Collider* collider = world.colliderAt(slot);
        if (was == Kind::Mover || now == Kind::Mover) PlaceBySlot(moverList_, Still{collider, slot}, now == Kind::Mover);
        if (was == Kind::StillTrigger || now == Kind::StillTrigger) {
            // Once the spans are listed they stand for the list, which is
            // read again only after the next sort.
            if (!spansListed_) PlaceBySlot(stillList_, Still{collider, slot}, now == Kind::StillTrigger);
            // Filed with the next walk, where its reach is read.
            else if (now == Kind::StillTrigger) MarkMoved(slot, world.reachAt(slot));
            else Unfile(slot);
        }
        kinds_[slot] = now;
    }
    sortedBuild_ = world.takingBuild();
}

[[gnu::always_inline]] inline bool TriggerTracker::Quiet() const {
    if (!gapsHold_ || !spansListed_ || gaps_.size() != moverCount_) return false;
    for (std::size_t i = 0; i < moverCount_; ++i) {
        const Reach& reach = movers_[i].reach;
        if (!(gaps_[i].low < reach.low && reach.high < gaps_[i].high)) return false;
    }
    return true;
}

[[gnu::always_inline]] inline void TriggerTracker::CollectWorld(PhysicsWorld& world) {
    ClearCandidates();
    world.CatchUp();
    bodiesOn_ = world.anyBodyOn();
    // A body made, freed, enabled or disabled changes which colliders move
    // (one switched with its object takes its colliders along, which changes
    // the list); a list made whole anew is sorted whole too.
    if (sortedBuild_ == 0 || sortedBodies_ != Rigidbody::setStamp() || world.listRemade()) {
        Sort(world);
    } else {
        if (sortedBuild_ != world.takingBuild()) {
            if (world.listChanges().empty()) Sort(world);
            else Resort(world);
        }
        if (!KindsHold(world)) Sort(world);
    }
    kindsParentings_ = Transform::parentings();
    // A still trigger slid across or up keeps its span; its place across
    // and up waits, as one filed anew does, for a mover outside the box.
    // One left so is not heard of again until the box takes it in: most
    // slide on step after step while no mover comes near.
    if (!world.slid().empty()) {
        const Kind* const kinds = kinds_.data();
        const std::size_t count = spansListed_ ? std::min(kinds_.size(), filed_.size()) : 0;
        world.ClearSlid([&](std::uint32_t slot) {
            if (slot >= count || kinds[slot] != Kind::StillTrigger) return false;
            Filed& filed = filed_[slot];
            // One waiting to be filed is taken into the box only after it is
            // filed, its place across and up worked out anew then: a note put
            // out on a sliding tile waits so while the ball runs on quietly.
            if (!filed.in) return filed.moved;
            if (!filed.unextended) Unextend(filed);
            return true;
        });
    }
    if (movers_.size() < moverList_.size()) movers_.resize(moverList_.size());
    for (const Still& mover : moverList_) ConsiderMover(*mover.collider, mover.slot);
    if (!movingTriggers_.empty()) NoteResting(world);
    world.ClearTouched();
    if (world.listRemade() || !world.listChanges().empty()) world.ClearListChanges();
    if (moverCount_ != 0 && !Quiet()) AddReachedTriggers(world);
}

void TriggerTracker::NoteResting(const PhysicsWorld& world) {
    if (restPass_.size() < world.colliderCount()) restPass_.resize(world.colliderCount(), 0);
    for (const std::uint32_t slot : world.touched()) restPass_[slot] = 0;
    for (std::size_t i = 0; i < moverCount_; ++i) {
        std::uint64_t& mark = restPass_[movers_[i].slot];
        const bool rested = mark != 0 && (mark >> 1) + 1 == passes_;
        movers_[i].rested = rested;
        mark = passes_ * 2 + (rested ? 1 : 0);
    }
}

void TriggerTracker::ClearCandidates() {
    moverCount_ = 0;
    triggerCount_ = 0;
    movingTriggers_.clear();
}

void TriggerTracker::ListStills(const PhysicsWorld& world) {
    spans_.clear();
    head_ = 0;
    filed_.assign(world.colliderCount(), Filed{});
    movedStills_.assign(world.colliderCount(), 0);
    movedStillCount_ = 0;
    unextended_ = 0;
    for (const Still& still : stillList_) {
        const Reach& reach = world.reachAt(still.slot);
        spans_.push_back(Span{reach.low, reach.high, still.slot, 0, still.collider});
        filed_[still.slot] = Filed{reach.low, reach.high, true, false, true};
        ++unextended_;
    }
    // From here on the spans are patched instead.
    stillList_.clear();
    std::sort(spans_.begin(), spans_.end(), [](const Span& a, const Span& b) { return a.low < b.low; });
    for (std::size_t i = 0; i < spans_.size(); ++i) filed_[spans_[i].slot].at = static_cast<std::uint32_t>(i) + erased_;
    MeasureLongest();
    boxLow_ = glm::vec2(std::numeric_limits<float>::infinity());
    boxHigh_ = glm::vec2(-std::numeric_limits<float>::infinity());
    Slacken();
    boxChanges_ = 0;
    spansListed_ = true;
}

std::vector<TriggerTracker::Span>::iterator TriggerTracker::SearchSpan(std::uint32_t slot) {
    const float low = filed_[slot].low;
    auto at = std::lower_bound(liveSpans(), spans_.end(), low,
                               [](const Span& span, float wanted) { return span.low < wanted; });
    while (at->slot != slot) ++at;
    return at;
}

void TriggerTracker::Unfile(std::uint32_t slot) {
    if (!spansListed_ || !filed_[slot].in) return;
    const auto place = static_cast<std::size_t>(FindSpan(slot) - spans_.begin());
    if (place - head_ < spans_.size() - place) {
        // Those before it step up one, each still found where it is filed.
        for (std::size_t i = place; i > head_; --i) {
            spans_[i] = spans_[i - 1];
            ++filed_[spans_[i].slot].at;
        }
        ++head_;
        // Once as many are left behind as remain, and enough to be worth
        // it, they go at once: all that remain lay after them.
        constexpr std::size_t kLeftBehind = 64;
        if (head_ >= kLeftBehind && head_ >= liveCount()) {
            spans_.erase(spans_.begin(), liveSpans());
            const auto dropped = static_cast<std::uint32_t>(head_);
            erased_ += dropped;
            for (std::uint32_t& start : starts_) start -= std::min(start, dropped);
            head_ = 0;
        }
    } else {
        spans_.erase(spans_.begin() + static_cast<std::ptrdiff_t>(place));
        ++erased_;
    }
    Filed& filed = filed_[slot];
    filed.in = false;
    // One unfiled needs no room.
    if (filed.unextended) {
        filed.unextended = false;
        --unextended_;
    }
    ++changesSinceMeasured_;
}

void TriggerTracker::FileMoved(const PhysicsWorld& world) {
    for (std::size_t i = 0; i < movedStillCount_; ++i) {
        const std::uint32_t slot = movedStills_[i];
        Filed& filed = filed_[slot];
        filed.moved = false;
        // One that left since was unfiled then.
        if (kinds_[slot] != Kind::StillTrigger) continue;
        const Reach& reach = world.reachAt(slot);
        Collider* collider = world.colliderAt(slot);
        // One swept across or up keeps its place along the road.
        if (!filed.in || reach.low != filed.low || reach.high != filed.high) {
            Span span{reach.low, reach.high, slot, 0, collider};
            if (filed.in) {
                // It moves to its new place along the road, most often a step or none.
                auto at = FindSpan(slot);
                span.seen = at->seen;
                while (at != liveSpans() && span.low < (at - 1)->low) {
                    *at = *(at - 1);
                    --at;
                }
                while (at + 1 != spans_.end() && (at + 1)->low < span.low) {
                    *at = *(at + 1);
                    ++at;
                }
                *at = span;
                filed.at = static_cast<std::uint32_t>(at - spans_.begin()) + erased_;
            } else if (spans_.empty() || !(span.low < spans_.back().low)) {
                // Most join ahead of all the others, as the road is laid.
                filed.at = static_cast<std::uint32_t>(spans_.size()) + erased_;
                spans_.push_back(span);
            } else {
                const auto at = std::upper_bound(liveSpans(), spans_.end(), span.low,
                                                 [](float wanted, const Span& kept) { return wanted < kept.low; });
                filed.at = static_cast<std::uint32_t>(spans_.insert(at, span) - spans_.begin()) + erased_;
            }
            filed.low = reach.low;
            filed.high = reach.high;
            filed.in = true;
            longest_ = std::max(longest_, reach.high - reach.low);
            ++changesSinceMeasured_;
        }
        if (!filed.unextended) Unextend(filed);
    }
    movedStillCount_ = 0;
    if (changesSinceMeasured_ > liveCount()) MeasureLongest();
}

void TriggerTracker::MeasureLongest() {
    longest_ = 0.0f;
    for (auto span = liveSpans(); span != spans_.end(); ++span) longest_ = std::max(longest_, span->high - span->low);
    changesSinceMeasured_ = 0;
}

void TriggerTracker::Unextend(Filed& filed) {
    filed.unextended = true;
    ++unextended_;
}

void TriggerTracker::TakeIn(PhysicsWorld& world, std::uint32_t slot, const Collider& collider, Filed& filed) {
    // Its slides count again from here on; none is listed meanwhile, as
    // the list was emptied before the walk.
    world.LetSlide(slot);
    filed.unextended = false;
    --unextended_;
    Extend(collider, filed);
    Grow(filed);
    ++boxChanges_;
}

void TriggerTracker::Rebox() {
    // Those moved or gone since leave the box wider than need be; those
    // still to be taken in are, when a mover meets them.
    if (boxChanges_ > liveCount()) {
        boxLow_ = glm::vec2(std::numeric_limits<float>::infinity());
        boxHigh_ = glm::vec2(-std::numeric_limits<float>::infinity());
        for (auto at = liveSpans(); at != spans_.end(); ++at) {
            const Filed& filed = filed_[at->slot];
            if (!filed.unextended) Grow(filed);
        }
        boxChanges_ = 0;
    }
    Slacken();
}

bool TriggerTracker::EntersGap(const Reach& reach) const {
    // A span ending where a gap begins, or starting where it ends, meets no
    // mover inside it.
    for (const Reach& gap : gaps_) {
        if (reach.low < gap.high && reach.high > gap.low) return true;
    }
    return false;
}

[[gnu::always_inline]] inline bool TriggerTracker::OutsideStills(const Candidate& mover) const {
    const glm::vec2 at(mover.loose.center);
    const glm::vec2 outside = glm::max(glm::max(stillsLow_ - at, at - stillsHigh_), 0.0f);
    return glm::dot(outside, outside) > mover.loose.radius * mover.loose.radius;
}

void TriggerTracker::Grow(const Filed& filed) {
    boxLow_ = glm::min(boxLow_, filed.least);
    boxHigh_ = glm::max(boxHigh_, filed.most);
}

void TriggerTracker::Slacken() {
    // An empty box holds nothing: every mover lies outside it.
    if (!(boxLow_.x <= boxHigh_.x)) {
        stillsLow_ = glm::vec2(std::numeric_limits<float>::infinity());
        stillsHigh_ = glm::vec2(-std::numeric_limits<float>::infinity());
        return;
    }
    // Room for rounding, which grows with the distance from the origin.
    const glm::vec2 slack = glm::max(glm::abs(boxLow_), glm::abs(boxHigh_)) * 1e-5f + 1e-3f;
    stillsLow_ = boxLow_ - slack;
    stillsHigh_ = boxHigh_ + slack;
}

void TriggerTracker::Extend(const Collider& collider, Filed& filed) {
    // A box's own reaches hold it as well as its sphere does, for less.
    if (collider.isBox()) {
        Reach across;
        Reach up;
        static_cast<const BoxCollider&>(collider).WorldReachAcrossAndUp(across, up);
        filed.least = {across.low, up.low};
        filed.most = {across.high, up.high};
        return;
    }
    const Sphere widened = Widened(QuickBounds(collider));
    const float r = widened.radius;
    filed.least = {widened.center.x - r, widened.center.y - r};
    filed.most = {widened.center.x + r, widened.center.y + r};
}

[[gnu::always_inline]] inline std::size_t TriggerTracker::FirstFrom(std::size_t place, float from) {
    const std::size_t count = spans_.size();
    std::size_t at = std::clamp<std::size_t>(starts_[place], head_, count);
    // The mover ran on a little since its last walk: a few steps either way
    // find the same first span as a search would.
    constexpr int kNear = 4;
    int steps = 0;
    while (at > head_ && !(spans_[at - 1].low < from) && ++steps <= kNear) --at;
    while (at < count && spans_[at].low < from && ++steps <= kNear) ++at;
    if (steps > kNear) {
        const auto found =
            std::partition_point(liveSpans(), spans_.end(), [from](const Span& s) { return s.low < from; });
        at = static_cast<std::size_t>(found - spans_.begin());
    }
    starts_[place] = static_cast<std::uint32_t>(at);
    return at;
}

void TriggerTracker::AddReachedTriggers(PhysicsWorld& world) {
    // Most triggers lie far from every mover: their kept reaches along the
    // road, then their cheap bounds, a little widened against rounding, turn
    // them away before the exact shape is worked out. The pairs come out
    // sorted, so the order here is free.
    if (!spansListed_) ListStills(world);
    else if (movedStillCount_ != 0) FileMoved(world);
    near_.clear();
    // A fresh mark per pass; when the count wraps, old marks are wiped.
    if (++pass_ == 0) {
        for (Span& span : spans_) span.seen = 0;
        pass_ = 1;
    }
    nearMovers_.clear();
    if (starts_.size() < moverCount_) starts_.resize(moverCount_, 0);
    gaps_.clear();
    gapsHold_ = true;
    constexpr float kFar = std::numeric_limits<float>::infinity();
    // What a span may reach before its start, with the rounding of a subtraction from `at`.
    const auto margin = [this](float at) { return longest_ * 1.001f + 1e-3f + std::fabs(at) * 1e-5f; };
    for (std::size_t i = 0; i < moverCount_; ++i) {
        Candidate& mover = movers_[i];
        const Reach& reach = mover.reach;
        // A span starting this far before the mover ends before it too: the
        // margin holds the rounding of both subtractions.
        const float from = reach.low - margin(reach.low);
        auto span = spans_.begin() + static_cast<std::ptrdiff_t>(FirstFrom(i, from));
        const auto first = span;
        const bool inside = !OutsideStills(mover);
        // The box takes in a trigger filed since only once a mover outside
        // it meets that trigger along the road: the ball on the road never
        // falls outside, and debris flown off meets few, as the others it
        // meets lie where the box already says.
        const bool takeIn = !inside && unextended_ != 0;
        bool grown = false;
        // One off the box meets no trigger: it walks the spans only for its
        // gap, and for those to take in.
        if (inside) nearMovers_.push_back(static_cast<std::uint32_t>(i));
        // Those passed over end before this, with room for rounding.
        float below = span == liveSpans() ? -kFar : from + margin(from);
        bool met = false;
        for (; span != spans_.end() && span->low <= reach.high; ++span) {
            if (span->high < reach.low) {
                below = std::max(below, span->high);
                continue;
            }
            met = true;
            if (takeIn) {
                Filed& filed = filed_[span->slot];
                if (filed.unextended) {
                    TakeIn(world, span->slot, *span->collider, filed);
                    grown = true;
                }
                continue;
            }
            if (!inside || span->seen == pass_) continue;
            span->seen = pass_;
            near_.push_back(span->collider);
        }
        if (met) gapsHold_ = false;
        else gaps_.push_back(Reach{below, span == spans_.end() ? kFar : span->low});
        if (!grown) continue;
        Rebox();
        if (OutsideStills(mover)) continue;
        // Inside now: the walk again, for the triggers near it.
        nearMovers_.push_back(static_cast<std::uint32_t>(i));
        for (auto at = first; at != spans_.end() && at->low <= reach.high; ++at) {
            if (at->high < reach.low || at->seen == pass_) continue;
            at->seen = pass_;
            near_.push_back(at->collider);
        }
    }
    for (Collider* collider : near_) {
        const Sphere widened = Widened(QuickBounds(*collider));
        bool reached = false;
        for (const std::uint32_t at : nearMovers_) {
            Candidate& mover = movers_[at];
            if (!Overlaps(mover.loose, widened)) continue;
            Shape(mover);
            if (Overlaps(mover.bounds, widened)) {
                reached = true;
                break;
            }
        }
        if (!reached) continue;
        if (triggerCount_ == triggers_.size()) triggers_.emplace_back();
        Candidate& trigger = triggers_[triggerCount_++];
        trigger.collider = collider;
        trigger.owner = &collider->gameObject();
        trigger.shaped = false;
        Shape(trigger);
        trigger.loose = Loosen(trigger.bounds);
    }
}

void TriggerTracker::Weigh(Candidate& mover, Candidate& other) {
    if (!Near(mover, other)) return;
    Shape(mover);
    Shape(other);
    if (!Overlaps(mover.bounds, other.bounds)) return;
    if (Overlaps(mover.shape, other.shape) || (mover.trigger && Overlaps(other.shape, mover.shape)))
        moversMet_.push_back(MetPair{MakePair(*mover.collider, *other.collider), mover.slot, other.slot});
}

void TriggerTracker::FindPairs() {
    found_.clear();
    moversMet_.clear();
    const std::size_t movingCount = movingTriggers_.size();
    restless_.clear();
    for (std::size_t k = 0; k < movingCount; ++k) {
        if (!movers_[movingTriggers_[k]].rested) restless_.push_back(static_cast<std::uint32_t>(k));
    }
    // Moving triggers up to the mover at hand.
    std::size_t passed = 0;
    for (std::size_t i = 0; i < moverCount_; ++i) {
        Candidate& mover = movers_[i];
        while (passed < movingCount && movingTriggers_[passed] <= i) ++passed;
        // Two moving triggers are near each other both ways alike: the
        // earlier one asks once for both, each side with its own exact test,
        // the second only if the first missed. One resting weighs only the
        // restless: debris put up whole rests until it is burst.
        const std::size_t from = mover.trigger ? passed : 0;
        if (!mover.rested) {
            for (std::size_t k = from; k < movingCount; ++k) Weigh(mover, movers_[movingTriggers_[k]]);
        } else {
            for (const std::uint32_t k : restless_) {
                if (k >= from) Weigh(mover, movers_[movingTriggers_[k]]);
            }
        }
        for (std::size_t t = 0; t < triggerCount_; ++t) {
            Candidate& trigger = triggers_[t];
            if (Near(mover, trigger)) TryPair(mover, trigger);
        }
    }
    // Two resting movers keep the pair as the last pass found it.
    if (movingCount != 0) {
        for (const MetPair& met : moversMetBefore_) {
            if (RestedNow(met.firstSlot) && RestedNow(met.secondSlot)) moversMet_.push_back(met);
        }
    }
    // Each pair is found once, but not in order.
    std::sort(moversMet_.begin(), moversMet_.end());
    for (const MetPair& met : moversMet_) found_.push_back(met.pair);
    moversMetBefore_.swap(moversMet_);
    std::sort(found_.begin(), found_.end());
}

bool TriggerTracker::Near(const Candidate& mover, const Candidate& trigger) {
    // Far apart is the common answer; a collider meets itself only on its
    // own object, turned away before its shape is worked out.
    // Up alone first: falling debris parts that way, and it costs less.
    const float reach = mover.loose.radius + trigger.loose.radius;
    if (std::fabs(mover.loose.center.y - trigger.loose.center.y) > reach) return false;
    return Overlaps(mover.loose, trigger.loose) && mover.owner != trigger.owner;
}

void TriggerTracker::TryPair(Candidate& mover, Candidate& trigger) {
    Shape(mover);
    Shape(trigger);
    if (!Overlaps(mover.bounds, trigger.bounds)) return;
    if (Overlaps(mover.shape, trigger.shape)) found_.push_back(MakePair(*mover.collider, *trigger.collider));
}

bool TriggerTracker::Holds(const Pair& pair) const { return std::binary_search(pairs_.begin(), pairs_.end(), pair); }

void TriggerTracker::DropPairs(const Collider& collider) {
    const std::uint64_t id = collider.InstanceId();
    // Most colliders switched off are in none of the few pairs.
    const auto in = [id](const Pair& pair) { return pair.firstId == id || pair.secondId == id; };
    if (std::none_of(pairs_.begin(), pairs_.end(), in)) return;
    std::vector<Pair> ended;
    std::erase_if(pairs_, [&](const Pair& pair) {
        const bool hit = in(pair);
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
    moverCount_ = 0;
    triggers_.clear();
    triggerCount_ = 0;
    moversMetBefore_.clear();
    restPass_.clear();
    sortedBuild_ = 0;
    kindsParentings_ = ~std::uint64_t{0};
    spansListed_ = false;
    updating_ = false;
}

void TriggerTracker::Tell(const Pair& pair, bool enter) {
    TellSide(pair.first, pair.second, enter);
    TellSide(pair.second, pair.first, enter);
}

}  // namespace engine
