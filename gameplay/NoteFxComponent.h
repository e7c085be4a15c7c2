#pragma once
#include "gameplay/ObjectBase.h"
#include "gameplay/ObjectState.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/render/ParticleSystem.h"

#include <glm/vec3.hpp>

// A road object's death effect: emitted through the effect manager's element
// effects, or played from its own particle system.
class NoteFxComponent : public engine::Component {
public:
    std::unique_ptr<engine::Component> Clone() const override {
        auto copy = std::make_unique<NoteFxComponent>(*this);
        copy->DieParticle = nullptr;
        return copy;
    }
    engine::Handle<ObjectBase> objectBase;
    engine::Handle<engine::ParticleSystem> DieParticle;
    int elementFxIndex = 0;
    bool useFxManager = true;
    glm::vec3 offset{0.0f};

    virtual void OnStateChanged(ObjectState state);
    virtual void OnBaseStart() {}
    virtual void OnBaseDie();

protected:
    void OnCreated() override;
};

// A gate whose glass shows while it stands and breaks when it is passed.
class GateFxComponent : public NoteFxComponent {
public:
    std::unique_ptr<engine::Component> Clone() const override {
        auto copy = std::make_unique<GateFxComponent>(*this);
        copy->DieParticle = nullptr;
        copy->glass = nullptr;
        return copy;
    }
    static constexpr const char* GlassName = "Glass";
    engine::Handle<engine::GameObject> glass;

    void OnBaseStart() override;
    void OnBaseDie() override;

protected:
    void OnCreated() override;
};

// Plays a particle when its note reaches one state.
class NoteFxByState : public engine::Component {
public:
    std::unique_ptr<engine::Component> Clone() const override {
        auto copy = std::make_unique<NoteFxByState>(*this);
        copy->particle = nullptr;
        return copy;
    }
    engine::Handle<ObjectBase> note;
    engine::Handle<engine::ParticleSystem> particle;
    ObjectState applyState = ObjectState::DoAction;

protected:
    void OnCreated() override;
};
