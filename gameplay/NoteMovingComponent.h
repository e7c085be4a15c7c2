#pragma once
#include "gameplay/NoteComponent.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/tween/TweenHandle.h"

#include <memory>

struct NoteData;

// Swings a note between its lane and a target lane once the song is close to it.
class NoteMovingComponent : public engine::Cloneable<NoteMovingComponent> {
public:
    // The nearest note up the tree when unset.
    engine::Handle<NoteComponent> objectBase;
    int movingDirection = -2;
    int targetRoadIndex = 0;
    int tmptargetRoadIndex = 0;
    int currentIndex = -1;
    int currentRoadIndex = -1;
    int activeIndexSpace = 2;
    bool isActive = false;
    // Seconds per 4 units of lateral distance.
    float duration = 1.0f;
    float tmpDuration = 0.0f;

    void Visit(engine::FieldVisitor& v) override { v("objectBase", objectBase); }

    void OnMidiUpdate(const NoteData& note);
    void StartSwing();

protected:
    void OnCreated() override;

private:
    void OnNoteState(ObjectState state);
    engine::NotCloned<engine::TweenHandle> tween;
};
