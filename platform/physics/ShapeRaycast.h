#pragma once
// Ray answers against world shapes. A ray that starts inside a shape does
// not hit it: only surfaces facing the ray count.
#include "platform/physics/Shapes.h"

namespace engine {

struct ShapeHit {
    float distance = 0.0f;
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
};

// Rays are an origin and a unit direction.
// Where the ray first enters the box, within maxDistance.
bool Raycast(const OrientedBox& box, const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
             ShapeHit& hit);
// Where the ray first enters the sphere, within maxDistance.
bool Raycast(const Sphere& sphere, const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
             ShapeHit& hit);
bool Raycast(const WorldShape& shape, const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
             ShapeHit& hit);

}  // namespace engine
