#include "gameplay/ObjectBase.h"

#include "platform/engine/GameObject.h"

void ObjectBase::OnCreated() {}

void ObjectBase::OnDisabled() { state = ObjectState::None; }

void ObjectBase::SetState(ObjectState value) {
    if (value == state) return;
    LastState = state;
    state = value;
    Handle_StateChanged(value);
    // Listeners see the state after the handler, which may have moved on.
    if (!OnStateChanged.empty()) OnStateChanged.Invoke(static_cast<std::int32_t>(State()));
}
