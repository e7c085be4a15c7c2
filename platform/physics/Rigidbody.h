#pragma once
// A ballistic body for debris: velocity, forces, gravity and drag, moved
// once per fixed step while it is enabled and its object active. Bodies
// never collide with each other or the world; their colliders only set off
// triggers.
#include "platform/engine/Component.h"

#include <glm/glm.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace engine {

enum class ForceMode {
    Force,           // continuous, over mass: spread across the next step
    Acceleration,    // continuous, mass ignored
    Impulse,         // at once, over mass
    VelocityChange,  // at once, mass ignored
};

class Rigidbody : public Component {
public:
    Rigidbody();
    Rigidbody(const Rigidbody& other);
    ~Rigidbody() override;

    // Moves on whenever a body is made, freed, enabled, disabled or doomed:
    // colliders keep the body they hang under while it stays (see
    // Collider::attachedRigidbody), and the trigger pass which of them move.
    static std::uint64_t setStamp() { return setStamp_; }

    std::unique_ptr<Component> Clone() const override { return std::make_unique<Rigidbody>(*this); }

    // Ignored by kinematic bodies; wakes a sleeping one.
    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    // Pushes away from explosionPosition, raised upwardsModifier below the
    // centre so debris lifts; full force at the centre falling linearly to
    // none at explosionRadius (a radius of 0 or less reaches everywhere).
    // Distance is measured to the body's position.
    void AddExplosionForce(float explosionForce, const glm::vec3& explosionPosition, float explosionRadius,
                           float upwardsModifier = 0.0f, ForceMode mode = ForceMode::Force);

    // A sleeping body stays put, with no velocity, until woken or pushed.
    void Sleep();
    void WakeUp() { sleeping_ = false; }
    bool IsSleeping() const { return sleeping_; }

    // One fixed step: pending forces, gravity and drag, then the move.
    // Forces count only for the step after they were added, so a body the
    // world does not step (switched off, or kinematic) drops them without
    // being visited.
    void Integrate(float deltaTime, const glm::vec3& gravity) {
        if (isKinematic || sleeping_) return;
        const glm::vec3 pending = pendingStep_ == steps_ ? pendingAcceleration_ : glm::vec3(0.0f);
        Move(pending, deltaTime, gravity);
    }

    // Reads and writes as a bool. A write that changes it is counted: the
    // world steps only the bodies that are not kinematic, and most bodies
    // switched on are road pieces waiting kinematic to be burst.
    class Kinematic {
    public:
        Kinematic() = default;
        Kinematic(const Kinematic&) = default;
        Kinematic& operator=(const Kinematic& other) { return *this = static_cast<bool>(other); }
        Kinematic& operator=(bool on) {
            if (on != on_) {
                on_ = on;
                ++Rigidbody::kinematicSwitches_;
            }
            return *this;
        }
        operator bool() const { return on_; }

    private:
        bool on_ = false;
    };
    // Moves on whenever any body's isKinematic changes.
    static std::uint64_t kinematicSwitches() { return kinematicSwitches_; }

    float mass = 1.0f;
    // Share of velocity lost per second: v /= 1 + drag * dt.
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    // Moved by the game only; the world leaves it alone.
    Kinematic isKinematic;
    glm::vec3 velocity{0.0f};
    // World axis times radians per second.
    glm::vec3 angularVelocity{0.0f};

protected:
    void TakingPartChanged() override;
    // The world steps only the bodies that are switched on.
    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend class PhysicsWorld;

    float inverseMass() const;
    // The continuous forces added since the last step.
    glm::vec3& Pending();
    void Move(const glm::vec3& pending, float deltaTime, const glm::vec3& gravity);

    // A body was made, freed or switched.
    static void Restamp();
    static inline std::uint64_t setStamp_ = 1;
    static inline std::uint64_t kinematicSwitches_ = 0;
    // Fixed steps taken so far.
    static inline std::uint64_t steps_ = 0;

    // Continuous forces as acceleration, added while steps_ stood at pendingStep_.
    glm::vec3 pendingAcceleration_{0.0f};
    std::uint64_t pendingStep_ = ~std::uint64_t{0};
    bool sleeping_ = false;
    // Made earlier steps earlier.
    std::uint64_t order_ = 0;
    // In the world's list of switched-on bodies.
    bool listed_ = false;
    // Counted on its object's slot from the moment it is attached until it
    // is freed: a collider's look for its body passes over objects holding none.
    bool counted_ = false;
    std::uint32_t ownerSlot_ = 0;
};

}  // namespace engine
