#include "platform/engine/Scene.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

#include <algorithm>

namespace engine {
namespace {

// Callbacks may keep creating or destroying objects; past this many rounds
// the rest goes without callbacks rather than looping forever.
constexpr int kMaxDestroyRounds = 16;

}  // namespace

Scene::Scene() {
    // Touch the handle table first so that it outlives the scene at exit.
    (void)Object::FromSlot(0, 0);
}

Scene::~Scene() {
    // At exit other statics may be gone: free silently, no callbacks.
    components_.clear();
    roots_.clear();
    objects_.clear();
}

Scene& Scene::Current() {
    static Scene scene;
    return scene;
}

GameObject* Scene::Adopt(std::unique_ptr<GameObject> object) {
    GameObject* raw = object.get();
    objects_.push_back(std::move(object));
    roots_.push_back(&raw->transform());
    return raw;
}

void Scene::FreeMarked() {
    std::erase_if(objects_, [](const auto& object) { return object->destroying_ && object->freeing_; });
}

void Scene::QueueDestroy(Object* object) { pendingDestroy_.emplace_back(object); }

namespace {

std::uint8_t StateNeeds(bool live, bool started) {
    return static_cast<std::uint8_t>((live ? 1 : 0) | (started ? 2 : 0));
}

}  // namespace

void Scene::Register(Component* component) {
    component->registryIndex_ = components_.size();
    components_.push_back(component);
    needs_.push_back(static_cast<std::uint8_t>(kFrame | kLateFrame | kFixedStep |
                                               StateNeeds(component->live_, component->started_)));
}

void Scene::Unregister(const Component* component) {
    const std::size_t index = component->registryIndex_;
    if (index < components_.size() && components_[index] == component) {
        components_[index] = nullptr;
        needs_[index] = 0;
        holes_ = true;
    }
}

void Scene::RefreshNeeds(const Component& component) {
    const std::size_t index = component.registryIndex_;
    if (index >= components_.size() || components_[index] != &component) return;
    needs_[index] = static_cast<std::uint8_t>((needs_[index] & ~(kLive | kStarted)) |
                                              StateNeeds(component.live_, component.started_));
}

void Scene::DropNeed(const Component& component, Need need) {
    const std::size_t index = component.registryIndex_;
    if (index < components_.size() && components_[index] == &component)
        needs_[index] = static_cast<std::uint8_t>(needs_[index] & ~need);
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
    holes_ = false;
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

template <class Wanted, class Call>
void Scene::ForEachNeeding(Wanted wanted, Call call) {
    ++iterating_;
    const std::size_t count = components_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (!wanted(needs_[i])) continue;
        Component* component = components_[i];
        if (component != nullptr) call(*component);
    }
    --iterating_;
    Compact();
}

// A live component not started yet is started here too, in its turn.
void Scene::RunFixedStep() {
    ForEachNeeding([](std::uint8_t n) { return (n & kLive) && (!(n & kStarted) || (n & kFixedStep)); },
                   [](Component& c) {
                       if (!c.live_) return;
                       c.EnsureStarted();
                       if (c.live_) c.Call(&Component::OnFixedStep, "OnFixedStep");
                   });
}

void Scene::RunFirstFrames() {
    ForEachNeeding([](std::uint8_t n) { return (n & kLive) && !(n & kStarted); },
                   [](Component& c) { c.EnsureStarted(); });
}

void Scene::RunFrame() {
    ForEachNeeding([](std::uint8_t n) { return (n & (kLive | kStarted | kFrame)) == (kLive | kStarted | kFrame); },
                   [](Component& c) {
                       if (c.live_ && c.started_) c.Call(&Component::OnFrame, "OnFrame");
                   });
}

void Scene::RunLateFrame() {
    ForEachNeeding(
        [](std::uint8_t n) { return (n & (kLive | kStarted | kLateFrame)) == (kLive | kStarted | kLateFrame); },
        [](Component& c) {
            if (c.live_ && c.started_) c.Call(&Component::OnLateFrame, "OnLateFrame");
        });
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

void Scene::FlushDestroyed() {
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
    Compact();
}

void Scene::Clear() {
    pendingDestroy_.clear();
    for (int round = 0; round < kMaxDestroyRounds && !objects_.empty(); ++round) {
        std::vector<Handle<GameObject>> batch;
        for (Transform* root : roots_) batch.emplace_back(&root->gameObject());
        for (const Handle<GameObject>& handle : batch) {
            if (GameObject* object = handle.Get()) Object::DestroyImmediate(object);
        }
    }
    if (!objects_.empty()) {
        Log::WarningF("Scene", "Clear dropped {} objects that kept respawning", objects_.size());
        std::fill(components_.begin(), components_.end(), nullptr);
        std::fill(needs_.begin(), needs_.end(), std::uint8_t{0});
        holes_ = true;
        roots_.clear();
        objects_.clear();
    }
    pendingDestroy_.clear();
    Compact();
}

}  // namespace engine
