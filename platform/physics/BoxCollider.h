#pragma once
// A box in the object's space: turned and scaled with its transform.
#include "platform/physics/Collider.h"

#include <cstdint>
#include <cstring>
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

private:
    // Queries and triggers ask every box each step, and most never move:
    // the world shape and bounds are kept while the transform, the centre
    // and the size stay as they were.
    struct Kept {
        std::uint64_t stamp = 0;
        glm::vec3 center{0.0f};
        glm::vec3 size{0.0f};
        // Bit for bit: the same inputs give the same shape, and six float
        // compares cost more than two block compares.
        bool Holds(std::uint64_t now, const glm::vec3& c, const glm::vec3& s) const {
            return stamp == now && std::memcmp(&center, &c, sizeof c) == 0 && std::memcmp(&size, &s, sizeof s) == 0;
        }
    };
    mutable Kept keptShape_;
    mutable WorldShape shape_;
    mutable Kept keptBounds_;
    mutable Sphere bounds_;
};

}  // namespace engine
