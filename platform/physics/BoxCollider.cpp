#include "platform/physics/BoxCollider.h"

#include "platform/engine/GameObject.h"
#include "platform/physics/WorldFrame.h"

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

}  // namespace engine
