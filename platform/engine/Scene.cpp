#include "platform/engine/Scene.h"

#include "platform/engine/BackgroundWork.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sanitized.h"

#include <algorithm>
#include <array>
#include <bit>
#include <typeinfo>
#include <unordered_map>

namespace engine {
namespace {

// Callbacks may keep creating or destroying objects; past this many rounds
// the rest goes without callbacks rather than looping forever.
constexpr int kMaxDestroyRounds = 16;

}  // namespace

Scene::Scene() {
    // Touch the handle table first so that it outlives the scene at exit.
    (void)Object::LiveCount();
}

Scene::~Scene() {
    if (skipFreeingAtExit_ && !kSanitized && BackgroundWork::Pending() == 0) {
        for (std::unique_ptr<GameObject>& object : objects_) (void)object.release();
        return;
    }
    // At exit other statics may be gone: free silently, no callbacks.
    components_.clear();
    roots_.clear();
    rootHoles_ = 0;
    objects_.clear();
    objectHoles_ = 0;
}

GameObject* Scene::Adopt(std::unique_ptr<GameObject> object, bool root) {
    GameObject* raw = object.get();
    raw->sceneIndex_ = objects_.size();
    objects_.push_back(std::move(object));
    if (!root) return raw;
    raw->transform().siblingAt_ = roots_.size();
    roots_.push_back(&raw->transform());
    return raw;
}

const std::vector<Transform*>& Scene::roots() const {
    if (rootHoles_ != 0) Transform::CloseUp(roots_, rootHoles_);
    return roots_;
}

void Scene::Free(const std::vector<GameObject*>& doomed) {
    for (const GameObject* object : doomed) {
        objects_[object->sceneIndex_].reset();
        ++objectHoles_;
    }
}

const std::vector<std::unique_ptr<GameObject>>& Scene::Objects() {
    CloseUpObjects();
    return objects_;
}

void Scene::CloseUpObjects() {
    if (objectHoles_ == 0) return;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        if (objects_[i] == nullptr) continue;
        objects_[i]->sceneIndex_ = kept;
        if (i != kept) objects_[kept] = std::move(objects_[i]);
        ++kept;
    }
    objects_.resize(kept);
    objectHoles_ = 0;
}

void Scene::QueueDestroy(Object* object) { pendingDestroy_.emplace_back(object); }

namespace {

std::uint8_t StateNeeds(bool live, bool started) {
    return static_cast<std::uint8_t>((live ? 1 : 0) | (started ? 2 : 0));
}

// The stage callbacks each class keeps the default of, learnt when the first
// of its kind is called: a class overrides a callback or it does not, so the
// copies a pool makes later are never listed for those stages only to be
// taken off again at their first call.
std::unordered_map<const std::type_info*, std::uint8_t>& DefaultStages() {
    static LeftAtExit<std::unordered_map<const std::type_info*, std::uint8_t>> stages;
    return stages.get();
}

// The entry of a class, through a small cache in front of the map: every
// component that joins asks, a start joins thousands of many kinds, and the
// map's entries stay where they are as it grows.
std::uint8_t& DefaultStagesOf(const std::type_info& type) {
    struct Seen {
        const std::type_info* type = nullptr;
        std::uint8_t* stages = nullptr;
    };
    static std::array<Seen, 256> seen;
    Seen& slot = seen[(reinterpret_cast<std::uintptr_t>(&type) >> 4) % seen.size()];
    if (slot.type != &type) slot = Seen{&type, &DefaultStages()[&type]};
    return *slot.stages;
}

}  // namespace

void Scene::Register(Component* component) {
    if (beforeRegistryChange != nullptr) beforeRegistryChange();
    component->registryIndex_ = components_.size();
    components_.push_back(component);
    component->classDefaults_ = &DefaultStagesOf(typeid(*component));
    const auto stages = static_cast<std::uint8_t>(kCallbacks & ~*component->classDefaults_);
    const auto needs = static_cast<std::uint8_t>(stages | StateNeeds(component->live_, component->started_));
    needs_.push_back(needs);
    component->wantsStage_ = (needs & kCallbacks) != 0;
    if (stageBits_[0].bits.size() * 64 < components_.size())
        for (StageBits& list : stageBits_) list.Size(components_.size());
    Place(*component, 0, needs);
}

void Scene::Unregister(const Component* component) {
    // A component mostly leaves in its own teardown, and its object's end
    // asks again: nothing changes then, and nobody need hear of it.
    if (!Holds(*component)) return;
    if (beforeRegistryChange != nullptr) beforeRegistryChange();
    const std::size_t index = component->registryIndex_;
    if (Holds(*component)) {
        ++registryVersion_;
        Place(*component, needs_[index], 0);
        components_[index] = nullptr;
        needs_[index] = 0;
        component->wantsStage_ = false;
        holes_ = true;
    }
}

bool Scene::Holds(const Component& component) const {
    const std::size_t index = component.registryIndex_;
    return index < components_.size() && components_[index] == &component;
}

void Scene::RefreshNeeds(const Component& component) {
    if (!Holds(component)) return;
    const std::size_t index = component.registryIndex_;
    const std::uint8_t before = needs_[index];
    // No stage wants it whatever its state: most of what pools switch on and
    // off. Its state bits are left as they were, and whoever gives it a stage
    // again reads its state afresh.
    if ((before & kCallbacks) == 0) return;
    // What its class learnt since it joined goes too: pool copies made
    // before the first of their kind ran are never called for a default.
    Set(component, static_cast<std::uint8_t>(Afresh(component, before) & ~*component.classDefaults_));
    Place(component, before, needs_[index]);
}

void Scene::Set(const Component& component, std::uint8_t needs) {
    needs_[component.registryIndex_] = needs;
    component.wantsStage_ = (needs & kCallbacks) != 0;
}

std::uint8_t Scene::Afresh(const Component& component, std::uint8_t needs) {
    return static_cast<std::uint8_t>((needs & ~(kLive | kStarted)) | StateNeeds(component.live_, component.started_));
}

void Scene::DropNeed(const Component& component, Need need) {
    std::uint8_t& defaults = DefaultStagesOf(typeid(component));
    defaults = static_cast<std::uint8_t>(defaults | need);
    const std::size_t index = component.registryIndex_;
    if (index >= components_.size() || components_[index] != &component) return;
    const std::uint8_t before = needs_[index];
    Set(component, static_cast<std::uint8_t>(Afresh(component, before) & ~need));
    Place(component, before, needs_[index]);
}

void Scene::RestFrames(const Component& component, Need stage, bool resting) {
    const std::size_t index = component.registryIndex_;
    if (index >= components_.size() || components_[index] != &component) return;
    const std::uint8_t before = needs_[index];
    const std::uint8_t now = Afresh(component, before);
    Set(component, static_cast<std::uint8_t>(resting ? now & ~stage : (now | stage) & ~*component.classDefaults_));
    Place(component, before, needs_[index]);
}

void Scene::WakeResting() {
    for (const Component* component : components_) {
        if (component == nullptr) continue;
        RestFrames(*component, kFrame, false);
        RestFrames(*component, kLateFrame, false);
    }
}

std::uint8_t Scene::ListsOf(std::uint8_t needs) {
    // Components go live and idle by the thousand as the road's pools turn
    // over: the table is made by the compiler, with no guard to ask at run time.
    static constexpr std::array<std::uint8_t, 256> table = [] {
        std::array<std::uint8_t, 256> lists{};
        for (std::size_t value = 0; value < lists.size(); ++value)
            for (int stage = 0; stage < kStageLists; ++stage)
                if (Belongs(static_cast<std::uint8_t>(value), static_cast<Stage>(stage)))
                    lists[value] = static_cast<std::uint8_t>(lists[value] | (1u << stage));
        return lists;
    }();
    return table[needs];
}

void Scene::Place(const Component& component, std::uint8_t before, std::uint8_t after) {
    // A scene being cleared is walked by no stage: its lists are made again
    // from needs_ once, at the end, not kept up a component at a time.
    if (clearing_) return;
    // Most changes of state move a component between no lists at all.
    const auto changed = static_cast<std::uint8_t>(ListsOf(before) ^ ListsOf(after));
    if (changed == 0) return;
    const std::uint8_t now = ListsOf(after);
    for (int stage = 0; stage < kStageLists; ++stage) {
        if (((changed >> stage) & 1u) == 0) continue;
        stageBits_[stage].Set(component.registryIndex_, ((now >> stage) & 1u) != 0);
    }
}

// The lists are sized for every registry index as components join
// (Register), so a change of membership never grows them: without a call
// that may allocate, this stays a few instructions inlined where it is asked.
void Scene::StageBits::Set(std::size_t index, bool member) {
    ++changes;
    const std::size_t word = index / 64;
    const std::uint64_t bit = std::uint64_t{1} << (index % 64);
    if (member) bits[word] |= bit;
    else bits[word] &= ~bit;
    const std::uint64_t wordBit = std::uint64_t{1} << (word % 64);
    if (bits[word] != 0) words[word / 64] |= wordBit;
    else words[word / 64] &= ~wordBit;
}

void Scene::RebuildStageBits() {
    // A word of each list at a time, as a closing up goes over the whole
    // registry; zeroing the lists counts as their change.
    const std::size_t count = components_.size();
    for (StageBits& list : stageBits_) list.Zero(count);
    for (std::size_t word = 0; word * 64 < count; ++word) {
        std::uint64_t built[kStageLists] = {};
        const std::size_t end = std::min(count, word * 64 + 64);
        for (std::size_t i = word * 64; i < end; ++i) {
            const std::uint8_t lists = ListsOf(needs_[i]);
            for (int stage = 0; stage < kStageLists; ++stage)
                built[stage] |= static_cast<std::uint64_t>((lists >> stage) & 1u) << (i % 64);
        }
        for (int stage = 0; stage < kStageLists; ++stage) {
            StageBits& list = stageBits_[stage];
            list.bits[word] = built[stage];
            if (built[stage] != 0) list.words[word / 64] |= std::uint64_t{1} << (word % 64);
        }
    }
}

void Scene::Compact() {
    if (iterating_ > 0 || !holes_) return;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < components_.size(); ++i) {
        if (components_[i] == nullptr) continue;
        components_[kept] = components_[i];
        needs_[kept] = needs_[i];
        components_[kept]->registryIndex_ = kept;
        ++kept;
    }
    components_.resize(kept);
    needs_.resize(kept);
    RebuildStageBits();
    holes_ = false;
    ++registryVersion_;
}

template <class Call>
void Scene::ForEachComponent(Call call) {
    ++iterating_;
    // Components added during the stage wait for the next one.
    const std::size_t count = components_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* component = components_[i];
        if (component != nullptr) call(*component);
    }
    --iterating_;
    Compact();
}

void Scene::StartUnstarted() {
    Walk<1u << kUnstartedList>([](Component& c) { c.EnsureStarted(); });
}

void Scene::BroadcastPause(bool paused) {
    ForEachComponent([paused](Component& c) {
        if (c.created_ && !c.destroying_ && c.gameObject().activeInHierarchy()) c.CallPause(paused);
    });
}

void Scene::BroadcastQuit() {
    ForEachComponent([](Component& c) {
        if (c.created_ && !c.destroying_ && c.gameObject().activeInHierarchy()) {
            c.Call(&Component::OnAppQuit, "OnAppQuit");
        }
    });
}

void Scene::FlushPending() {
    for (int round = 0; round < kMaxDestroyRounds && !pendingDestroy_.empty(); ++round) {
        std::vector<Handle<Object>> batch;
        batch.swap(pendingDestroy_);
        for (const Handle<Object>& handle : batch) {
            if (Object* object = handle.Get()) Object::DestroyImmediate(object);
        }
    }
    if (!pendingDestroy_.empty()) {
        Log::WarningF("Scene", "{} destructions left for next frame", pendingDestroy_.size());
    }
    CloseUpObjects();
    Compact();
}

void Scene::Clear() {
    pendingDestroy_.clear();
    // Work left for later on the scene as it stood (a pending layout) has
    // nobody to read it once the whole scene goes: it is not done for it.
    beforeRegistryChange = nullptr;
    clearing_ = true;
    for (int round = 0; round < kMaxDestroyRounds && objectCount() != 0; ++round) {
        std::vector<Handle<GameObject>> batch;
        for (Transform* root : roots()) batch.emplace_back(&root->gameObject());
        for (const Handle<GameObject>& handle : batch) {
            if (GameObject* object = handle.Get()) Object::DestroyImmediate(object);
        }
    }
    CloseUpObjects();
    if (!objects_.empty()) {
        Log::WarningF("Scene", "Clear dropped {} objects that kept respawning", objects_.size());
        ++registryVersion_;
        std::fill(components_.begin(), components_.end(), nullptr);
        std::fill(needs_.begin(), needs_.end(), std::uint8_t{0});
        for (StageBits& list : stageBits_) list.Zero(components_.size());
        holes_ = true;
        roots_.clear();
        rootHoles_ = 0;
        objects_.clear();
    }
    pendingDestroy_.clear();
    clearing_ = false;
    Compact();
    // Inside a walk the registry is closed up later; its lists are made now,
    // and the walk sees them change.
    if (holes_) RebuildStageBits();
}

}  // namespace engine
