#pragma once
#include "gameplay/NoteObjectAction.h"

#include <glm/vec3.hpp>

#include <memory>

namespace engine {
class Transform;
}

// Turns a transform to target Euler angles, ending a little before the note.
class NoteRotateComponent : public NoteObjectAction<glm::vec3> {
public:
    engine::Transform* _transform = nullptr;
    // Road distance before the note at which the turn is over.
    float offsetZ = 1.0f;

    NoteRotateComponent() = default;
    NoteRotateComponent(const NoteRotateComponent& other)
        : NoteObjectAction<glm::vec3>(other), offsetZ(other.offsetZ) {}
    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<NoteRotateComponent>(*this); }

    void DoMotion() override;
    void Init() override;
    float Delay() const;

private:
    void StartTween();
};
