#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Transform.h"

// Component with an enumerated state. Unlike the road objects' base, the
// listeners hear a change before the component's own handler runs.
template <class T>
class GenericObjectBase : public engine::Component {
public:
    using StateChangedEvent = engine::Event<T>;

    int ID = 0;
    bool isActive = false;
    bool isDestroy = false;
    StateChangedEvent OnStateChanged;

    engine::Transform& Tf() { return transform(); }

    T State() const { return state; }
    void SetState(T value) {
        if (value == state) return;
        LastState = state;
        state = value;
        if (!OnStateChanged.empty()) OnStateChanged.Invoke(value);
        Handle_StateChanged(value);
    }

protected:
    virtual void Handle_StateChanged(T /*state*/) {}

    T LastState{};

private:
    T state{};
};
