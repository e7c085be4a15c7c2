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

Reach BoxCollider::worldReach() const {
    const glm::mat4& matrix = gameObject().transform().localToWorldMatrix();
    // The box's corners lie within the sum of its half axes along z, each
    // the matrix column times half the size, however turned or sheared.
    const float z = matrix[0].z * center_.x + matrix[1].z * center_.y + matrix[2].z * center_.z + matrix[3].z;
    const float extent = std::fabs(matrix[0].z * size_.x) * 0.5f + std::fabs(matrix[1].z * size_.y) * 0.5f +
                         std::fabs(matrix[2].z * size_.z) * 0.5f;
    return Reach::Along(z, extent);
}

}  // namespace engine
