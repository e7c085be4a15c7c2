#pragma once
#include "gameplay/ObjectBase.h"
#include "gameplay/ObjectState.h"
#include "platform/engine/Component.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/render/ParticleSystem.h"

#include <glm/vec3.hpp>

// A road object's death effect: emitted through the effect manager's element
// effects, or played from its own particle system.
class NoteFxComponent : public engine::Cloneable<NoteFxComponent> {
public:
    // The object whose states it follows; the nearest one up the tree when unset.
    engine::Handle<ObjectBase> objectBase;
    engine::Handle<engine::ParticleSystem> DieParticle;
    int elementFxIndex = 0;
    bool useFxManager = true;
    glm::vec3 offset{0.0f};

    virtual void OnStateChanged(ObjectState state);
    virtual void OnBaseStart() {}
    virtual void OnBaseDie();

    void Visit(engine::FieldVisitor& v) override {
        v("objectBase", objectBase);
        v("DieParticle", DieParticle, engine::FieldVisitor::Need::Optional);
    }

protected:
    void OnCreated() override;
};

// A gate whose glass shows while it stands and breaks when it is passed.
class GateFxComponent : public engine::Cloneable<GateFxComponent, NoteFxComponent> {
public:
    static constexpr const char* GlassName = "Glass";
    engine::Handle<engine::GameObject> glass;

    void OnBaseStart() override;
    void OnBaseDie() override;

    void Visit(engine::FieldVisitor& v) override {
        NoteFxComponent::Visit(v);
        v("glass", glass);
    }
};

// Plays a particle when its note reaches one state.
class NoteFxByState : public engine::Cloneable<NoteFxByState> {
public:
    // The nearest object up the tree when unset.
    engine::Handle<ObjectBase> note;
    engine::Handle<engine::ParticleSystem> particle;
    ObjectState applyState = ObjectState::DoAction;

    void Visit(engine::FieldVisitor& v) override {
        v("note", note);
        v("particle", particle, engine::FieldVisitor::Need::Optional);
    }

protected:
    void OnCreated() override;
};
