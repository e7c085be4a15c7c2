/*
 * Carries the sphere from the object's space into the world, as the exact shape and as bounds.
 */
#include "platform/physics/SphereCollider.h"

#include "platform/engine/GameObject.h"
#include "platform/physics/WorldFrame.h"

#include <cmath>

namespace engine {

WorldShape SphereCollider::worldShape() const {
    const WorldFrame frame = WorldFrame::Of(transform());
    // A negative radius counts by its size.
    return Sphere{frame.Point(center_), std::fabs(radius_) * frame.largestScale()};
}

Sphere SphereCollider::worldBounds() const { return WorldBounds::OfSphere(transform(), center_, radius_); }

}  // namespace engine
