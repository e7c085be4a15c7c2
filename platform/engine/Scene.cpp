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

void Scene::Register(Component* component) {
    component->registryIndex_ = components_.size();
    components_.push_back(component);
}

void Scene::Unregister(const Component* component) {
    const std::size_t index = component->registryIndex_;
    if (index < components_.size() && components_[index] == component) {
        components_[index] = nullptr;
        holes_ = true;
    }
}

void Scene::Compact() {
    if (iterating_ > 0 || !holes_) return;
    std::erase(components_, nullptr);
    for (std::size_t i = 0; i < components_.size(); ++i) components_[i]->registryIndex_ = i;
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

void Scene::RunFixedStep() {
    ForEachComponent([](Component& c) {
        if (!c.live_) return;
        c.EnsureStarted();
        if (c.live_) c.Call(&Component::OnFixedStep, "OnFixedStep");
    });
}

void Scene::RunFirstFrames() {
    ForEachComponent([](Component& c) { c.EnsureStarted(); });
}

void Scene::RunFrame() {
    ForEachComponent([](Component& c) {
        if (c.live_ && c.started_) c.Call(&Component::OnFrame, "OnFrame");
    });
}

void Scene::RunLateFrame() {
    ForEachComponent([](Component& c) {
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
        holes_ = true;
        roots_.clear();
        objects_.clear();
    }
    pendingDestroy_.clear();
    Compact();
}

}  // namespace engine
