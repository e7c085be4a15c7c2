#pragma once
#include "level/MoveType.h"
#include "platform/engine/Component.h"

#include <glm/vec3.hpp>

#include <memory>

namespace engine {
class BoxCollider;
}

// A jump or fly trigger laid on the road; the ball reads it once.
class MoveActionSpot : public engine::Cloneable<MoveActionSpot> {
public:
    MoveType type = MoveType::None;
    // Where the ball's foot leaves the road and where it comes down: the tops
    // of the take-off and landing tiles at their notes.
    glm::vec3 launchPosition{0.0f};
    glm::vec3 targetPosition{0.0f};

    engine::BoxCollider* boxCollider() const;
    glm::vec3 startPosition() const;
    glm::vec3 boxSize() const;
    void SetBoxSize(const glm::vec3& size);

    // Never negative; 0 when the speed is not positive or the distance is none.
    float GetJumpDuration(float speed, const glm::vec3& startPos) const;
};
