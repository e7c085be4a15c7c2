/*
 * Keeps a handle to the latest end flat created, so that other code can reach it through Current,
 * and restarts its end effect on request.
 */
#include "gameplay/EndFlat.h"

#include "gameplay/NoteComponent.h"
#include "platform/engine/StaticReset.h"

namespace {
engine::Handle<EndFlat>& Registered() {
    static engine::Handle<EndFlat> current;
    static const engine::StaticReset::Entry resetStatics{[] { current.Reset(); }};
    return current;
}
}  // namespace

EndFlat* EndFlat::Current() { return Registered().Get(); }

void EndFlat::OnCreated() { Registered() = this; }

void EndFlat::OnDestroyed() {
    // Clears the entry only when it is still this one: if a newer flat has registered, destroying
    // the old one must not remove it.
    if (Registered().Get() == this) Registered().Reset();
}

void EndFlat::Init() {
    if (NoteComponent* own = note.Get()) own->SetState(ObjectState::Init);
}

void EndFlat::Active() {
    if (engine::GameObject* fx = endFx.Get()) {
        // Restarts the effect when it is still showing from an earlier call.
        fx->SetActive(false);
        fx->SetActive(true);
    }
    ++endFxPlays;
    ++animPlays;
}
