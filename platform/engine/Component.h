#pragma once
// Behaviour attached to a GameObject. The scene calls the callbacks below,
// every stage in component creation order.
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/RoutineHandle.h"
#include "platform/engine/Subscription.h"

#include <memory>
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

    // Copy for Instantiate; components that can be cloned override this
    // (typically `return std::make_unique<Self>(*this);`).
    virtual std::unique_ptr<Component> Clone() const { return nullptr; }
    // Names every wired reference (see FieldVisitor); a clone is pointed at
    // its own tree through it, so a component listing its fields here needs
    // no rebinding of its own.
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
    // Before the first OnFrame this component takes part in.
    virtual void OnFirstFrame() {}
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
    // Routines started for this component and not ended: objects switched
    // off by the thousand mostly have none to stop.
    std::size_t routines_ = 0;
    std::vector<Subscription> owned_;
};

}  // namespace engine
