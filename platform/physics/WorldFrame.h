#pragma once
// Reads a transform's world matrix as the pieces shapes need: origin,
// unit axes and the scale along each of them.
#include "platform/physics/Shapes.h"

#include <glm/glm.hpp>

namespace engine {

class Transform;

struct WorldFrame {
    glm::vec3 origin{0.0f};
    glm::mat3 axes{1.0f};
    glm::vec3 scale{1.0f};

    glm::vec3 Point(const glm::vec3& local) const { return origin + axes * (local * scale); }
    float largestScale() const;

    static WorldFrame Of(const Transform& transform);
};

// A sphere around a local box or sphere, read straight from the world
// matrix: one square root instead of a full frame, for early rejection.
struct WorldBounds {
    static Sphere OfBox(const Transform& transform, const glm::vec3& center, const glm::vec3& size);
    static Sphere OfSphere(const Transform& transform, const glm::vec3& center, float radius);
};

}  // namespace engine
