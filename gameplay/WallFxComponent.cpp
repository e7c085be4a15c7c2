/*
 * Records each piece's standing pose at creation, then follows the state of the watched object.
 * Die hides the render objects and throws the pieces with physics; Init freezes the pieces, puts
 * them back in the recorded pose and shows the render objects again. Poses and bodies are matched
 * by index, so the body list must be filled before OnCreated and keep its order afterwards.
 */
#include "gameplay/WallFxComponent.h"

#include "gameplay/NoteComponent.h"

void WallFxComponent::OnCreated() {
    if (!objectBase.Get()) objectBase = gameObject().GetComponentInParent<ObjectBase>(true);
    rootPosition.clear();
    rootRotation.clear();
    for (const auto& handle : rigidbodies) {
        const engine::Rigidbody* body = handle.Get();
        // An empty handle still stores a zero pose, which keeps the later indices lined up.
        rootPosition.push_back(body ? body->transform().localPosition() : glm::vec3(0.0f));
        rootRotation.push_back(body ? body->transform().localEulerAngles() : glm::vec3(0.0f));
    }
    if (ObjectBase* watched = objectBase.Get()) {
        // The callback holds a handle instead of a raw pointer, so it does nothing once this
        // component is gone.
        const engine::Handle<WallFxComponent> self(this);
        watched->OnStateChanged.AddForever([self](std::int32_t value) {
            if (WallFxComponent* me = self.Get()) me->OnStateChanged(static_cast<ObjectState>(value));
        });
    }
}

void WallFxComponent::OnStateChanged(ObjectState state) {
    if (state == ObjectState::Die) {
        for (const auto& render : RenderObjects)
            if (render.Get()) render->SetActive(false);
        const glm::vec3 at = transform().position();
        // The blast sits half a unit towards -z, so pieces at the wall's own depth fly towards +z.
        const glm::vec3 blast{at.x, at.y, at.z - 0.5f};
        for (const auto& handle : rigidbodies) {
            engine::Rigidbody* body = handle.Get();
            if (body == nullptr) continue;
            body->isKinematic = false;
            body->WakeUp();
            body->AddExplosionForce(force, blast, BlastRadius);
        }
    } else if (state == ObjectState::Init) {
        for (std::size_t i = 0; i < rigidbodies.size(); ++i) {
            engine::Rigidbody* body = rigidbodies[i].Get();
            if (body == nullptr) continue;
            body->Sleep();
            body->isKinematic = true;
            body->velocity = glm::vec3(0.0f);
            body->angularVelocity = glm::vec3(0.0f);
            body->transform().SetLocalPosition(rootPosition[i]);
            body->transform().SetLocalEulerAngles(rootRotation[i]);
        }
        for (const auto& render : RenderObjects)
            if (render.Get()) render->SetActive(true);
    }
}
