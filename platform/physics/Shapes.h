#pragma once
// World-space shapes as plain values: what colliders turn into for a query
// and what queries are made of.
#include <glm/glm.hpp>

#include <variant>

namespace engine {

// A box turned by `axes` (orthonormal columns: the box's right, up, forward).
struct OrientedBox {
    glm::vec3 center{0.0f};
    glm::vec3 halfExtents{0.5f};
    glm::mat3 axes{1.0f};
};

struct Sphere {
    glm::vec3 center{0.0f};
    float radius = 0.5f;
};

using WorldShape = std::variant<OrientedBox, Sphere>;

}  // namespace engine
