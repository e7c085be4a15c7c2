/*
 * Lets a piece of scenery be knocked loose and brought home again. At rest its body is kinematic;
 * SetDynamic hands it to the physics, and ResetItem takes it back and glides it to the pose stored
 * at creation. The glide is a tween targeted at this component, which is how the other methods
 * find and stop it. Trigger contacts are only reported to the parent, which decides what falls.
 */
#include "gameplay/TouchableItem.h"

#include "gameplay/TouchableObject.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Rigidbody.h"
#include "platform/tween/TweenManager.h"

#include <cmath>

namespace {

float QuinticOut(float t) { return 1.0f - std::pow(1.0f - t, 5.0f); }

}  // namespace

void TouchableItem::OnCreated() {
    // This pose is home for every reset, so a piece must be placed before the component is added,
    // as StartGate does.
    localPosition = transform().localPosition();
    localRotation = transform().localRotation();
    contactLayer = engine::LayerMask::NameToLayer(ContactLayerName);
}

engine::Rigidbody* TouchableItem::body() const { return gameObject().GetComponent<engine::Rigidbody>(); }

engine::BoxCollider* TouchableItem::collider() const { return gameObject().GetComponent<engine::BoxCollider>(); }

void TouchableItem::ResetItem() {
    if (engine::Rigidbody* rigidbody = body()) {
        // Physics lets go before the glide begins, or gravity would fight the tween. Clearing the
        // velocities keeps the old fall from carrying on at the next release.
        rigidbody->isKinematic = true;
        rigidbody->velocity = glm::vec3(0.0f);
        rigidbody->angularVelocity = glm::vec3(0.0f);
    }
    // An earlier glide is stopped first, so two resets in a row do not both write the pose; the
    // new one starts from wherever the piece is.
    engine::TweenManager::Kill(this);
    const glm::vec3 fromPosition = transform().localPosition();
    const glm::quat fromRotation = transform().localRotation();
    const glm::vec3 toPosition = localPosition;
    const glm::quat toRotation = localRotation;
    engine::Transform* moved = &transform();
    // One progress value drives both, so position and turn arrive together.
    engine::TweenManager::To([] { return 0.0f; },
                             [=](float t) {
                                 moved->SetLocalPosition(glm::mix(fromPosition, toPosition, t));
                                 moved->SetLocalRotation(glm::slerp(fromRotation, toRotation, t));
                             },
                             1.0f, ResetDuration)
        .SetEase(QuinticOut)
        .SetTarget(this);
}

void TouchableItem::SetDynamic() {
    engine::Rigidbody* rigidbody = body();
    if (rigidbody == nullptr) return;
    // A body still sliding home must not be pulled back while it falls.
    engine::TweenManager::Kill(this);
    rigidbody->isKinematic = false;
    rigidbody->WakeUp();
}

void TouchableItem::AddExplosionForce(float force, const glm::vec3& position, float radius) {
    // The body has to be released first, since forces do not move a kinematic body.
    SetDynamic();
    if (engine::Rigidbody* rigidbody = body()) rigidbody->AddExplosionForce(force, position, radius);
}

void TouchableItem::DestroyComponent() {
    // The tween's setter holds a raw transform pointer and must not outlive this component.
    // Destroying this comes last, as no member may be touched afterwards.
    engine::TweenManager::Kill(this);
    engine::Object::DestroyImmediate(body());
    engine::Object::DestroyImmediate(collider());
    engine::Object::DestroyImmediate(this);
}

void TouchableItem::OnTriggerEnter(engine::Collider& other) {
    // The game may name its layers after this piece was made.
    if (contactLayer < 0) contactLayer = engine::LayerMask::NameToLayer(ContactLayerName);
    // A negative index means the layer has no name yet, so the contact is ignored and the lookup
    // is tried again next time.
    if (contactLayer < 0 || other.gameObject().layer() != contactLayer) return;
    TouchableObject* owner = parent.Get();
    if (owner == nullptr) return;
    owner->ContactDetection(*this, other.transform().position());
}
