#include "platform/physics/BoxCollider.h"

#include "platform/engine/GameObject.h"
#include "platform/physics/WorldFrame.h"

namespace engine {

WorldShape BoxCollider::worldShape() const {
    const WorldFrame frame = WorldFrame::Of(transform());
    return OrientedBox{frame.Point(center), glm::abs(size * frame.scale) * 0.5f, frame.axes};
}

Sphere BoxCollider::worldBounds() const { return WorldBounds::OfBox(transform(), center, size); }

}  // namespace engine
