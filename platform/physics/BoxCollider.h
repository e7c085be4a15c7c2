#pragma once
// A box in the object's space: turned and scaled with its transform.
#include "platform/physics/Collider.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

namespace engine {

class BoxCollider : public Collider {
public:
    BoxCollider() { isBox_ = true; }

    WorldShape worldShape() const override;
    Sphere worldBounds() const override { return keptBounds(); }
    // How far the box itself reaches along the road, read from the world
    // matrix: tighter than its sphere, and without the square root, for the
    // many moving tiles nothing comes near. Inline: every box that moved
    // asks for it each step.
    Reach worldReach() const { return ReachAlong(gameObject().transform().localToWorldMatrix(), 2, center_, size_); }
    // The same across and up at once, for the trigger pass's box around
    // the still triggers.
    void WorldReachAcrossAndUp(Reach& across, Reach& up) const;
    // Inline while the kept bounds hold: queries ask every box each step.
    Sphere keptBounds() const {
        const std::uint64_t stamp = gameObject().transform().worldStamp();
        if (keptBounds_.Holds(stamp, center_, size_)) return bounds_;
        return RefreshBounds(stamp);
    }
    std::unique_ptr<Component> Clone() const override { return std::make_unique<BoxCollider>(*this); }

    const glm::vec3& center() const { return center_; }
    // Pooled boxes are mostly fitted anew to what they had: the same bits
    // are no new shape, and the physics world hears of none.
    void SetCenter(const glm::vec3& center) {
        if (std::memcmp(&center_, &center, sizeof center) == 0) return;
        center_ = center;
        Reshaped();
    }
    // Full size in the object's space.
    const glm::vec3& size() const { return size_; }
    void SetSize(const glm::vec3& size) {
        if (std::memcmp(&size_, &size, sizeof size) == 0) return;
        size_ = size;
        Reshaped();
    }

    BoxCollider(const BoxCollider& other) : Collider(other), center_(other.center_), size_(other.size_) { isBox_ = true; }

private:
    glm::vec3 center_{0.0f};
    glm::vec3 size_{1.0f};

    Sphere RefreshBounds(std::uint64_t stamp) const;
    static Reach ReachAlong(const glm::mat4& matrix, int axis, const glm::vec3& center, const glm::vec3& size) {
        // The box's corners lie within the sum of its half axes along the axis,
        // each the matrix column times half the size, however turned or sheared.
        const float at = matrix[0][axis] * center.x + matrix[1][axis] * center.y + matrix[2][axis] * center.z +
                         matrix[3][axis];
        const float extent = std::fabs(matrix[0][axis] * size.x) * 0.5f +
                             std::fabs(matrix[1][axis] * size.y) * 0.5f + std::fabs(matrix[2][axis] * size.z) * 0.5f;
        return Reach::Along(at, extent);
    }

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

// The cheap bounds of any collider, boxes without a virtual call.
inline Sphere QuickBounds(const Collider& collider) {
    if (collider.isBox()) return static_cast<const BoxCollider&>(collider).keptBounds();
    return collider.worldBounds();
}

// The reach a query or the trigger pass weighs a collider by: still around
// its whole shape, for only the exact tests decide.
inline Reach ReachOfCollider(const Collider& collider) {
    if (collider.isBox()) return static_cast<const BoxCollider&>(collider).worldReach();
    return Reach::Of(collider.worldBounds());
}

}  // namespace engine
