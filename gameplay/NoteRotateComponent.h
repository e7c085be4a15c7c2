#pragma once
#include "gameplay/NoteObjectAction.h"

#include <glm/vec3.hpp>

#include <memory>

// Turns a transform to target Euler angles, ending a little before the note.
class NoteRotateComponent : public engine::Cloneable<NoteRotateComponent, NoteObjectAction<glm::vec3>> {
public:
    // What turns: this object when unset.
    engine::Handle<engine::GameObject> _transform;
    // Road distance before the note at which the turn is over.
    float offsetZ = 1.0f;

    void Visit(engine::FieldVisitor& v) override {
        NoteObjectAction::Visit(v);
        v("_transform", _transform, engine::FieldVisitor::Need::Optional);
    }

    void DoMotion() override;
    void Init() override;
    float Delay() const;

private:
    void StartTween();
};
