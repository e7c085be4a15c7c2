/*
 * Ties effects to the state changes of a road object. On creation each component takes its set
 * object or looks up the tree for one, then subscribes through a handle to itself, because the
 * subscription is never removed and may outlive the component. NoteFxComponent passes Die and
 * Start on to virtual hooks that GateFxComponent overrides, while NoteFxByState compares each
 * change with its own applyState.
 */
#include "gameplay/NoteFxComponent.h"

#include "gameplay/EffectManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

void NoteFxComponent::OnCreated() {
    if (!objectBase) objectBase = gameObject().GetComponentInParent<ObjectBase>(true);
    if (ObjectBase* watched = objectBase.Get()) {
        const engine::Handle<NoteFxComponent> self(this);
        watched->OnStateChanged.AddForever([self](std::int32_t value) {
            if (NoteFxComponent* me = self.Get()) me->OnStateChanged(static_cast<ObjectState>(value));
        });
    }
}

void NoteFxComponent::OnStateChanged(ObjectState state) {
    if (state == ObjectState::Die) OnBaseDie();
    else if (state == ObjectState::Start) OnBaseStart();
}

void NoteFxComponent::OnBaseDie() {
    // The two outlets exclude each other: with useFxManager set, DieParticle is not played even
    // when it is assigned.
    if (useFxManager) {
        EffectManager::EmitElementFx(transform().position() + offset, elementFxIndex, 1);
        return;
    }
    if (engine::ParticleSystem* particle = DieParticle.Get()) particle->Play();
}

void GateFxComponent::OnBaseStart() {
    if (engine::GameObject* pane = glass.Get()) pane->SetActive(true);
}

void GateFxComponent::OnBaseDie() {
    if (engine::GameObject* pane = glass.Get()) pane->SetActive(false);
    // The glass is hidden first, then the base still emits the usual death effect.
    NoteFxComponent::OnBaseDie();
}

void NoteFxByState::OnCreated() {
    if (!note) note = gameObject().GetComponentInParent<ObjectBase>(true);
    ObjectBase* watched = note.Get();
    if (watched == nullptr) return;
    const engine::Handle<NoteFxByState> self(this);
    watched->OnStateChanged.AddForever([self](std::int32_t value) {
        NoteFxByState* me = self.Get();
        // applyState is read at each change, so setting it after creation still takes effect.
        if (me == nullptr || static_cast<ObjectState>(value) != me->applyState) return;
        if (engine::ParticleSystem* particle = me->particle.Get()) {
            engine::Log::Info("NoteFxByState", "Active");
            particle->Play();
        }
    });
}
