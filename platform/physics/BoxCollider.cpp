/*
 * Works out a box's world shape, bounding sphere and reach from its transform, centre and size,
 * keeping the first two until one of those inputs changes.
 */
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
    // Half extents must not be negative, even for a mirrored scale: size 2 at scale -3 gives 3.
    shape_ = OrientedBox{frame.Point(center_), glm::abs(size_ * frame.scale) * 0.5f, frame.axes};
    keptShape_ = Kept{stamp, center_, size_};
    return shape_;
}

Sphere BoxCollider::RefreshBounds(std::uint64_t stamp) const {
    bounds_ = WorldBounds::OfBox(gameObject().transform(), center_, size_);
    // Kept apart from the shape's record, since either may be refreshed without the other.
    keptBounds_ = Kept{stamp, center_, size_};
    return bounds_;
}

void BoxCollider::WorldReachAcrossAndUp(Reach& across, Reach& up) const {
    const glm::mat4& matrix = gameObject().transform().localToWorldMatrix();
    across = ReachAlong(matrix, 0, center_, size_);
    up = ReachAlong(matrix, 1, center_, size_);
}

}  // namespace engine
