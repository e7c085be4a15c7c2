#pragma once
#include "gameplay/NoteComponent.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Handle.h"

#include <memory>

// Raises a scene action whenever its note reaches one state.
class NoteActionByState : public engine::Component {
public:
    engine::Handle<NoteComponent> note;
    ObjectState applyState = ObjectState::DoAction;
    engine::Event<> action;

    NoteActionByState() = default;
    NoteActionByState(const NoteActionByState& other) : engine::Component(other), applyState(other.applyState) {}
    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<NoteActionByState>(*this); }

protected:
    void OnCreated() override {
        if (!note) note = gameObject().template GetComponentInParent<NoteComponent>(true);
        NoteComponent* watched = note.Get();
        if (watched == nullptr) return;
        const engine::Handle<NoteActionByState> self(this);
        watched->OnStateChanged.AddForever([self](std::int32_t state) {
            NoteActionByState* me = self.Get();
            if (me != nullptr && state == static_cast<std::int32_t>(me->applyState)) me->action.Invoke();
        });
    }
};
