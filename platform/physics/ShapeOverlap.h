#pragma once
// Overlap answers between world shapes. Touching counts as overlapping.
#include "platform/engine/SameBits.h"
#include "platform/physics/Shapes.h"

#include <cmath>
#include <cstring>
#include <variant>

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
// The earliest share (0 to 1) of `travel` at which `moving`, carried along
// it without turning, touches `still`; below 0 when it never does. Exact
// for the straight path: nothing between two sampled places is skipped.
float FirstTouch(const OrientedBox& moving, const glm::vec3& travel, const OrientedBox& still);

// The smallest sphere around the shape.
Sphere BoundingSphere(const WorldShape& shape);
inline Sphere BoundingSphere(const OrientedBox& box) { return Sphere{box.center, glm::length(box.halfExtents)}; }

// Gap and push-out direction of a sphere against a shape.
SphereContact ContactOf(const WorldShape& shape, const Sphere& sphere);

namespace shape_detail {

// The row vector times the axes is the transposed axes times the column,
// term for term in the same order, without building the transpose.
inline glm::vec3 ToLocal(const OrientedBox& box, const glm::vec3& point) { return (point - box.center) * box.axes; }

// Where a sphere's centre stands against a box, worked out alike for the gap
// alone and for the whole contact, so the two always agree to the bit.
struct BoxGap {
    glm::vec3 local;
    glm::vec3 gap;
    float distanceSq;
};

inline BoxGap GapTo(const OrientedBox& box, const glm::vec3& point) {
    const glm::vec3 local = ToLocal(box, point);
    const glm::vec3 closest = glm::clamp(local, -box.halfExtents, box.halfExtents);
    const glm::vec3 gap = local - closest;
    return {local, gap, glm::dot(gap, gap)};
}

// The same for a box whose axes are exactly the world's, as a tile's are:
// the turn into its frame then only gives zeros another sign, and nothing
// that reads the answer tells a zero's sign. Finite values only: a turn
// would spread an infinite offset into the other axes.
// The identity's own bits settle the common case with one block compare,
// read from a constant rather than a matrix made for each ask.
inline constexpr float kIdentityAxes[9] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
inline bool Unturned(const OrientedBox& box) {
    static_assert(sizeof(box.axes) == sizeof(kIdentityAxes));
    return std::memcmp(&box.axes, kIdentityAxes, sizeof kIdentityAxes) == 0 || box.axes == glm::mat3(1.0f);
}

inline BoxGap GapToUnturned(const OrientedBox& box, const glm::vec3& point) {
    const glm::vec3 local = point - box.center;
    const glm::vec3 closest = glm::clamp(local, -box.halfExtents, box.halfExtents);
    const glm::vec3 gap = local - closest;
    return {local, gap, glm::dot(gap, gap)};
}

inline constexpr float kOutsideSq = 1e-12f;

// The separating axis test of two boxes however turned; Overlaps gives the
// same answer by a shorter way for two with the world's axes.
bool OverlapsAnyTurn(const OrientedBox& a, const OrientedBox& b);

// Centre inside: the nearest face and how deep below it.
inline int NearestFace(const OrientedBox& box, const glm::vec3& local, float& depth) {
    int axis = 0;
    depth = box.halfExtents.x - std::fabs(local.x);
    for (int i = 1; i < 3; ++i) {
        const float d = box.halfExtents[i] - std::fabs(local[i]);
        if (d < depth) {
            depth = d;
            axis = i;
        }
    }
    return axis;
}

// The gap of a sphere of this radius whose centre stands at `at`.
inline float BoxSeparation(const OrientedBox& box, const BoxGap& at, float radius) {
    if (at.distanceSq > kOutsideSq) return std::sqrt(at.distanceSq) - radius;
    float depth = 0.0f;
    NearestFace(box, at.local, depth);
    return -depth - radius;
}

// The whole contact from the same place: the push-out works out where the
// centre stands once and reads the gap, then the contact, from it.
inline SphereContact BoxContact(const OrientedBox& box, const BoxGap& at, float radius) {
    if (at.distanceSq > kOutsideSq) {
        const float distance = std::sqrt(at.distanceSq);
        return {box.axes * (at.gap / distance), distance - radius};
    }
    // Centre inside: leave through the nearest face.
    float depth = 0.0f;
    const int axis = NearestFace(box, at.local, depth);
    glm::vec3 localNormal(0.0f);
    localNormal[axis] = at.local[axis] >= 0.0f ? 1.0f : -1.0f;
    return {box.axes * localNormal, -depth - radius};
}

}  // namespace shape_detail

// Only the gap of ContactOf, the same to the bit. Inline: the ball's push-out
// sifts every obstacle with it for the deepest one, several times a move.
inline float SeparationOf(const WorldShape& shape, const Sphere& sphere) {
    if (const auto* other = std::get_if<Sphere>(&shape)) {
        return glm::length(sphere.center - other->center) - other->radius - sphere.radius;
    }
    const auto& box = *std::get_if<OrientedBox>(&shape);
    return shape_detail::BoxSeparation(box, shape_detail::GapTo(box, sphere.center), sphere.radius);
}

}  // namespace engine
