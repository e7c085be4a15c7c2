/*
 * Gives the ball's jump its trigger box and its duration; without a collider the size reads as
 * zero and setting it does nothing.
 */
#include "gameplay/MoveActionSpot.h"

#include "platform/engine/GameObject.h"
#include "platform/physics/BoxCollider.h"

#include <cmath>

engine::BoxCollider* MoveActionSpot::boxCollider() const { return gameObject().GetComponent<engine::BoxCollider>(); }

glm::vec3 MoveActionSpot::startPosition() const { return transform().position(); }

glm::vec3 MoveActionSpot::boxSize() const {
    const engine::BoxCollider* box = boxCollider();
    return box ? box->size() : glm::vec3(0.0f);
}

void MoveActionSpot::SetBoxSize(const glm::vec3& size) {
    if (engine::BoxCollider* box = boxCollider()) box->SetSize(size);
}

float MoveActionSpot::GetJumpDuration(float speed, const glm::vec3& startPos) const {
    // A stopped road cannot carry the ball anywhere: a jump of no time.
    if (!(speed > 0.0f)) return 0.0f;
    // Only travel along z counts: 12 units at speed 8 take 1.5 s. A result that is not finite
    // becomes 0 below.
    const float duration = std::abs(targetPosition.z - startPos.z) / speed;
    return std::isfinite(duration) ? std::max(0.0f, duration) : 0.0f;
}
