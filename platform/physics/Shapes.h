#pragma once
// World-space shapes as plain values: what colliders turn into for a query
// and what queries are made of.
#include <glm/glm.hpp>

#include <cmath>
#include <limits>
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

// How far a shape reaches along z, the road's length: a little more than the
// shape, so two shapes whose reaches miss never meet, and only what lies
// near is handed to the exact tests.
struct Reach {
    float low = 0.0f;
    float high = 0.0f;

    bool Meets(const Reach& other) const { return low <= other.high && high >= other.low; }
    static Reach Of(const Sphere& bounds) { return Along(bounds.center.z, bounds.radius); }
    // Around `extent` either side of z, widened alike. Inline: every query,
    // and every collider that moved, asks for one.
    static Reach Along(float z, float extent) {
        // Wide enough that rounding in the exact tests never reaches past it.
        const float wide = extent * 1.002f + 1e-3f + std::fabs(z) * 1e-5f;
        const Reach reach{z - wide, z + wide};
        if (!std::isfinite(reach.low) || !std::isfinite(reach.high)) {
            // Nothing is known of a shape gone to infinity: it meets everything.
            constexpr float kFar = std::numeric_limits<float>::infinity();
            return Reach{-kFar, kFar};
        }
        return reach;
    }
};

}  // namespace engine
