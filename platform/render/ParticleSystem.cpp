#include "platform/render/ParticleSystem.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

ParticleSystem::ParticleSystem() { material = Material::Create(glm::vec4(1.0f), false); material->transparent = true; }

ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Component(other),
      duration(other.duration), loop(other.loop), playOnAwake(other.playOnAwake),
      startLifetime(other.startLifetime), startSpeed(other.startSpeed), startSize(other.startSize),
      startColor(other.startColor), gravityModifier(other.gravityModifier), worldSpace(other.worldSpace),
      maxParticles(other.maxParticles), rateOverTime(other.rateOverTime), bursts(other.bursts),
      shapeRadius(other.shapeRadius), coneAngle(other.coneAngle), colorOverLifetime(other.colorOverLifetime),
      colorMin(other.colorMin), colorMax(other.colorMax), sizeOverLifetime(other.sizeOverLifetime),
      sizeStart(other.sizeStart), sizeEnd(other.sizeEnd), material(other.material),
      sortingOrder(other.sortingOrder), seed(other.seed + 1) {}

namespace {

// xorshift: cheap, and the same sequence every run.
std::uint32_t Next(std::uint32_t s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

float Draw(std::uint32_t& s) {
    s = Next(s);
    return static_cast<float>(s & 0xFFFFFFu) / static_cast<float>(0x1000000);
}

}  // namespace

float ParticleSystem::Random01() { return Draw(state); }

void ParticleSystem::Resize() {
    const auto capacity = static_cast<std::size_t>(std::max(0, maxParticles));
    // Mostly the store already has its size; live never passes it.
    if (store.size() == capacity) return;
    Reclaim();
    store.resize(capacity);
    movedAt.resize(capacity);
    lifetimes.resize(capacity);
    births.resize(capacity);
    live = std::min(live, capacity);
}

void ParticleSystem::OnEnabled() {
    Resize();
    if (playOnAwake) Play();
}

void ParticleSystem::Play() {
    Wake();
    Resize();
    if (state == 0 || !playing) state = seed == 0 ? 1u : seed;
    playing = true;
    time = 0.0f;
    emitDebt = 0.0f;
    nextBurst = 0;
}

void ParticleSystem::Stop(bool clear) {
    playing = false;
    if (clear) Clear();
}

void ParticleSystem::Clear() {
    live = 0;
    Forget();
}

void ParticleSystem::Forget() {
    steps.clear();
    stepBase = stepCount;
}

void ParticleSystem::EmitAt(const glm::vec3& position, const glm::vec3& velocity) {
    Wake();
    Resize();
    if (live >= store.size()) return;
    Particle& p = store[live++];
    p.position = position;
    p.velocity = velocity;
    p.startColor = startColor;
    p.color = startColor;
    p.startSize = startSize;
    p.size = startSize;
    p.startLifetime = std::max(0.01f, startLifetime);
    p.remainingLifetime = p.startLifetime;
    p.blend = Random01();
    movedAt[live - 1] = stepCount;
    lifetimes[live - 1] = p.remainingLifetime;
    births[live - 1].pending = false;
}

void ParticleSystem::Emit(int count) {
    if (count <= 0) return;
    Wake();
    Resize();
    const glm::vec3 origin = worldSpace ? transform().position() : glm::vec3(0.0f);
    const glm::quat turn = worldSpace ? transform().rotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const float lifetime = std::max(0.01f, startLifetime);
    for (int i = 0; i < count; ++i) {
        // A full store still takes the direction's and the radius's draws.
        if (live >= store.size()) {
            state = Next(Next(Next(state)));
            continue;
        }
        const std::size_t slot = live++;
        Particle& p = store[slot];
        p.startColor = startColor;
        p.color = startColor;
        p.startSize = startSize;
        p.size = startSize;
        p.startLifetime = lifetime;
        p.remainingLifetime = lifetime;
        movedAt[slot] = stepCount;
        lifetimes[slot] = lifetime;
        births[slot] = {origin, turn, coneAngle, shapeRadius, startSpeed, state, worldSpace, true};
        // Direction, radius and blend: four draws, taken again when hatched.
        state = Next(Next(Next(Next(state))));
    }
}

void ParticleSystem::Hatch(std::size_t slot) const {
    Birth& birth = births[slot];
    Particle& p = store[slot];
    std::uint32_t draws = birth.draws;
    // A direction within the cone around +Y (180 degrees: any direction).
    const float cosMax = std::cos(glm::radians(std::clamp(birth.coneAngle, 0.0f, 180.0f)));
    const float z = 1.0f - Draw(draws) * (1.0f - cosMax);
    const float angle = Draw(draws) * glm::two_pi<float>();
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    glm::vec3 direction(r * std::cos(angle), z, r * std::sin(angle));
    if (birth.turned) direction = birth.turn * direction;
    p.position = birth.origin + direction * birth.radius * Draw(draws);
    p.velocity = direction * birth.speed;
    p.blend = Draw(draws);
    birth.pending = false;
}

glm::vec4 ParticleSystem::LifetimeColor(const Particle& particle) const {
    const float age = 1.0f - particle.remainingLifetime / particle.startLifetime;
    return glm::mix(colorMin.Evaluate(age), colorMax.Evaluate(age), particle.blend);
}

void ParticleSystem::Run(float dt) {
    if (playing) {
        time += dt;
        while (nextBurst < bursts.size() && bursts[nextBurst].time <= time) Emit(bursts[nextBurst++].count);
        emitDebt += rateOverTime * dt;
        const int whole = static_cast<int>(emitDebt);
        emitDebt -= static_cast<float>(whole);
        if (whole > 0) Emit(whole);
        if (time >= duration) {
            if (loop) {
                time = std::fmod(time, std::max(duration, 0.001f));
                nextBurst = 0;
            } else {
                playing = false;
            }
        }
    }
    const glm::vec3 gravity(0.0f, -9.81f * gravityModifier, 0.0f);
    steps.push_back({dt, gravity * dt});
    ++stepCount;
    Reclaim();
    // Four lifetimes at a time; the same subtraction as one at a time.
    using Lanes = float __attribute__((vector_size(16)));
    using LaneMask = int __attribute__((vector_size(16)));
    float* left = lifetimes.data();
    LaneMask gone{};
    std::size_t i = 0;
    for (; i + 4 <= live; i += 4) {
        Lanes v;
        std::memcpy(&v, left + i, sizeof v);
        v -= dt;
        std::memcpy(left + i, &v, sizeof v);
        gone |= v <= 0.0f;
    }
    bool anyGone = (gone[0] | gone[1] | gone[2] | gone[3]) != 0;
    for (; i < live; ++i) {
        left[i] -= dt;
        anyGone |= left[i] <= 0.0f;
    }
    if (anyGone) {
        i = 0;
        while (i < live) {
            if (left[i] <= 0.0f) {
                // Swap-remove: order carries no meaning.
                --live;
                store[i] = store[live];
                left[i] = left[live];
                movedAt[i] = movedAt[live];
                births[i] = births[live];
                continue;
            }
            ++i;
        }
    }
    looksStale = true;
    if (live == 0) Forget();
    else if (steps.size() >= trimAt) {
        // Drop the steps every live particle has already taken.
        std::uint64_t oldest = stepCount;
        for (std::size_t k = 0; k < live; ++k) oldest = std::min(oldest, movedAt[k]);
        steps.erase(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(oldest - stepBase));
        stepBase = oldest;
        trimAt = std::max<std::size_t>(64, steps.size() * 2);
    }
}

void ParticleSystem::Reclaim() const {
    if (!lifetimesLent) return;
    lifetimesLent = false;
    for (std::size_t i = 0; i < live; ++i) lifetimes[i] = store[i].remainingLifetime;
}

void ParticleSystem::CatchUp() const {
    Reclaim();
    for (std::size_t i = 0; i < live; ++i) {
        if (births[i].pending) Hatch(i);
        Particle& p = store[i];
        p.remainingLifetime = lifetimes[i];
        // The same sums in the same order as a step at a time.
        for (std::uint64_t s = movedAt[i]; s < stepCount; ++s) {
            const Step& step = steps[s - stepBase];
            p.velocity += step.dv;
            p.position += p.velocity * step.dt;
        }
        movedAt[i] = stepCount;
    }
    steps.clear();
    stepBase = stepCount;
}

void ParticleSystem::RefreshLooks() const {
    if (!looksStale) return;
    looksStale = false;
    // A frame would mark it again.
    Wake();
    for (std::size_t i = 0; i < live; ++i) {
        Particle& p = store[i];
        const float age = 1.0f - p.remainingLifetime / p.startLifetime;
        p.color = colorOverLifetime ? p.startColor * LifetimeColor(p) : p.startColor;
        p.size = sizeOverLifetime ? p.startSize * (sizeStart + (sizeEnd - sizeStart) * age) : p.startSize;
    }
}

void ParticleSystem::OnFrame() {
    // Stopped, empty and already marked: the frame's time would change
    // nothing, so the system rests off the walk until woken.
    if (!playing && live == 0 && looksStale) {
        resting = true;
        RestFrames(true);
        return;
    }
    Simulate(static_cast<float>(Time::deltaTime()));
}

}  // namespace engine
