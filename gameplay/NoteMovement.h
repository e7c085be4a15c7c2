#pragma once
#include "gameplay/NoteObjectAction.h"

#include <glm/vec3.hpp>

#include <memory>

namespace engine {
class Transform;
}

// Moves a transform to a target so that the move ends at the note's time.
class NoteMovement : public NoteObjectAction<glm::vec3> {
public:
    enum class SpaceType { Local = 0, World = 1 };

    engine::Transform* targetTranform = nullptr;
    SpaceType spaceType = SpaceType::Local;

    NoteMovement() = default;
    NoteMovement(const NoteMovement& other) : NoteObjectAction<glm::vec3>(other), spaceType(other.spaceType) {}
    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<NoteMovement>(*this); }

    void DoMotion() override;
    void Init() override;

    // Seconds to wait so that a motion of `duration` ends at `noteTime`.
    static float DelayToEnd(float noteTime, float clock, float duration) { return noteTime - clock - duration; }

private:
    void StartTween();
};
