#pragma once
// A box in the object's space: turned and scaled with its transform.
#include "platform/physics/Collider.h"

#include <memory>

namespace engine {

class BoxCollider : public Collider {
public:
    BoxCollider() = default;

    WorldShape worldShape() const override;
    Sphere worldBounds() const override;
    std::unique_ptr<Component> Clone() const override { return std::make_unique<BoxCollider>(*this); }

    glm::vec3 center{0.0f};
    // Full size in the object's space.
    glm::vec3 size{1.0f};

    BoxCollider(const BoxCollider& other) = default;
};

}  // namespace engine
