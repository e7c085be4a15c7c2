#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/render/ParticleSystem.h"

#include <glm/vec3.hpp>

#include <vector>

// An emitter whose particles fly to a target in the last part of their
// lives: coins from where they were earned to the counter.
class ParticleLockAt : public engine::Component {
public:
    engine::Handle<engine::GameObject> target;
    engine::Handle<engine::ParticleSystem> particle;
    float drift = 10.0f;
    float deltaAngle = 90.0f;
    float lockAtTime = 1.0f;
    float startLifetime = 5.0f;
    float distanceToKill = 0.025f;
    bool isRotation = false;
    float posZ = 0.0f;
    engine::Event<int> OnEmitDone;
    int numParticlesAlive = 0;
    int NumParticlesAlive = 0;
    glm::vec3 targetPosition{0.0f};

    void Emit(int count, engine::Transform* from, engine::Transform* to);
    void Emit(int count) { Emit(count, nullptr, nullptr); }
    void Emit(int count, const glm::vec3& fromPos);
    void SetStartLifetime(float seconds);
    void SetTransfromParticle(engine::Transform* from);
    void SetFromPosition(const glm::vec3& local);
    void SetTargetTransform(engine::Transform* to);
    void SetTargetPosition(const glm::vec3& local);
    glm::vec3 TargetPosition() const;
    // Bursts of three, 0.01 s apart: how many for `count` particles.
    int BurstRepeats(int count) const;

protected:
    void OnEnabled() override;
    void OnLateFrame() override;

private:
    void StartBursts(int count);
};
