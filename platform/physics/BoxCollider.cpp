#include "platform/physics/BoxCollider.h"

#include "platform/engine/GameObject.h"
#include "platform/physics/WorldFrame.h"

namespace engine {

WorldShape BoxCollider::worldShape() const {
    const Transform& transform = gameObject().transform();
    const std::uint64_t stamp = transform.worldStamp();
    if (keptShape_.Holds(stamp, center, size)) return shape_;
    const WorldFrame frame = WorldFrame::Of(transform);
    shape_ = OrientedBox{frame.Point(center), glm::abs(size * frame.scale) * 0.5f, frame.axes};
    keptShape_ = Kept{stamp, center, size};
    return shape_;
}

Sphere BoxCollider::RefreshBounds(std::uint64_t stamp) const {
    bounds_ = WorldBounds::OfBox(gameObject().transform(), center, size);
    keptBounds_ = Kept{stamp, center, size};
    return bounds_;
}

}  // namespace engine
