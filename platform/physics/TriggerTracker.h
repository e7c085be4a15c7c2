#pragma once
// Keeps the pairs of (mover, trigger) colliders that overlap and tells both
// sides once when a pair begins and once when it ends. A pair also ends the
// moment one of its colliders is disabled, deactivated or destroyed.
#include "platform/engine/Handle.h"
#include "platform/physics/Shapes.h"

#include <cstdint>
#include <vector>

namespace engine {

class Collider;
class GameObject;
class PhysicsWorld;

class TriggerTracker {
public:
    // Finds this step's pairs among the world's colliders that take part and
    // sends the exits, then the enters. Each side hears of the other, the
    // earlier-made collider first.
    void Update(PhysicsWorld& world);
    // Ends every pair the collider is in, telling both sides. Inline while
    // there is none: every collider switched off or freed asks.
    void Drop(const Collider& collider) {
        if (!pairs_.empty()) DropPairs(collider);
    }
    // Forgets all pairs without telling anyone.
    void Clear();
    std::size_t pairCount() const { return pairs_.size(); }

    // A sorted collider, and where the world keeps it.
    struct Still {
        Collider* collider;
        std::uint32_t slot;
    };

private:
    // `first` is the earlier-made collider; ids order the list.
    struct Pair {
        std::uint64_t firstId = 0;
        std::uint64_t secondId = 0;
        Handle<Collider> first;
        Handle<Collider> second;
        bool operator<(const Pair& other) const;
        bool operator==(const Pair& other) const;
    };
    struct Candidate {
        Collider* collider;
        // Colliders on one object never pair.
        const GameObject* owner;
        // Around the cheap bounds, wide enough to hold `bounds` whatever the
        // rounding: most pairs are turned away before any exact shape is
        // worked out, and those that are not meet the same tests as ever.
        Sphere loose;
        // Along the road, of `loose`: movers only.
        Reach reach;
        bool trigger = false;
        bool shaped = false;
        // A mover in the last pass too, unmoved and unchanged since: with
        // another such, the pair stands as the last pass found it.
        bool rested = false;
        // Where the world keeps it: movers only.
        std::uint32_t slot = 0;
        WorldShape shape;
        Sphere bounds;
    };
    // A still trigger's reach, kept in order of its low end: one joining,
    // leaving or moving is filed anew alone, and no span is longer than
    // `longest_`, so a binary search finds the first that can still meet a mover.
    struct Span {
        float low;
        float high;
        std::uint32_t slot;
        // The pass that last found it near a mover: each is handed on once.
        std::uint32_t seen;
        Collider* collider;
    };
    // Where a slot's span is filed, by its reach, whether it is to be filed
    // anew before the next walk, and across and up, its extent, worked out
    // once a mover needs the box after it joined or moved.
    struct Filed {
        float low = 0.0f;
        float high = 0.0f;
        bool in = false;
        bool moved = false;
        bool unextended = false;
        glm::vec2 least{0.0f};
        glm::vec2 most{0.0f};
        // Where among the spans it was last put, plus `erased_` then: it
        // stays there, one down for each span erased since, while those
        // erased lay before it, behind the ball, and no other joins or
        // moves past it.
        std::uint32_t at = 0;
    };
    enum class Kind : std::uint8_t { Out, Mover, StillTrigger, StillSolid };

    void CollectWorld(PhysicsWorld& world);
    Kind KindOf(const Collider& collider) const;
    bool KindsHold(const PhysicsWorld& world);
    // The same once somebody was parented anew or a mark changed.
    bool KindsOfTouchedHold(const PhysicsWorld& world);
    void Sort(const PhysicsWorld& world);
    // The same for only the colliders that joined or left the list since.
    void Resort(PhysicsWorld& world);
    void ListStills(const PhysicsWorld& world);
    // Files every still trigger moved, reshaped or joined since.
    void FileMoved(const PhysicsWorld& world);
    // Inline: every still trigger that moved is marked each step.
    void MarkMoved(std::uint32_t slot, const Reach& reach) {
        // Before the first walk every span is read anew anyway.
        if (!spansListed_) return;
        // Checked at every move, also of one marked already: it is filed
        // only at the next walk.
        if (gapsHold_ && EntersGap(reach)) gapsHold_ = false;
        Filed& filed = filed_[slot];
        if (filed.moved) return;
        filed.moved = true;
        movedStills_[movedStillCount_++] = slot;
    }
    void Unfile(std::uint32_t slot);
    std::vector<Span>::iterator liveSpans() { return spans_.begin() + static_cast<std::ptrdiff_t>(head_); }
    std::size_t liveCount() const { return spans_.size() - head_; }
    // Inline while it lies where it was put, as most do: every trigger
    // that moves or leaves is looked for.
    std::vector<Span>::iterator FindSpan(std::uint32_t slot) {
        const std::uint32_t kept = filed_[slot].at - erased_;
        if (kept >= head_ && kept < spans_.size() && spans_[kept].slot == slot) return spans_.begin() + kept;
        return SearchSpan(slot);
    }
    std::vector<Span>::iterator SearchSpan(std::uint32_t slot);
    // The bounds over all spans: the longest reach along the road, kept with
    // the spans, and the box, worked out whole or only grown by one.
    void MeasureLongest();
    // Takes a trigger filed since into the box; then the box is worked out
    // whole if it grew too wide, and its slack.
    void TakeIn(PhysicsWorld& world, std::uint32_t slot, const Collider& collider, Filed& filed);
    void Rebox();
    void Unextend(Filed& filed);
    void Grow(const Filed& filed);
    void Slacken();
    bool OutsideStills(const Candidate& mover) const;
    // Whether every mover lies where the last walk found no span, so that
    // none can be near one now: the walk and the filing of still triggers
    // moved since wait.
    bool Quiet() const;
    bool EntersGap(const Reach& reach) const;
    static void Extend(const Collider& collider, Filed& filed);
    void ConsiderMover(Collider& collider, std::uint32_t slot);
    // Marks the movers that rest since the last pass, before the touched
    // slots are cleared: only while some mover is a trigger.
    void NoteResting(const PhysicsWorld& world);
    bool RestedNow(std::uint32_t slot) const { return restPass_[slot] == passes_ * 2 + 1; }
    void Weigh(Candidate& mover, Candidate& other);
    static void Shape(Candidate& candidate);
    static bool Near(const Candidate& mover, const Candidate& trigger);
    void TryPair(Candidate& mover, Candidate& trigger);
    void ClearCandidates();
    void AddReachedTriggers(PhysicsWorld& world);
    // The first span whose low end is not below `from`, looked for near
    // where the mover at that place began its last walk. Inline.
    std::size_t FirstFrom(std::size_t place, float from);
    void FindPairs();
    bool Holds(const Pair& pair) const;
    static Pair MakePair(Collider& a, Collider& b);
    // Sends this step's exits, then its enters.
    void Report();
    static void Tell(const Pair& pair, bool enter);
    void DropPairs(const Collider& collider);

    std::vector<Pair> pairs_;
    // Scratch reused each step.
    // This step's movers are the first moverCount_ of these.
    std::vector<Candidate> movers_;
    std::size_t moverCount_ = 0;
    // This step's still triggers near a mover are the first triggerCount_
    // of these, placed as the movers are.
    std::vector<Candidate> triggers_;
    std::size_t triggerCount_ = 0;
    // The movers that are triggers themselves, by place in movers_.
    std::vector<std::uint32_t> movingTriggers_;
    // The world's colliders sorted into movers, still triggers and the rest,
    // in list order. Kept while the list, the set of bodies and each sorted
    // collider's mark and place stay: most steps only the ball moves.
    std::vector<Kind> kinds_;
    std::vector<Still> moverList_;
    // Only until the spans are first listed from it: they are patched alone.
    std::vector<Still> stillList_;
    std::uint64_t sortedBuild_ = 0;
    std::uint64_t sortedBodies_ = 0;
    // Whether any body was switched on as this pass began: with none, no
    // collider hangs under one, and the look up the tree is spared.
    bool bodiesOn_ = true;
    // Transform::parentings() when the kinds were last known to hold.
    std::uint64_t kindsParentings_ = ~std::uint64_t{0};
    // The still triggers by reach, from `head_` on: those before it are left
    // behind. Most that leave lie near the front, behind the ball, so the
    // few before one step up into its place rather than all after it down.
    std::vector<Span> spans_;
    std::size_t head_ = 0;
    bool spansListed_ = false;
    // Spans erased so far: a count that may wrap.
    std::uint32_t erased_ = 0;
    std::vector<Filed> filed_;
    // Its first movedStillCount_ places, each slot once: as long as filed_,
    // so that a mark never grows it.
    std::vector<std::uint32_t> movedStills_;
    std::size_t movedStillCount_ = 0;
    // Along the road, around each mover by place, the stretch the last walk
    // found free of spans; they hold while no still trigger moved into one.
    // Most steps the ball only runs on between two notes.
    std::vector<Reach> gaps_;
    bool gapsHold_ = false;
    // By mover place, where its last walk began among the spans.
    std::vector<std::uint32_t> starts_;
    // The triggers filed since the box last took them in.
    std::size_t unextended_ = 0;
    std::vector<Collider*> near_;
    // The movers that reach the box around the still triggers, by place.
    std::vector<std::uint32_t> nearMovers_;
    // Across and up, around every still trigger's widened bounds, and the
    // longest reach along the road: debris flown off the road meets none of
    // them and walks no span. Spans leaving or moving leave them as they
    // were, wider than need be, until as many changes as there are spans
    // call for working them out whole again. The box takes in a trigger
    // filed since only when a mover outside it meets it along the road.
    glm::vec2 boxLow_{0.0f};
    glm::vec2 boxHigh_{0.0f};
    glm::vec2 stillsLow_{0.0f};
    glm::vec2 stillsHigh_{0.0f};
    float longest_ = 0.0f;
    std::size_t changesSinceMeasured_ = 0;
    std::size_t boxChanges_ = 0;
    std::uint32_t pass_ = 0;
    // By slot, twice the pass that last found it a mover, and one more if
    // it rested then; zero once touched.
    std::vector<std::uint64_t> restPass_;
    // Every pass, walking or not.
    std::uint64_t passes_ = 0;
    // The pairs found among movers in this pass and the last, sorted, with
    // the slots of both sides.
    struct MetPair {
        Pair pair;
        std::uint32_t firstSlot;
        std::uint32_t secondSlot;
        bool operator<(const MetPair& other) const { return pair < other.pair; }
    };
    std::vector<MetPair> moversMet_;
    std::vector<MetPair> moversMetBefore_;
    // Of the moving triggers, by place among them, those that did not rest.
    std::vector<std::uint32_t> restless_;
    std::vector<Pair> found_;
    std::vector<Pair> exits_;
    std::vector<Pair> enters_;
    bool updating_ = false;
};

}  // namespace engine
