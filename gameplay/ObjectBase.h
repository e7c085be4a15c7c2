#pragma once
#include "gameplay/ObjectState.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"

#include <cstdint>
#include <memory>

// Base of everything on the road and of the ball: one state value. The
// subclass reacts to a change first, then the companions that listen.
class ObjectBase : public engine::Component {
public:
    using StateChangedEvent = engine::Event<std::int32_t>;

    int ID = 0;
    // Companions add themselves once and are never removed: they live on the
    // same object or its children. A copy has its own.
    engine::NotCloned<StateChangedEvent> OnStateChanged;

    ObjectState State() const { return state; }
    void SetState(ObjectState value);
    ObjectState GetLastState() const { return LastState; }

    engine::Transform& Tf() const { return transform(); }

    bool isActive() const { return active; }
    void SetIsActive(bool value) { active = value; }
    bool isDestroy() const { return destroyed; }
    void SetIsDestroy(bool value) { destroyed = value; }

protected:
    ObjectBase() = default;
    ObjectBase(const ObjectBase&) = default;

    void OnCreated() override;
    // A pooled object is switched off: back to None without announcement, so
    // that the next Init is always a change.
    void OnDisabled() override;
    virtual void Handle_StateChanged(ObjectState /*value*/) {}

    // A copy starts at None, neither active nor destroyed.
    engine::NotCloned<ObjectState> LastState = ObjectState::None;

private:
    engine::NotCloned<ObjectState> state = ObjectState::None;
    engine::NotCloned<bool> active = false;
    engine::NotCloned<bool> destroyed = false;
};
