#pragma once
#include "gameplay/NoteComponent.h"
#include "gameplay/ObjectState.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/Handle.h"

#include <cstdint>

// A timed motion of a note that ends exactly at the note's time unless told
// not to wait. Subclasses say what moves.
template <class T>
class NoteObjectAction : public engine::Component {
public:
    // The nearest note up the tree when unset.
    engine::Handle<NoteComponent> note;
    ObjectState applyState = ObjectState::DoAction;
    bool applyInitValue = false;
    T startValue{};
    T targetValue{};
    float motionDuration = 0.0f;
    bool doNotWait = true;
    engine::NotCloned<engine::Event<>> onDone;

    virtual void DoMotion() {}
    virtual void Init() {}

    void Visit(engine::FieldVisitor& v) override { v("note", note); }

protected:
    NoteObjectAction() = default;
    NoteObjectAction(const NoteObjectAction&) = default;

    void OnCreated() override {
        if (!note) note = gameObject().template GetComponentInParent<NoteComponent>(true);
        NoteComponent* watched = note.Get();
        if (watched == nullptr) return;
        const engine::Handle<NoteObjectAction> self(this);
        watched->OnStateChanged.AddForever([self](std::int32_t state) {
            if (NoteObjectAction* me = self.Get()) me->OnNoteState(static_cast<ObjectState>(state));
        });
        // The road sets a note up before its tile wakes the copy: a motion
        // woken then takes the set-up it did not hear.
        if (watched->State() == ObjectState::Init) Init();
    }

private:
    void OnNoteState(ObjectState state) {
        if (state == ObjectState::Init) Init();
        else if (state == applyState) DoMotion();
    }
};
