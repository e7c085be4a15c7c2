#pragma once
#include "gameplay/NoteGroup.h"
#include "gameplay/ObjectBase.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/Handle.h"

#include <glm/vec3.hpp>

#include <memory>
#include <vector>

class NoteComponent;

// A pooled holder of the note objects of one note group, linked to the groups
// before and after it.
class NoteGroupComponent : public engine::Cloneable<NoteGroupComponent, ObjectBase> {
public:
    // Note object types from 0 up to this one can be contacted.
    static constexpr int MaxContactType = 199;
    static constexpr float NoContact = -100.0f;

    NoteGroup Info;
    engine::Handle<NoteGroupComponent> forwardNoteGroup;
    engine::Handle<NoteGroupComponent> backNoteGroup;
    std::vector<engine::Handle<NoteComponent>> notes;
    float contactHeight = NoContact;
    std::vector<float> ContactList;

    // The links and notes are set as the group is placed.
    void Visit(engine::FieldVisitor& v) override {
        using Need = engine::FieldVisitor::Need;
        v("forwardNoteGroup", forwardNoteGroup, Need::Optional), v("backNoteGroup", backNoteGroup, Need::Optional);
        v("notes", notes, Need::Optional);
    }

    void SetInfo(const NoteGroup& info, const glm::vec3& offset);
    void AddNote(NoteComponent& note, const glm::vec3& offset);
    // Every live note takes the group's state.
    void UpdateChillState();
    // The first note's type; -1 without notes.
    int MainNoteType() const;
    NoteComponent* GetMainNoteComponent() const;
    // The first live note that the ball can contact.
    NoteComponent* FindContactableColumn() const;
    bool Contactable(float y) const;
    void AddContactPos(float y);
    // Unlinks both neighbours where they point back at this group.
    void ClearLink();
    // Recycles the live notes that have not ended, then the group itself.
    void GCNotes();

protected:
    void Handle_StateChanged(ObjectState value) override;
};
