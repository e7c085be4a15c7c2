#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/physics/TriggerListener.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

class TouchableObject;

namespace engine {
class BoxCollider;
class Rigidbody;
}  // namespace engine

// One debris piece of a destructible scenery object. It rests kinematic at
// its origin until the ball touches it or an explosion throws it.
class TouchableItem : public engine::Component, public engine::TriggerListener {
public:
    static constexpr const char* ContactLayerName = "Ball";
    static constexpr float ResetDuration = 0.5f;

    // Pieces at or above the touched piece's level fall with it.
    int Level = 0;
    // False: only this piece falls when touched.
    bool isRelative = true;
    // World position when its object prepared it.
    glm::vec3 originPosition{0.0f};

    TouchableObject* parentObject() const { return parent.Get(); }
    void SetParent(TouchableObject* object) { parent = object; }
    engine::Rigidbody* body() const;
    engine::BoxCollider* collider() const;

    // Kinematic again, sliding back to where it was made.
    void ResetItem();
    void SetDynamic();
    void AddExplosionForce(float force, const glm::vec3& position, float radius);
    // Body, collider and item go at once.
    void DestroyComponent();

    glm::vec3 originLocalPosition() const { return localPosition; }

    void OnTriggerEnter(engine::Collider& other) override;

protected:
    void OnCreated() override;

private:
    engine::Handle<TouchableObject> parent;
    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    int contactLayer = -1;
};
