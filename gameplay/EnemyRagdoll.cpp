/*
 * Switches a figure between its held pose and loose physics, driven by the state of its note.
 * EnemyRagdoll keeps the bodies and their starting pose; EnemyFxController listens to the note and
 * calls it: a strike on action, a push on a hit, loose limbs on death and the pose again on Init.
 * The pose is captured when the bodies are set, so that has to happen before the figure is let
 * loose.
 */
#include "gameplay/EnemyRagdoll.h"

#include "gameplay/NoteComponent.h"
#include "gameplay/ObjectState.h"
#include "platform/engine/GameObject.h"

#include <glm/geometric.hpp>

#include <random>

void EnemyRagdoll::OnCreated() {
    // Bodies set beforehand are kept; the search covers inactive children as well.
    if (bodies.empty()) SetBodies(gameObject().GetComponentsInChildren<engine::Rigidbody>(true));
    EnableRagdoll(false);
}

// The three lists are filled in step, as SetDefault uses one index for a body and its pose.
void EnemyRagdoll::SetBodies(const std::vector<engine::Rigidbody*>& rigidbodies) {
    bodies.clear();
    defaultPositions.clear();
    defaultLocalPositions.clear();
    for (engine::Rigidbody* body : rigidbodies) {
        bodies.emplace_back(body);
        defaultPositions.push_back(body->transform().position());
        // Pooled figures move with their note: the pose is kept locally too.
        defaultLocalPositions.push_back(body->transform().localPosition());
    }
}

void EnemyRagdoll::SetDefault() {
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        engine::Rigidbody* body = bodies[i].Get();
        if (body == nullptr) continue;
        body->isKinematic = true;
        body->velocity = glm::vec3(0.0f);
        body->angularVelocity = glm::vec3(0.0f);
        body->transform().SetLocalPosition(defaultLocalPositions[i]);
        body->transform().SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    }
    animated = true;
}

void EnemyRagdoll::EnableRagdoll(bool on) {
    animated = !on;
    for (const auto& handle : bodies) {
        engine::Rigidbody* body = handle.Get();
        if (body == nullptr) continue;
        body->isKinematic = !on;
        // Cleared in both directions, so a loosened figure starts from rest and gets its motion
        // from AddForce.
        body->velocity = glm::vec3(0.0f);
        if (on) body->WakeUp();
    }
}

void EnemyRagdoll::AddForce(const glm::vec3& force) {
    if (bodies.empty()) return;
    if (engine::Rigidbody* root = bodies.front().Get()) root->AddForce(force);
    // The loose parts tumble after the root.
    for (std::size_t i = 1; i < bodies.size(); ++i)
        if (engine::Rigidbody* part = bodies[i].Get()) part->AddForce(force * (0.6f + 0.15f * static_cast<float>(i)));
}

void EnemyRagdoll::DoHit() {
    // One generator with a fixed seed serves all figures, so the order of strikes repeats from run
    // to run.
    static std::minstd_rand pick(7);
    lastTrigger = "Strike" + std::to_string(std::uniform_int_distribution<int>(1, 3)(pick));
}

void EnemyFxController::OnCreated() {
    if (!ragdoll.Get()) ragdoll = gameObject().GetComponentInChildren<EnemyRagdoll>(true);
    if (!note.Get()) note = gameObject().GetComponentInParent<NoteComponent>(true);
    NoteComponent* own = note.Get();
    if (own == nullptr) return;
    // The listener is added for good and may outlive both objects, so it holds handles and checks
    // them at each call.
    const engine::Handle<EnemyFxController> self(this);
    const engine::Handle<NoteComponent> watched(own);
    own->OnStateChanged.AddForever([self, watched](std::int32_t value) {
        EnemyFxController* me = self.Get();
        EnemyRagdoll* figure = me ? me->ragdoll.Get() : nullptr;
        if (figure == nullptr) return;
        switch (static_cast<ObjectState>(value)) {
        case ObjectState::DoAction: figure->DoHit(); break;
        case ObjectState::DoActionPerfectLeft:
        case ObjectState::DoActionPerfectRight:
        case ObjectState::DoActionNormalLeft:
        case ObjectState::DoActionNormalRight: {
            // Must come before the push: a kinematic body doesn't respond to forces.
            figure->EnableRagdoll(true);
            // If the note is gone, the figure's own position stands in, which makes the direction
            // zero and the push straight up.
            const glm::vec3 contact = watched.Get() ? watched->contactPosition : me->transform().position();
            glm::vec3 away = me->transform().position() - contact;
            // Normalizing a vector of almost no length would divide by zero, so a contact at the
            // figure's own position gives no sideways part.
            away = glm::length(away) > 1e-5f ? glm::normalize(away) : glm::vec3(0.0f);
            figure->AddForce((away + glm::vec3(0.0f, 1.0f, 0.0f)) * HitForce);
            break;
        }
        case ObjectState::Die: figure->EnableRagdoll(true); break;
        case ObjectState::Init: figure->SetDefault(); break;
        default: break;
        }
    });
}

void DoActionElement::OnCreated() {
    if (!element) element = gameObject().GetComponentInParent<NoteComponent>(true);
    if (NoteComponent* followed = element.Get()) followed->OnStateChanged.AddForever([](std::int32_t) {});
}
