#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/Handle.h"
#include "platform/physics/Rigidbody.h"

#include <glm/vec3.hpp>

#include <string>
#include <vector>

class NoteComponent;

// A figure of loose parts: held in pose until it is thrown, then each part a
// ballistic body of its own; back in pose for its next use.
class EnemyRagdoll : public engine::Cloneable<EnemyRagdoll> {
public:
    // The loose parts (the figure's own bodies when none were set) and their pose.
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

    void Visit(engine::FieldVisitor& v) override { v("bodies", bodies); }

protected:
    void OnCreated() override;
};

// An enemy on a note: it strikes when the note acts and is thrown away from
// the ball as a ragdoll when the note is hit or dies.
class EnemyFxController : public engine::Cloneable<EnemyFxController> {
public:
    static constexpr float HitForce = 10050.0f;
    // The figure, and the note it stands on; when unset, the first figure
    // below and the nearest note up the tree.
    engine::Handle<EnemyRagdoll> ragdoll;
    engine::Handle<NoteComponent> note;

    void Visit(engine::FieldVisitor& v) override { v("ragdoll", ragdoll), v("note", note); }

protected:
    void OnCreated() override;
};

// Follows its note's states and does nothing with them.
class DoActionElement : public engine::Cloneable<DoActionElement> {
public:
    // The nearest note up the tree when unset.
    engine::Handle<NoteComponent> element;
    float activeDuration = 0.1f;

    void Visit(engine::FieldVisitor& v) override { v("element", element); }

protected:
    void OnCreated() override;
};
