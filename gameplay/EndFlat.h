#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"

#include <memory>

class NoteComponent;

// The platform at the end of the road. The road streaming places and resets
// it when a road is built; the running level plays it at the song's end note.
class EndFlat : public engine::Cloneable<EndFlat> {
public:
    static constexpr const char* EndFxName = "EndFx";

    // The end flat's own road object.
    engine::Handle<NoteComponent> note;
    // Stand-ins for the particle effect and animation: an object switched on
    // when played, and how often each was played (a renderer adds visuals).
    engine::Handle<engine::GameObject> endFx;
    int endFxPlays = 0;
    int animPlays = 0;

    void Visit(engine::FieldVisitor& v) override { v("note", note), v("endFx", endFx); }

    // Null when no end flat is in the scene.
    static EndFlat* Current();

    // Back to Init for the next road.
    void Init();
    // Plays the end effect and animation.
    void Active();

protected:
    void OnCreated() override;
    void OnDestroyed() override;
};
