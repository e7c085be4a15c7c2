/*
 * Runs a pooled holder of notes through placement, contact and recycling. SetInfo must come before
 * AddNote, because the Init state it sets empties the note list. The notes are then driven as one
 * through UpdateChillState, and GCNotes takes the group apart. Notes and neighbours are held by
 * handle, so each use checks that they are still alive.
 */
#include "gameplay/NoteGroupComponent.h"

#include "gameplay/NoteComponent.h"
#include "gameplay/ObjectPool.h"
#include "level/LevelMaths.h"
#include "platform/engine/GameObject.h"

#include <algorithm>

void NoteGroupComponent::SetInfo(const NoteGroup& info, const glm::vec3& offset) {
    Info = info;
    // The contacts go before the Init change, so its listeners already see the new group without
    // the old contacts.
    ContactList.clear();
    contactHeight = NoContact;
    SetState(ObjectState::Init);
    transform().SetPosition(info.position + offset);
    transform().SetEulerAngles(info.angle);
}

void NoteGroupComponent::Handle_StateChanged(ObjectState value) {
    switch (value) {
        case ObjectState::Init:
            notes.clear();
            // Init does not last: it moves on to Hide at once, which switches the object off until
            // DoAction.
            SetState(ObjectState::Hide);
            break;
        case ObjectState::Hide: gameObject().SetActive(false); break;
        case ObjectState::DoAction: gameObject().SetActive(true); break;
        default: break;
    }
}

void NoteGroupComponent::AddNote(NoteComponent& note, const glm::vec3& offset) {
    engine::Transform& placed = note.transform();
    placed.SetParent(&transform(), false);
    // A reused note may still carry its last placement, so the whole local transform is reset
    // before the lane position is set.
    placed.SetLocalPosition(glm::vec3(0.0f));
    placed.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    placed.SetLocalScale(glm::vec3(1.0f));
    const glm::vec2 spawn = note.info.spawnPosition;
    placed.SetLocalPosition(LevelMaths::GetLocalPosition(glm::vec3(spawn, 0.0f)) + offset);
    // The order of adding matters: the first note added is the group's main note.
    notes.emplace_back(&note);
}

void NoteGroupComponent::UpdateChillState() {
    for (const auto& handle : notes) {
        if (NoteComponent* note = handle.Get()) note->SetState(State());
    }
}

int NoteGroupComponent::MainNoteType() const {
    const NoteComponent* main = GetMainNoteComponent();
    return main ? static_cast<int>(main->Type()) : -1;
}

NoteComponent* NoteGroupComponent::GetMainNoteComponent() const {
    // Only the front entry counts: if that note has died, the result is null even when later notes
    // live.
    return notes.empty() ? nullptr : notes.front().Get();
}

NoteComponent* NoteGroupComponent::FindContactableColumn() const {
    for (const auto& handle : notes) {
        NoteComponent* note = handle.Get();
        if (note == nullptr) continue;
        const int type = static_cast<int>(note->Type());
        // Types 200 to 299 are note objects too, but they are passed over here.
        if (type >= 0 && type <= MaxContactType) return note;
    }
    return nullptr;
}

bool NoteGroupComponent::Contactable(float y) const {
    // True while y has not been recorded. The match is exact: after AddContactPos(1.5f), 1.5f
    // gives false but 1.6f gives true.
    return std::find(ContactList.begin(), ContactList.end(), y) == ContactList.end();
}

void NoteGroupComponent::AddContactPos(float y) {
    ContactList.push_back(y);
    contactHeight = y;
}

void NoteGroupComponent::ClearLink() {
    const engine::Handle<NoteGroupComponent> self(this);
    // A neighbour may have been linked to another group since, and that newer link must stay.
    if (NoteGroupComponent* forward = forwardNoteGroup.Get(); forward && forward->backNoteGroup == self) {
        forward->backNoteGroup = nullptr;
    }
    if (NoteGroupComponent* back = backNoteGroup.Get(); back && back->forwardNoteGroup == self) {
        back->forwardNoteGroup = nullptr;
    }
    forwardNoteGroup = nullptr;
    backNoteGroup = nullptr;
}

void NoteGroupComponent::GCNotes() {
    for (const auto& handle : notes) {
        NoteComponent* note = handle.Get();
        if (note != nullptr && note->State() < ObjectState::End) note->GC();
    }
    // The holder will be reused, so links and notes are dropped before it goes back to the pool.
    ClearLink();
    notes.clear();
    ObjectPool::Recycle(&gameObject());
}
