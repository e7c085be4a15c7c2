#pragma once
#include "gameplay/NoteObjectAction.h"

#include <glm/vec3.hpp>

#include <memory>

// Moves a transform to a target so that the move ends at the note's time.
class NoteMovement : public engine::Cloneable<NoteMovement, NoteObjectAction<glm::vec3>> {
public:
    enum class SpaceType { Local = 0, World = 1 };

    // What moves: this object when unset.
    engine::Handle<engine::GameObject> targetTranform;
    SpaceType spaceType = SpaceType::Local;

    void Visit(engine::FieldVisitor& v) override {
        NoteObjectAction::Visit(v);
        v("targetTranform", targetTranform, engine::FieldVisitor::Need::Optional);
    }

    void DoMotion() override;
    void Init() override;

    // Seconds to wait so that a motion of `duration` ends at `noteTime`.
    static float DelayToEnd(float noteTime, float clock, float duration) { return noteTime - clock - duration; }

private:
    void StartTween();
};
