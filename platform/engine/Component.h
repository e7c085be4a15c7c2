#pragma once
// Behaviour attached to a GameObject. The scene calls the callbacks below,
// every stage in component creation order.
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/RoutineHandle.h"
#include "platform/engine/Subscription.h"

#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace engine {

class FieldVisitor;
class GameObject;
class Transform;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    // Inline: behaviours ask for it many times a frame.
    Transform& transform() const { return *transform_; }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Inline: collision queries ask it of every collider they look at.
    bool isActiveAndEnabled() const { return enabled_ && !destroying_ && ownerActive_ != nullptr && *ownerActive_; }

    // The copy Instantiate makes; null for a component that is not cloned.
    // Derive from Cloneable<Self> rather than writing one (see below).
    virtual std::unique_ptr<Component> Clone() const { return nullptr; }
    // Names every handle this component holds into a scene (see FieldVisitor),
    // each subclass after its base's: Instantiate rebinds a copy through it.
    virtual void Visit(FieldVisitor& /*fields*/) {}

    // Routines stop when the object is deactivated or this component destroyed.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Keeps an event subscription until this component is destroyed.
    void Own(Subscription subscription);

protected:
    // A copy carries the enabled flag only: no owner, routines or subscriptions.
    Component(const Component& other);

    // OnCreated runs once, when the object is active or first becomes active.
    virtual void OnCreated() {}
    virtual void OnEnabled() {}
    virtual void OnDisabled() {}
    // Before the first OnFrame this component takes part in. The default
    // tells the scene that its class never needs a start of its own.
    virtual void OnFirstFrame();
    // The defaults of these three take the component off their stage's walk.
    virtual void OnFrame();
    virtual void OnLateFrame();
    virtual void OnFixedStep();
    virtual void OnAppPause(bool /*paused*/) {}
    virtual void OnAppQuit() {}
    // Only for components whose OnCreated ran.
    virtual void OnDestroyed() {}
    // The moment it is attached, enabled, disabled or doomed, before any
    // callback: lists of what takes part stay exact inside those callbacks.
    virtual void TakingPartChanged() {}
    // Takes this component off the frame walk, or back on it: for one whose
    // frames would do nothing until something wakes it.
    void RestFrames(bool resting) const;
    // The same for OnLateFrame.
    void RestLateFrames(bool resting) const;
    // Where no frame is shown, rests from its frames (or late frames) and
    // says so: for one whose work only shows. Shown frames wake it
    // (Scene::WakeResting).
    bool RestsUnseen() const;
    bool RestsLateUnseen() const;

    void DestroyNow() override;

private:
    friend class GameObject;
    friend class Scene;
    friend class RoutineRunner;

    // Sends OnCreated the first time the object is active, then
    // OnEnabled/OnDisabled whenever the effective state changed.
    void RefreshLive();
    void Attach(GameObject& owner);
    // Callbacks, routines and subscriptions end; memory stays with the owner.
    void Teardown();
    // Runs one callback; an exception is logged and the frame goes on.
    void Call(void (Component::*callback)(), const char* what);
    // The same for the frame stages, inline as they call thousands a frame.
    template <void (Component::*Callback)()>
    void CallStage(const char* what) {
        try {
            (this->*Callback)();
        } catch (...) {
            LogThrown(what);
        }
    }
    // Logs the exception being handled as thrown by what.
    void LogThrown(const char* what);
    void CallPause(bool paused);
    void EnsureStarted();

    GameObject* gameObject_ = nullptr;
    Transform* transform_ = nullptr;
    // The owner's activeInHierarchy, read without its class.
    const bool* ownerActive_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool live_ = false;
    bool destroying_ = false;
    std::size_t registryIndex_ = 0;
    // The stage callbacks its class is known to keep at their default, set
    // when it joins the scene: a copy going live leaves them out at once.
    const std::uint8_t* classDefaults_ = nullptr;
    // Whether any stage list may want it, as the scene last wrote: most
    // components pools switch on and off tell the scene nothing.
    mutable bool wantsStage_ = false;
    // Routines started for this component and not ended: objects switched
    // off by the thousand mostly have none to stop.
    std::size_t routines_ = 0;
    std::vector<Subscription> owned_;
};

// Clones. What the road spawns (tiles, notes, obstacles, effects) and every
// list row is a copy of a template made by GameObject::Instantiate, and one
// rule says what a copy points at:
// - a field that points at a part of the object's own tree is a Handle (never
//   a raw Transform* or GameObject*) listed in its component's Visit, and the
//   template is built with it set;
// - Instantiate rebinds each listed handle into the copy: a handle into the
//   copied tree points at the copy's counterpart, a handle outside the copied
//   tree is kept, a handle to a part that was not copied becomes null;
// - a field set only at spawn time (a tile's piece, the note on it) is listed
//   as Optional; every Required one points inside the copy;
// - Clone() is then the plain copy: derive from Cloneable<Self, Base>, and
//   write no copy constructor and no finding of children again by name when a
//   copy wakes. Templates are held switched off, so they carry no state of a
//   run; what a copy must never share (listeners, subscriptions) is kept in
//   a NotCloned<T>.
template <class Self, class Base = Component>
class Cloneable : public Base {
public:
    using Base::Base;

    std::unique_ptr<Component> Clone() const override {
        static_assert(std::is_base_of_v<Cloneable, Self>, "Cloneable<Self> names the class itself");
        // A subclass that does not name itself would be cut down to this
        // class: it is left out of the copy (Instantiate warns) instead.
        if (typeid(*this) != typeid(Self)) return nullptr;
        return std::make_unique<Self>(static_cast<const Self&>(*this));
    }

protected:
    Cloneable() = default;
    Cloneable(const Cloneable&) = default;
};

// A member a copy starts without: copy-constructing gives a fresh T, while
// assigning is plain. Otherwise it is its T (a class is derived from, a plain
// value converts).
template <class T, bool = std::is_class_v<T>>
class NotCloned : public T {
public:
    using T::T;
    using T::operator=;
    NotCloned() = default;
    NotCloned(const NotCloned&) : T() {}
    NotCloned& operator=(const NotCloned& other) {
        T::operator=(other);
        return *this;
    }
};

template <class T>
class NotCloned<T, false> {
public:
    NotCloned() = default;
    NotCloned(T value) : value_(value) {}
    NotCloned(const NotCloned&) {}
    NotCloned& operator=(const NotCloned& other) = default;
    NotCloned& operator=(T value) {
        value_ = value;
        return *this;
    }
    operator T() const { return value_; }

private:
    T value_{};
};

}  // namespace engine
