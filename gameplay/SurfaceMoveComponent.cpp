#include "gameplay/SurfaceMoveComponent.h"

#include "platform/engine/GameObject.h"
#include "platform/physics/Physics.h"

#include <glm/geometric.hpp>
#include <glm/gtx/quaternion.hpp>

void SurfaceMoveComponent::OnCreated() {
    if (!boxCollider.Get()) boxCollider = gameObject().GetComponent<engine::BoxCollider>();
    if (!_collider.Get()) _collider = gameObject().GetComponent<engine::Collider>();
}

// A figure standing on the floor is only ever seen: nothing of the game
// reads where it stands, so a run that shows nothing leaves it.
void SurfaceMoveComponent::OnFrame() {
    if (RestsUnseen()) return;
    Follow();
}

bool SurfaceMoveComponent::Follow() {
    engine::RaycastHit hits[2];
    const glm::vec3 down = -transform().up();
    for (std::size_t i = 0; i < 2; ++i) {
        const engine::GameObject* origin = rayOrigins[i].Get();
        if (origin == nullptr) return false;
        if (!engine::Physics::Raycast(origin->transform().position(), down, RayLength, hits[i], sufaceLayer))
            return false;
    }
    const glm::vec3 sum = hits[0].normal + hits[1].normal;
    if (glm::length(sum) < 1e-6f) return false;
    const glm::vec3 up = glm::normalize(sum);
    // The shortest turn from the current up onto the surface's.
    transform().SetRotation(glm::rotation(transform().up(), up) * transform().rotation());
    transform().SetPosition((hits[0].point + hits[1].point) * 0.5f + transform().up() * offsetY);
    return true;
}
