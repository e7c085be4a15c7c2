#pragma once
// What a ray cast found: the nearest surface along the ray.
#include <glm/glm.hpp>

namespace engine {

class Collider;

struct RaycastHit {
    Collider* collider = nullptr;
    glm::vec3 point{0.0f};
    // Outward, unit length.
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
};

}  // namespace engine
