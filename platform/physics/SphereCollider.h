#pragma once
// A sphere in the object's space; its radius grows with the largest scale.
#include "platform/physics/Collider.h"

#include <memory>

namespace engine {

class SphereCollider : public Collider {
public:
    SphereCollider() = default;

    WorldShape worldShape() const override;
    Sphere worldBounds() const override;
    std::unique_ptr<Component> Clone() const override { return std::make_unique<SphereCollider>(*this); }

    glm::vec3 center{0.0f};
    float radius = 0.5f;

    SphereCollider(const SphereCollider& other) = default;
};

}  // namespace engine
