#pragma once
// Owns every GameObject (roots in creation order) and keeps the list of all
// components in creation order that the frame stages walk.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Component;
class GameObject;
class Transform;

class Scene {
public:
    // Inline: engine calls ask for the scene hundreds of thousands of times a run.
    static Scene& Current() {
        static Scene scene;
        return scene;
    }

    // Destroys everything now (OnDisabled/OnDestroyed are called).
    void Clear();

    const std::vector<Transform*>& roots() const;
    std::size_t objectCount() const { return objects_.size() - objectHoles_; }
    // May hold nulls for components destroyed during the current stage.
    const std::vector<Component*>& components() const { return components_; }
    // Changes whenever a component leaves or the list is compacted (never
    // repeats, even across Clear); joining components only lengthen
    // components(). A list derived from it keeps what it saw while this
    // stays, and only looks at the components added since.
    std::uint64_t registryVersion() const { return registryVersion_; }
    // Lets the exit leave the scene's objects to the system instead of
    // freeing them one by one (most of what an exit costs). The program asks
    // for it only once every save and log is flushed; the scene still frees
    // them in sanitizer builds, whose leak checks must stay clean, and while
    // background work runs that an object's teardown would stop.
    static void SkipFreeingAtExit() { skipFreeingAtExit_ = true; }
    // Called before a component joins or leaves any scene: work a system
    // left for later is done on the scene as it stood (the interface's
    // pending layout). Null when nothing waits.
    static inline void (*beforeRegistryChange)() = nullptr;

    // Frame stages, called by the Application. Inline, with the walks they
    // share: the frame runs them inside itself, as it walks four a frame.
    [[gnu::always_inline]] inline void RunFixedStep();
    // Inline: most frames start nothing, and then the walk is not entered.
    void RunFirstFrames() {
        const WalkOrder& order = walkOrders_[kUnstartedList];
        if (order.members.empty() && order.changes == stageBits_[kUnstartedList].changes && !holes_) return;
        StartUnstarted();
    }
    [[gnu::always_inline]] inline void RunFrame();
    [[gnu::always_inline]] inline void RunLateFrame();
    void BroadcastPause(bool paused);
    void BroadcastQuit();
    // Runs the destructions that Object::Destroy deferred. Inline: most
    // frames destroy nothing and leave nothing to close up.
    void FlushDestroyed() {
        if (pendingDestroy_.empty() && objectHoles_ == 0 && (!holes_ || iterating_ > 0)) return;
        FlushPending();
    }
    // Puts every component resting from its frames or late frames back on
    // the walks: what rested while nothing was drawn has work once pictures
    // are shown. One with nothing to do rests again at its next frame.
    void WakeResting();

private:
    friend class Object;
    friend class GameObject;
    friend class Component;
    friend class Transform;

    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Not a root: the caller attaches it under its parent at once.
    GameObject* Adopt(std::unique_ptr<GameObject> object, bool root = true);
    // Deletes these objects now. Their places are closed up later, in one
    // pass: a scene torn down root by root would move the rest each time.
    void Free(const std::vector<GameObject*>& doomed);
    // Every object in creation order, with no gaps.
    const std::vector<std::unique_ptr<GameObject>>& Objects();
    void CloseUpObjects();
    void QueueDestroy(Object* object);
    void Register(Component* component);
    void Unregister(const Component* component);
    void Compact();
    void StartUnstarted();
    void FlushPending();

    // What each registered component asks of the frame stages, beside
    // components_. Each stage walks a list of only the components it has to
    // call, kept in creation order (registry order) as their state changes.
    enum Need : std::uint8_t {
        kLive = 1,
        kStarted = 2,
        // Set until the component turns out to keep the default callback.
        kFrame = 4,
        kLateFrame = 8,
        kFixedStep = 16,
        // Set until the component's class turns out to keep the default
        // OnFirstFrame: one that keeps every default is never started.
        kFirstFrame = 32,
    };
    static constexpr std::uint8_t kCallbacks = kFrame | kLateFrame | kFixedStep | kFirstFrame;
    // The component's live and started state changed.
    void RefreshNeeds(const Component& component);
    // Whether the component stands registered here.
    bool Holds(const Component& component) const;
    // needs with the component's live and started state as it is now.
    static std::uint8_t Afresh(const Component& component, std::uint8_t needs);
    // Writes a registered component's needs, and tells it whether any stage wants it.
    void Set(const Component& component, std::uint8_t needs);
    // The component keeps the default of this callback: never call it again.
    void DropNeed(const Component& component, Need need);
    // This one component has nothing to do in this stage (kFrame or
    // kLateFrame) for a while; unlike DropNeed, its class keeps the stage
    // and it can come back.
    void RestFrames(const Component& component, Need stage, bool resting);

    template <class Call>
    void ForEachComponent(Call call);
    enum Stage { kFrameList, kLateList, kFixedList, kUnstartedList, kStageLists };
    static constexpr bool Belongs(std::uint8_t needs, Stage stage) {
        const bool running = (needs & kLive) && (needs & kStarted);
        switch (stage) {
        case kFrameList: return running && (needs & kFrame);
        case kLateList: return running && (needs & kLateFrame);
        case kFixedList: return running && (needs & kFixedStep);
        case kUnstartedList: return (needs & kLive) && !(needs & kStarted) && (needs & kCallbacks);
        default: return false;
        }
    }
    // The stage lists a component with these needs is in, one bit each.
    static std::uint8_t ListsOf(std::uint8_t needs);
    // Brings the component's place in every stage list up to date.
    void Place(const Component& component, std::uint8_t before, std::uint8_t after);
    // Sets the stage bits again from needs_, after the registry was renumbered.
    void RebuildStageBits();
    // The word of registry bits at this index, over the given lists (one
    // bit each). The lists are known where each stage is walked, and a
    // frame asks this once per member it calls.
    template <std::uint8_t Lists>
    std::uint64_t WordOf(std::size_t word) const;
    // The first word of registry bits in [from, words) that any of the given
    // lists has a member in, or words.
    template <std::uint8_t Lists>
    std::size_t NextWord(std::size_t from, std::size_t words) const;
    // Calls call for the members of the given lists in registry order, as
    // they stand when each is reached; components registered meanwhile wait.
    template <std::uint8_t Lists, class Call>
    [[gnu::always_inline]] inline void Walk(Call call);
    // The same over the bits, from registry index from up to end.
    template <std::uint8_t Lists, class Call>
    void WalkBits(std::size_t from, std::size_t end, Call& call);
    // How often the given lists changed: a walk's order is good while this stays.
    template <std::uint8_t Lists>
    std::uint64_t ChangesOf() const;

    static inline bool skipFreeingAtExit_ = false;
    // May hold nulls (objectHoles_ of them) where objects were freed.
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::size_t objectHoles_ = 0;
    // May hold nulls (rootHoles_ of them), as a transform's children may.
    mutable std::vector<Transform*> roots_;
    mutable std::size_t rootHoles_ = 0;
    std::vector<Component*> components_;
    std::vector<std::uint8_t> needs_;
    // Each stage list as one bit per registry index: joining or leaving a
    // list costs the same wherever the component stands in the registry,
    // which a sorted vector did not (a scene of thousands going live, then
    // starting from the front, moved the whole list each time).
    // Beside the bits, one bit per word of them that is not zero: a stage
    // walks a registry of thousands for a few dozen members a frame, and
    // skips the empty stretches sixty-four words at a time. Both are sized
    // for every registry index, so that the walks never ask.
    struct StageBits {
        std::vector<std::uint64_t> bits;
        std::vector<std::uint64_t> words;
        // Counts every change of membership.
        std::uint64_t changes = 0;
        void Set(std::size_t index, bool member);
        void Size(std::size_t indexes) {
            const std::size_t count = (indexes + 63) / 64;
            if (bits.size() < count) bits.resize(count, 0);
            if (words.size() * 64 < count) words.resize((count + 63) / 64, 0);
        }
        void Zero(std::size_t indexes) {
            ++changes;
            bits.assign((indexes + 63) / 64, 0);
            words.assign((bits.size() + 63) / 64, 0);
        }
    };
    StageBits stageBits_[kStageLists];
    // Each walk's members as registry indexes, read off the bits when they
    // last changed: the lists stay the same for frames on end while the
    // registry holds thousands, and a plain list is walked for a fraction
    // of what finding each bit costs. One per walk, at the walk's lowest
    // list, which no other walk starts from.
    struct WalkOrder {
        std::vector<std::uint32_t> members;
        std::uint64_t changes = ~std::uint64_t{0};
    };
    WalkOrder walkOrders_[kStageLists];
    // Reads a walk's members off the bits again. Kept out of the frame, which
    // runs the walks inside itself: most frames change no list.
    template <std::uint8_t Lists>
    [[gnu::noinline]] void ReadOrder(WalkOrder& order, std::size_t end);
    std::vector<Handle<Object>> pendingDestroy_;
    int iterating_ = 0;
    bool holes_ = false;
    // Set while Clear runs: the stage lists wait for its end.
    bool clearing_ = false;
    std::uint64_t registryVersion_ = 1;
};

template <std::uint8_t Lists>
std::uint64_t Scene::WordOf(std::size_t word) const {
    std::uint64_t bits = 0;
    for (int stage = 0; stage < kStageLists; ++stage)
        if ((Lists >> stage) & 1u) bits |= stageBits_[stage].bits[word];
    return bits;
}

template <std::uint8_t Lists>
std::size_t Scene::NextWord(std::size_t from, std::size_t words) const {
    std::uint64_t mask = ~std::uint64_t{0} << (from % 64);
    for (std::size_t group = from / 64; group * 64 < words; ++group, mask = ~std::uint64_t{0}) {
        std::uint64_t any = 0;
        for (int stage = 0; stage < kStageLists; ++stage)
            if ((Lists >> stage) & 1u) any |= stageBits_[stage].words[group];
        any &= mask;
        if (any != 0) return std::min(words, group * 64 + static_cast<std::size_t>(std::countr_zero(any)));
    }
    return words;
}

template <std::uint8_t Lists>
std::uint64_t Scene::ChangesOf() const {
    std::uint64_t changes = 0;
    for (int stage = 0; stage < kStageLists; ++stage)
        if ((Lists >> stage) & 1u) changes += stageBits_[stage].changes;
    return changes;
}

template <std::uint8_t Lists, class Call>
void Scene::WalkBits(std::size_t from, std::size_t end, Call& call) {
    const std::size_t words = (end + 63) / 64;
    // Each step reads the word again from where the last call left the
    // lists; the bits only grow while a stage runs.
    std::size_t word = from / 64;
    std::uint64_t mask = ~std::uint64_t{0} << (from % 64);
    while (word < words) {
        const std::uint64_t bits = WordOf<Lists>(word) & mask;
        if (bits == 0) {
            word = NextWord<Lists>(word + 1, words);
            mask = ~std::uint64_t{0};
            continue;
        }
        const auto bit = static_cast<std::size_t>(std::countr_zero(bits));
        const std::size_t at = word * 64 + bit;
        if (at >= end) break;
        call(at);
        mask = bit == 63 ? 0 : ~std::uint64_t{0} << (bit + 1);
    }
}

template <std::uint8_t Lists>
void Scene::ReadOrder(WalkOrder& order, std::size_t end) {
    order.members.clear();
    auto note = [&order](std::size_t at) { order.members.push_back(static_cast<std::uint32_t>(at)); };
    WalkBits<Lists>(0, end, note);
    order.changes = ChangesOf<Lists>();
}

template <std::uint8_t Lists, class Call>
void Scene::Walk(Call call) {
    ++iterating_;
    const std::size_t end = components_.size();
    WalkOrder& order = walkOrders_[std::countr_zero(Lists)];
    if (order.changes != ChangesOf<Lists>()) ReadOrder<Lists>(order, end);
    auto visit = [this, &call](std::size_t at) { call(*components_[at]); };
    // The order is read in place and holds while no call changes the lists;
    // after one that does, the rest is read off the bits as they now stand.
    // A walk inside a call rebuilds the order only after such a change, so
    // this one never reads the rebuilt list.
    const std::uint64_t seen = order.changes;
    const std::uint32_t* const members = order.members.data();
    const std::size_t count = order.members.size();
    for (std::size_t next = 0; next < count; ++next) {
        const std::size_t at = members[next];
        visit(at);
        if (ChangesOf<Lists>() != seen) {
            WalkBits<Lists>(at + 1, end, visit);
            break;
        }
    }
    --iterating_;
    // Several walks a frame, and mostly nothing left the registry.
    if (holes_) Compact();
}

// A live component not started yet is started here too, in its turn.
inline void Scene::RunFixedStep() {
    Walk<1u << kUnstartedList | 1u << kFixedList>([](Component& c) {
        if (!c.live_) return;
        // Asked here first: nearly every member started long ago.
        if (!c.started_) c.EnsureStarted();
        if (c.live_) c.CallStage<&Component::OnFixedStep>("OnFixedStep");
    });
}

inline void Scene::RunFrame() {
    Walk<1u << kFrameList>([](Component& c) {
        if (c.live_ && c.started_) c.CallStage<&Component::OnFrame>("OnFrame");
    });
}

inline void Scene::RunLateFrame() {
    Walk<1u << kLateList>([](Component& c) {
        if (c.live_ && c.started_) c.CallStage<&Component::OnLateFrame>("OnLateFrame");
    });
}

}  // namespace engine
