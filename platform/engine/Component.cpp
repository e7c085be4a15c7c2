#include "platform/engine/Component.h"

#include "platform/engine/Application.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Log.h"
#include "platform/engine/RoutineRunner.h"
#include "platform/engine/Scene.h"

#include <exception>

namespace engine {

Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

// Teardown already ran for components the scene destroyed; at exit nothing
// else may be touched.
Component::~Component() {
    if (routines_ != 0) RoutineRunner::HostGone();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    TouchActivity();
    if (gameObject_ != nullptr) TakingPartChanged();
    RefreshLive();
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (destroying_ || gameObject_ == nullptr || !gameObject_->activeInHierarchy()) {
        Log::WarningF("Routine", "Routine not started: '{}' is inactive or destroyed", name());
        return {};
    }
    return RoutineRunner::Start(std::move(routine), this);
}

void Component::StopRoutine(RoutineHandle handle) { RoutineRunner::Stop(handle); }

void Component::StopAllRoutines() { RoutineRunner::StopAllFor(this); }

void OwnSubscription(Component& owner, Subscription subscription) { owner.Own(std::move(subscription)); }

void Component::Own(Subscription subscription) {
    if (destroying_) return;  // dropping it unsubscribes at once
    owned_.push_back(std::move(subscription));
}

void Component::Attach(GameObject& owner) {
    gameObject_ = &owner;
    transform_ = &owner.transform();
    ownerActive_ = &owner.activeInHierarchy_;
    // A copy already carries its template's name, which is the copied
    // object's: pools clone thousands of components.
    if (name() != owner.name()) CopyName(owner);
    TakingPartChanged();
}

void Component::RefreshLive() {
    if (gameObject_ == nullptr) return;
    // Made once in a component's life: kept out of line, so that the
    // switches thousands of objects go through a run save less on the way.
    if (!created_ && gameObject_->activeInHierarchy() && !destroying_) {
        [](Component& self) __attribute__((noinline)) {
            self.created_ = true;
            self.Call(&Component::OnCreated, "OnCreated");
        }(*this);
    }
    // OnCreated may have changed any of these.
    const bool want = created_ && enabled_ && !destroying_ && gameObject_->activeInHierarchy();
    if (want == live_) return;
    live_ = want;
    if (wantsStage_) [](Component& self) __attribute__((noinline)) { Scene::Current().RefreshNeeds(self); }(*this);
    if (want) Call(&Component::OnEnabled, "OnEnabled");
    else Call(&Component::OnDisabled, "OnDisabled");
}

void Component::EnsureStarted() {
    if (started_ || !live_) return;
    started_ = true;
    Scene::Current().RefreshNeeds(*this);
    Call(&Component::OnFirstFrame, "OnFirstFrame");
}

void Component::Teardown() {
    if (destroying_) return;
    destroying_ = true;
    if (gameObject_ != nullptr) {
        gameObject_->ForgetFound();
        TakingPartChanged();
    }
    TouchActivity();
    // A callback may destroy the whole object and free this component; the
    // object's own teardown then unregisters it. Only a death anywhere since
    // can have ended it, and a scene's teardown mostly sees none: only then
    // is it looked up again.
    const std::uint32_t slot = this->slot();
    const std::uint32_t generation = this->generation();
    const std::uint64_t deaths = Object::deaths();
    const auto ended = [slot, generation, deaths] {
        return Object::deaths() != deaths && Object::FromSlot(slot, generation) == nullptr;
    };
    if (live_) {
        live_ = false;
        Scene::Current().RefreshNeeds(*this);
        Call(&Component::OnDisabled, "OnDisabled");
        if (ended()) return;
    }
    if (created_) Call(&Component::OnDestroyed, "OnDestroyed");
    if (ended()) return;
    if (routines_ != 0) RoutineRunner::StopAllFor(this);
    owned_.clear();
    Scene::Current().Unregister(this);
}

void Component::DestroyNow() {
    if (destroying_ || gameObject_ == nullptr) return;
    // OnDestroyed may destroy the whole object, and with it this component.
    const Handle<GameObject> owner(gameObject_);
    const Handle<Component> self(this);
    Teardown();
    GameObject* object = owner.Get();
    if (object != nullptr && self.Get() != nullptr) object->RemoveComponent(self.Get());
}

void Component::OnFrame() { Scene::Current().DropNeed(*this, Scene::kFrame); }

void Component::RestFrames(bool resting) const { Scene::Current().RestFrames(*this, Scene::kFrame, resting); }
void Component::RestLateFrames(bool resting) const { Scene::Current().RestFrames(*this, Scene::kLateFrame, resting); }

bool Component::RestsUnseen() const {
    if (Application::FramesShown()) return false;
    RestFrames(true);
    return true;
}

bool Component::RestsLateUnseen() const {
    if (Application::FramesShown()) return false;
    RestLateFrames(true);
    return true;
}

void Component::OnLateFrame() { Scene::Current().DropNeed(*this, Scene::kLateFrame); }

void Component::OnFixedStep() { Scene::Current().DropNeed(*this, Scene::kFixedStep); }

void Component::OnFirstFrame() { Scene::Current().DropNeed(*this, Scene::kFirstFrame); }

void Component::Call(void (Component::*callback)(), const char* what) {
    try {
        (this->*callback)();
    } catch (...) {
        LogThrown(what);
    }
}

void Component::LogThrown(const char* what) {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::ErrorF("Engine", "{} of '{}' threw: {}", what, name(), e.what());
    } catch (...) {
        Log::ErrorF("Engine", "{} of '{}' threw an unknown exception", what, name());
    }
}

void Component::CallPause(bool paused) {
    try {
        OnAppPause(paused);
    } catch (const std::exception& e) {
        Log::ErrorF("Engine", "OnAppPause of '{}' threw: {}", name(), e.what());
    } catch (...) {
        Log::ErrorF("Engine", "OnAppPause of '{}' threw an unknown exception", name());
    }
}

}  // namespace engine
