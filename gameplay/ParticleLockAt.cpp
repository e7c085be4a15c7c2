/*
 * Sends bursts of particles from one place to a target and reports their arrival. Emit places this
 * object, and in one overload the target's anchor, then sets up short bursts and plays them. After
 * that OnLateFrame draws particles near the end of their life towards the anchor, ends those close
 * enough and raises OnEmitDone for them. It needs both the particle system and the target, and
 * does no pulling or reporting without them.
 */
#include "gameplay/ParticleLockAt.h"

#include "platform/engine/Time.h"

#include <glm/geometric.hpp>

#include <algorithm>

void ParticleLockAt::OnEnabled() {
    if (!particle.Get()) particle = gameObject().GetComponent<engine::ParticleSystem>();
    if (engine::ParticleSystem* system = particle.Get()) SetStartLifetime(system->startLifetime);
}

// Keeps the local copy and the system in step, as OnLateFrame measures a particle's remaining life
// against the copy.
void ParticleLockAt::SetStartLifetime(float seconds) {
    startLifetime = seconds;
    if (engine::ParticleSystem* system = particle.Get()) system->startLifetime = seconds;
}

// Where `from` is, whatever parent it hangs under: a coin leaves from a label
// deep in a screen's layout.
void ParticleLockAt::SetTransfromParticle(engine::Transform* from) {
    if (from == nullptr) return;
    transform().SetPosition(from->position());
    transform().SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

void ParticleLockAt::SetFromPosition(const glm::vec3& local) { transform().SetLocalPosition(local); }

// Moves the anchor object to where `to` is now; `to` itself isn't followed afterwards.
void ParticleLockAt::SetTargetTransform(engine::Transform* to) {
    if (to != nullptr)
        if (engine::GameObject* anchor = target.Get()) anchor->transform().SetPosition(to->position());
}

void ParticleLockAt::SetTargetPosition(const glm::vec3& local) {
    if (engine::GameObject* anchor = target.Get()) anchor->transform().SetLocalPosition(local);
}

glm::vec3 ParticleLockAt::TargetPosition() const {
    const engine::GameObject* anchor = target.Get();
    return anchor ? anchor->transform().position() : glm::vec3(0.0f);
}

// Number of bursts of three, by whole division: 10 gives 3 bursts, so 9 particles, and 2 still
// gives one burst. The cap is held at 1 or more because std::clamp needs its upper bound not to be
// below the lower.
int ParticleLockAt::BurstRepeats(int count) const {
    const engine::ParticleSystem* system = particle.Get();
    const int cap = system ? std::max(1, system->maxParticles) : 1;
    return std::clamp(count / 3, 1, cap);
}

void ParticleLockAt::StartBursts(int count) {
    engine::ParticleSystem* system = particle.Get();
    if (system == nullptr) return;
    // Adds the count asked for, which can differ from the number the bursts make.
    NumParticlesAlive += count;
    system->rateOverTime = 0.0f;
    system->bursts.clear();
    const int repeats = BurstRepeats(count);
    for (int i = 0; i < repeats; ++i) system->bursts.push_back({0.01f * static_cast<float>(i), 3});
    system->loop = false;
    // Long enough for the last burst to fall inside a run that doesn't loop: 3 bursts start at 0,
    // 0.01 and 0.02, and the duration is at least 0.04. A longer one is kept.
    system->duration = std::max(system->duration, 0.01f * static_cast<float>(repeats) + 0.01f);
    system->Play();
}

void ParticleLockAt::Emit(int count, engine::Transform* from, engine::Transform* to) {
    if (to != nullptr) transform().LookAt(to->position());
    SetTransfromParticle(from);
    SetTargetTransform(to);
    StartBursts(count);
}

// Takes a local position and leaves the anchor where it was.
void ParticleLockAt::Emit(int count, const glm::vec3& fromPos) {
    transform().SetLocalPosition(fromPos);
    StartBursts(count);
}

void ParticleLockAt::OnLateFrame() {
    engine::ParticleSystem* system = particle.Get();
    if (system == nullptr || !system->IsAlive()) NumParticlesAlive = 0;
    if (system == nullptr || !system->IsAlive() || !target.Get()) return;
    const glm::vec3 anchor = TargetPosition();
    targetPosition = {anchor.x, anchor.y, posZ};
    glm::vec3 local = transform().localPosition();
    local.z = target->transform().localPosition().z;
    transform().SetLocalPosition(local);
    numParticlesAlive = system->particleCount();
    if (numParticlesAlive == 0) return;
    for (engine::Particle& p : system->particles()) {
        if (p.remainingLifetime < lockAtTime * startLifetime && lockAtTime > 0.0f) {
            // With lockAtTime 0.5 and 0.25 left, t is 0.5, so the particle covers half of its
            // remaining distance in this frame. The test for lockAtTime above zero also guards
            // this division.
            const float t = std::clamp((lockAtTime - p.remainingLifetime) / lockAtTime, 0.0f, 1.0f);
            p.position = glm::mix(p.position, targetPosition, t);
            if (glm::distance(p.position, targetPosition) < distanceToKill) p.remainingLifetime = 0.0f;
        }
        // Catches particles ended just above as well as those running out by themselves. Arrivals
        // in the same frame report the same number, the count read before the loop.
        if (p.remainingLifetime <= 0.1f) {
            p.remainingLifetime = 0.0f;
            OnEmitDone.Invoke(numParticlesAlive);
        }
    }
}
