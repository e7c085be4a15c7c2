/*
 * Keeps a debris body's motion and its standing with the physics world. A body enlists itself when
 * made, reports being switched on or off, and unlists when freed. Continuous pushes gather as an
 * acceleration stamped with the current step, sudden ones go straight into velocity, and Move
 * turns both into a new position and rotation.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/physics/PhysicsWorld.h"

#include <cmath>

namespace engine {
namespace {

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

void Rigidbody::Restamp() {
    ++setStamp_;
    // A body made, freed or switched may change which moves the world must hear.
    Transform::WakeAcross();
}

Rigidbody::Rigidbody() {
    Restamp();
    PhysicsWorld::Instance().Enlist(*this);
}

// Sleep, pending forces and the owner count stay at their defaults: a copy starts awake and is
// counted on its own object.
Rigidbody::Rigidbody(const Rigidbody& other)
    : Component(other),
      mass(other.mass),
      drag(other.drag),
      angularDrag(other.angularDrag),
      useGravity(other.useGravity),
      isKinematic(other.isKinematic),
      velocity(other.velocity),
      angularVelocity(other.angularVelocity) {
    Restamp();
    PhysicsWorld::Instance().Enlist(*this);
}

Rigidbody::~Rigidbody() {
    Restamp();
    // Bodies outliving the world at exit have no list to leave.
    if (PhysicsWorld::alive()) PhysicsWorld::Instance().Unlist(*this);
}

void Rigidbody::TakingPartChanged() {
    Restamp();
    // The first call comes as it is attached; a component never moves.
    if (counted_) return;
    counted_ = true;
    ownerSlot_ = gameObject().slot();
    PhysicsWorld::Instance().HoldBody(ownerSlot_);
}

// A mass of 1e-6 or less, zero and negatives included, counts as one millionth, which keeps the
// result finite.
float Rigidbody::inverseMass() const { return mass > 1e-6f ? 1.0f / mass : 1e6f; }

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    if (isKinematic || !Finite(force)) return;
    sleeping_ = false;
    switch (mode) {
        // With mass 2, a Force of 10 pends an acceleration of 5, worth 0.1 of velocity over a 0.02
        // step; an Impulse of 10 adds 5 at once.
        case ForceMode::Force: Pending() += force * inverseMass(); break;
        case ForceMode::Acceleration: Pending() += force; break;
        case ForceMode::Impulse: velocity += force * inverseMass(); break;
        case ForceMode::VelocityChange: velocity += force; break;
    }
}

void Rigidbody::AddExplosionForce(float explosionForce, const glm::vec3& explosionPosition, float explosionRadius,
                                  float upwardsModifier, ForceMode mode) {
    if (isKinematic || !isActiveAndEnabled()) return;
    const glm::vec3 position = transform().position();
    const float distance = glm::length(position - explosionPosition);
    const bool bounded = explosionRadius > 0.0f;
    if (bounded && distance > explosionRadius) return;
    // Distance 4 of radius 10 leaves 0.6 of the force. The lowered blast point bends only the
    // direction, not this share.
    const float falloff = bounded ? 1.0f - distance / explosionRadius : 1.0f;
    const glm::vec3 away = position - (explosionPosition - glm::vec3(0.0f, upwardsModifier, 0.0f));
    const float length = glm::length(away);
    // A body sitting on the blast point goes straight up.
    const glm::vec3 direction = length > 1e-6f ? away / length : glm::vec3(0.0f, 1.0f, 0.0f);
    AddForce(direction * (explosionForce * falloff), mode);
}

glm::vec3& Rigidbody::Pending() {
    // An old stamp means the sum belongs to a step already taken, so the first push since then
    // starts from zero.
    if (pendingStep_ != steps_) {
        pendingAcceleration_ = glm::vec3(0.0f);
        pendingStep_ = steps_;
    }
    return pendingAcceleration_;
}

void Rigidbody::OnEnabled() { PhysicsWorld::Instance().Joined(*this); }

void Rigidbody::OnDisabled() {
    if (PhysicsWorld::alive()) PhysicsWorld::Instance().Left(*this);
}

void Rigidbody::Sleep() {
    sleeping_ = true;
    velocity = glm::vec3(0.0f);
    angularVelocity = glm::vec3(0.0f);
    // The stamp may still match this step, so a body woken before it would otherwise be moved by
    // forces from before its sleep.
    pendingAcceleration_ = glm::vec3(0.0f);
}

void Rigidbody::Move(const glm::vec3& pending, float deltaTime, const glm::vec3& gravity) {
    if (!isActiveAndEnabled() || !(deltaTime > 0.0f)) return;

    // Velocity first, then position: steady under a fixed step.
    velocity += (pending + (useGravity ? gravity : glm::vec3(0.0f))) * deltaTime;
    // Dividing never reverses the velocity, however strong the drag: 50 over a 0.02 step halves
    // it.
    velocity /= 1.0f + std::max(0.0f, drag) * deltaTime;
    angularVelocity /= 1.0f + std::max(0.0f, angularDrag) * deltaTime;
    if (!Finite(velocity)) velocity = glm::vec3(0.0f);
    transform().SetPosition(transform().position() + velocity * deltaTime);

    const float spin = glm::length(angularVelocity);
    if (spin > 1e-6f && std::isfinite(spin)) {
        // The turn multiplies from the left because the spin axis is in world space.
        const glm::quat turn = glm::angleAxis(spin * deltaTime, angularVelocity / spin);
        transform().SetRotation(glm::normalize(turn * transform().rotation()));
    }
}

}  // namespace engine
