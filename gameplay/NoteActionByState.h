/*
 * Turns one chosen state of a note into a plain event that other components can listen to. The
 * note is looked up and subscribed to once, on creation; with no note found, the action is never
 * raised from here.
 */
#pragma once
#include "gameplay/NoteComponent.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Handle.h"

#include <memory>

// Raises a scene action whenever its note reaches one state.
class NoteActionByState : public engine::Cloneable<NoteActionByState> {
public:
    // The nearest note up the tree when unset.
    engine::Handle<NoteComponent> note;
    ObjectState applyState = ObjectState::DoAction;
    engine::NotCloned<engine::Event<>> action;

    void Visit(engine::FieldVisitor& v) override { v("note", note); }

protected:
    void OnCreated() override {
        if (!note) note = gameObject().template GetComponentInParent<NoteComponent>(true);
        NoteComponent* watched = note.Get();
        if (watched == nullptr) return;
        const engine::Handle<NoteActionByState> self(this);
        // This listener is never removed, so it holds a weak handle and does nothing once this
        // component is gone. applyState is read at each change, so it may be set later.
        watched->OnStateChanged.AddForever([self](std::int32_t state) {
            NoteActionByState* me = self.Get();
            if (me != nullptr && state == static_cast<std::int32_t>(me->applyState)) me->action.Invoke();
        });
    }
};
