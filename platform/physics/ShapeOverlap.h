#pragma once
// Overlap answers between world shapes. Touching counts as overlapping.
#include "platform/physics/Shapes.h"

namespace engine {

// How a sphere stands against a shape: the direction that pushes the sphere
// out, and the gap between the two (negative while they overlap).
struct SphereContact {
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    float separation = 0.0f;
};

// Do two turned boxes share a point (separating axis test)?
bool Overlaps(const OrientedBox& a, const OrientedBox& b);
// Does the sphere reach the box?
bool Overlaps(const OrientedBox& box, const Sphere& sphere);
// Do the spheres reach each other? Inline: every query and step rejects
// most colliders with it.
inline bool Overlaps(const Sphere& a, const Sphere& b) {
    const glm::vec3 gap = a.center - b.center;
    const float reach = a.radius + b.radius;
    return glm::dot(gap, gap) <= reach * reach;
}
// Any pair of shapes.
bool Overlaps(const WorldShape& a, const WorldShape& b);

// The smallest sphere around the shape.
Sphere BoundingSphere(const WorldShape& shape);

// Gap and push-out direction of a sphere against a shape.
SphereContact ContactOf(const WorldShape& shape, const Sphere& sphere);
// Only the gap of ContactOf, the same to the bit: cheaper for sifting many
// shapes for the deepest one.
float SeparationOf(const WorldShape& shape, const Sphere& sphere);

}  // namespace engine
