#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/physics/Rigidbody.h"

#include <glm/vec3.hpp>

#include <string>
#include <vector>

class PlayerAnimator;

// A figure of loose parts: held in pose until it is thrown, then each part a
// ballistic body of its own; back in pose for its next use.
class EnemyRagdoll : public engine::Component {
public:
    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<EnemyRagdoll>(*this); }
    std::vector<engine::Handle<engine::Rigidbody>> bodies;
    std::vector<glm::vec3> defaultPositions;
    std::vector<glm::vec3> defaultLocalPositions;
    std::string lastTrigger;
    bool animated = true;

    void SetBodies(const std::vector<engine::Rigidbody*>& rigidbodies);
    void SetDefault();
    void EnableRagdoll(bool on);
    void AddForce(const glm::vec3& force);
    void DoHit();

protected:
    void OnCreated() override;
};

// An enemy on a note: it strikes when the note acts and is thrown away from
// the ball as a ragdoll when the note is hit or dies.
class EnemyFxController : public engine::Component {
public:
    std::unique_ptr<engine::Component> Clone() const override {
        auto copy = std::make_unique<EnemyFxController>(*this);
        copy->ragdoll = nullptr;
        return copy;
    }
    static constexpr float HitForce = 10050.0f;
    engine::Handle<EnemyRagdoll> ragdoll;

protected:
    void OnCreated() override;
};

// Follows its note's states and does nothing with them.
class DoActionElement : public engine::Component {
public:
    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<DoActionElement>(*this); }
    float activeDuration = 0.1f;

protected:
    void OnCreated() override;
};
