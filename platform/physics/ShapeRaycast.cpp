/*
 * Finds where a ray first enters a box or a sphere, and the normal there; the variant overload
 * hands the ray to whichever the shape holds. Distances count in lengths of the direction, so it
 * must be a unit vector. `hit` is written only on success.
 */
#include "platform/physics/ShapeRaycast.h"

#include <cmath>
#include <limits>

namespace engine {

bool Raycast(const OrientedBox& box, const glm::vec3& rayOrigin, const glm::vec3& rayDirection, float maxDistance,
             ShapeHit& hit) {
    // The axes are orthonormal, so the transpose undoes the turn and distances along the ray stay
    // the same in the box's frame.
    const glm::mat3 toLocal = glm::transpose(box.axes);
    const glm::vec3 origin = toLocal * (rayOrigin - box.center);
    const glm::vec3 direction = toLocal * rayDirection;
    float enter = -std::numeric_limits<float>::infinity();
    float leave = std::numeric_limits<float>::infinity();
    glm::vec3 enterNormal(0.0f);
    for (int i = 0; i < 3; ++i) {
        const float half = box.halfExtents[i];
        // Almost parallel to these two faces: the ray must already lie between them, and a
        // division would blow up.
        if (std::fabs(direction[i]) < 1e-9f) {
            if (std::fabs(origin[i]) > half) return false;
            continue;
        }
        // Entering through the face the ray looks at.
        const float sign = direction[i] > 0.0f ? -1.0f : 1.0f;
        // With half 1, origin -3 and direction 1, sign is -1: near is 2, far is 4.
        const float near = (sign * half - origin[i]) / direction[i];
        const float far = (-sign * half - origin[i]) / direction[i];
        if (near > enter) {
            enter = near;
            enterNormal = glm::vec3(0.0f);
            enterNormal[i] = sign;
        }
        leave = std::min(leave, far);
        if (enter > leave) return false;
    }
    // Below zero the ray starts inside the box or has it behind.
    if (enter < 0.0f || enter > maxDistance) return false;
    hit.distance = enter;
    hit.normal = box.axes * enterNormal;
    return true;
}

bool Raycast(const Sphere& sphere, const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
             ShapeHit& hit) {
    const glm::vec3 m = origin - sphere.center;
    const float b = glm::dot(m, direction);
    const float c = glm::dot(m, m) - sphere.radius * sphere.radius;
    if (c < 0.0f) return false;  // starts inside
    if (b > 0.0f) return false;  // outside and looking away
    // Centre 5 ahead, radius 1: b is -5, c is 24, this is 1, and the distance comes out as 4.
    const float discriminant = b * b - c;
    if (discriminant < 0.0f) return false;
    const float distance = -b - std::sqrt(discriminant);
    if (distance < 0.0f || distance > maxDistance) return false;
    hit.distance = distance;
    const glm::vec3 outward = origin + direction * distance - sphere.center;
    const float length = glm::length(outward);
    hit.normal = length > 1e-9f ? outward / length : -direction;
    return true;
}

bool Raycast(const WorldShape& shape, const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
             ShapeHit& hit) {
    return std::visit([&](const auto& s) { return Raycast(s, origin, direction, maxDistance, hit); }, shape);
}

}  // namespace engine
