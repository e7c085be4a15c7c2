/*
 * Keeps the centre and radius as they were set and works out world answers from them when asked.
 */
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

    const glm::vec3& center() const { return center_; }
    void SetCenter(const glm::vec3& center) {
        center_ = center;
        // Called after the store, so whoever reads the centre from here on gets the new one.
        Reshaped();
    }
    float radius() const { return radius_; }
    void SetRadius(float radius) {
        radius_ = radius;
        Reshaped();
    }

    // Clone copies through this, and make_unique needs it public.
    SphereCollider(const SphereCollider& other) = default;

private:
    glm::vec3 center_{0.0f};
    float radius_ = 0.5f;
};

}  // namespace engine
