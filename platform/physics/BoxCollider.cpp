#include "platform/physics/BoxCollider.h"

#include "platform/engine/GameObject.h"
#include "platform/physics/WorldFrame.h"

#include <cmath>

namespace engine {

WorldShape BoxCollider::worldShape() const {
    const Transform& transform = gameObject().transform();
    const std::uint64_t stamp = transform.worldStamp();
    if (keptShape_.Holds(stamp, center_, size_)) return shape_;
    const WorldFrame frame = WorldFrame::Of(transform);
    shape_ = OrientedBox{frame.Point(center_), glm::abs(size_ * frame.scale) * 0.5f, frame.axes};
    keptShape_ = Kept{stamp, center_, size_};
    return shape_;
}

Sphere BoxCollider::RefreshBounds(std::uint64_t stamp) const {
    bounds_ = WorldBounds::OfBox(gameObject().transform(), center_, size_);
    keptBounds_ = Kept{stamp, center_, size_};
    return bounds_;
}

namespace {

Reach ReachAlong(const glm::mat4& matrix, int axis, const glm::vec3& center, const glm::vec3& size) {
    // The box's corners lie within the sum of its half axes along the axis,
    // each the matrix column times half the size, however turned or sheared.
    const float at = matrix[0][axis] * center.x + matrix[1][axis] * center.y + matrix[2][axis] * center.z +
                     matrix[3][axis];
    const float extent = std::fabs(matrix[0][axis] * size.x) * 0.5f + std::fabs(matrix[1][axis] * size.y) * 0.5f +
                         std::fabs(matrix[2][axis] * size.z) * 0.5f;
    return Reach::Along(at, extent);
}

}  // namespace

Reach BoxCollider::worldReach() const {
    return ReachAlong(gameObject().transform().localToWorldMatrix(), 2, center_, size_);
}

void BoxCollider::WorldReachAcrossAndUp(Reach& across, Reach& up) const {
    const glm::mat4& matrix = gameObject().transform().localToWorldMatrix();
    across = ReachAlong(matrix, 0, center_, size_);
    up = ReachAlong(matrix, 1, center_, size_);
}

}  // namespace engine
