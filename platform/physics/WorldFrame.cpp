/*
 * Splits a cached world matrix into origin, axes and scale, or draws a bounding sphere straight
 * from its columns without building a frame.
 */
#include "platform/physics/WorldFrame.h"

#include "platform/engine/Transform.h"

#include <algorithm>
#include <cmath>

namespace engine {

float WorldFrame::largestScale() const { return std::max({scale.x, scale.y, scale.z}); }

WorldFrame WorldFrame::Of(const Transform& transform) {
    // The cached matrix: no walk up the parents per query.
    const glm::mat4& matrix = transform.localToWorldMatrix();
    WorldFrame frame;
    frame.origin = glm::vec3(matrix[3]);
    for (int i = 0; i < 3; ++i) {
        const glm::vec3 column(matrix[i]);
        const float length = glm::length(column);
        // A length is never negative, so mirroring stays in the axis: column (0, -2, 0) gives
        // scale 2 and axis (0, -1, 0), and their product is the column again.
        frame.scale[i] = length;
        // A flattened axis keeps a unit direction so the shape stays valid.
        if (length > 1e-9f) frame.axes[i] = column / length;
    }
    return frame;
}

Sphere WorldBounds::OfBox(const Transform& transform, const glm::vec3& center, const glm::vec3& size) {
    const glm::mat4& matrix = transform.localToWorldMatrix();
    float radiusSq = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const glm::vec3 column(matrix[i]);
        const float half = 0.5f * size[i];
        // Sums the squared scaled half-edges, the half-diagonal when the columns are
        // perpendicular: size (2, 4, 4) unscaled gives 1 + 4 + 4, so radius 3.
        radiusSq += half * half * glm::dot(column, column);
    }
    return Sphere{glm::vec3(matrix * glm::vec4(center, 1.0f)), std::sqrt(radiusSq)};
}

Sphere WorldBounds::OfSphere(const Transform& transform, const glm::vec3& center, float radius) {
    const glm::mat4& matrix = transform.localToWorldMatrix();
    float scaleSq = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const glm::vec3 column(matrix[i]);
        // The longest column wins, so uneven scaling stays covered: scale (1, 3, 2) turns radius
        // 0.5 into 1.5.
        scaleSq = std::max(scaleSq, glm::dot(column, column));
    }
    return Sphere{glm::vec3(matrix * glm::vec4(center, 1.0f)), std::fabs(radius) * std::sqrt(scaleSq)};
}

}  // namespace engine
