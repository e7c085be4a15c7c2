#include "platform/render/ParticleSystem.h"

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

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

namespace {
// Unread steps before lifetimes are counted by age: a system read every
// frame (drawn) keeps counting each particle, as each read would undo it.
constexpr std::uint64_t UnreadStepsBeforeAges = 4;
// Longer lives than this many steps are counted one by one.
constexpr std::size_t MaxAgeSteps = 1 << 14;
float EmittedLifetime(float startLifetime) { return std::max(0.01f, startLifetime); }
}  // namespace

void ParticleSystem::Resize() {
    const auto capacity = static_cast<std::size_t>(std::max(0, maxParticles));
    // Mostly the store already has its size; live never passes it.
    if (store.size() == capacity) return;
    CountLifetimes();
    Reclaim();
    store.resize(capacity);
    movedAt.resize(capacity);
    lifetimes.resize(capacity);
    births.resize(capacity);
    bornAt.resize(capacity);
    birthPlace.resize(capacity);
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
    byBirth.clear();
    byBirthHead = 0;
    mixedLifetimes = false;
    lifetimesWritten = false;
}


void ParticleSystem::EmitAt(const glm::vec3& position, const glm::vec3& velocity) {
    if (!Application::FramesShown()) return;
    Wake();
    Resize();
    if (live >= store.size()) return;
    const float lifetime = EmittedLifetime(startLifetime);
    // A table for another lifetime cannot count this one.
    if (byAge && lifetime != ages.lifetime) CountLifetimes();
    Particle& p = store[live++];
    p.position = position;
    p.velocity = velocity;
    p.startColor = startColor;
    p.color = startColor;
    p.startSize = startSize;
    p.size = startSize;
    p.startLifetime = lifetime;
    p.remainingLifetime = p.startLifetime;
    p.blend = Random01();
    movedAt[live - 1] = stepCount;
    lifetimes[live - 1] = p.remainingLifetime;
    births[live - 1].pending = false;
    Born(live - 1, lifetime);
}

void ParticleSystem::Emit(int count) {
    // Particles are only ever seen: where nothing is shown none are made.
    if (count <= 0 || !Application::FramesShown()) return;
    Wake();
    Resize();
    const glm::vec3 origin = worldSpace ? transform().position() : glm::vec3(0.0f);
    const glm::quat turn = worldSpace ? transform().rotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const float lifetime = EmittedLifetime(startLifetime);
    if (byAge && lifetime != ages.lifetime) CountLifetimes();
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
        Born(slot, lifetime);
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
    // A step of another length ages particles by another table.
    if (byAge && dt != ages.dt) CountLifetimes();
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
    ++unreadSteps;
    Reclaim();
    if (byAge) DropAged();
    else CountDown(dt);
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
    if (!byAge) TryCountByAge(dt);
}

void ParticleSystem::CountDown(float dt) {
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
                MoveSlot(live, i);
                continue;
            }
            ++i;
        }
    }
}

void ParticleSystem::TryCountByAge(float dt) {
    if (unreadSteps % UnreadStepsBeforeAges != 0) return;
    if (lifetimesLent || lifetimesWritten || mixedLifetimes || !(dt > 0.0f) || !std::isfinite(dt)) return;
    const float lifetime = live > 0 ? liveLifetime : EmittedLifetime(startLifetime);
    if (ages.dt != dt || ages.lifetime != lifetime) {
        ages = {dt, lifetime, {}};
        float left = lifetime;
        ages.left.push_back(left);
        while (left > 0.0f && ages.left.size() <= MaxAgeSteps) {
            left -= dt;
            ages.left.push_back(left);
        }
        if (left > 0.0f) ages.left.clear();
    }
    if (ages.left.empty()) return;
    // Each live particle must stand where its age says (whatever steps it took
    // before), as from here on the table stands in for its countdown.
    for (std::size_t i = 0; i < live; ++i) {
        const std::uint64_t age = stepCount - bornAt[i];
        if (age + 1 >= ages.left.size() || lifetimes[i] != ages.left[age]) return;
    }
    byBirth.resize(live);
    std::iota(byBirth.begin(), byBirth.end(), 0u);
    std::stable_sort(byBirth.begin(), byBirth.end(),
                     [this](std::uint32_t a, std::uint32_t b) { return bornAt[a] < bornAt[b]; });
    byBirthHead = 0;
    for (std::size_t k = 0; k < byBirth.size(); ++k) birthPlace[byBirth[k]] = static_cast<std::uint32_t>(k);
    byAge = true;
}

void ParticleSystem::CountLifetimes() const {
    if (!byAge) return;
    byAge = false;
    for (std::size_t i = 0; i < live; ++i) lifetimes[i] = ages.left[stepCount - bornAt[i]];
}

void ParticleSystem::DropAged() {
    // The age at which the lifetime left first reaches 0.
    const std::uint64_t dies = ages.left.size() - 1;
    const auto aged = [&](std::size_t place) {
        return place < byBirth.size() && stepCount - bornAt[byBirth[place]] >= dies;
    };
    if (!aged(byBirthHead)) return;
    if (!aged(byBirthHead + 1)) {
        // Mostly one goes at a time: the last slot fills its place.
        const std::uint32_t slot = byBirth[byBirthHead++];
        --live;
        if (slot != live) {
            MoveSlot(live, slot);
            birthPlace[slot] = birthPlace[live];
            byBirth[birthPlace[slot]] = slot;
        }
        CompactBirths();
        return;
    }
    gone.clear();
    while (byBirthHead < byBirth.size() && stepCount - bornAt[byBirth[byBirthHead]] >= dies)
        gone.push_back(byBirth[byBirthHead++]);
    std::sort(gone.begin(), gone.end());
    // As the sweep does: the lowest gone slot takes the last one, which is
    // looked at again in its place.
    std::size_t first = 0;
    while (first < gone.size()) {
        const std::uint32_t slot = gone[first];
        --live;
        if (slot == live) {
            ++first;
        } else if (gone.back() == live) {
            MoveSlot(live, slot);
            gone.pop_back();
        } else {
            MoveSlot(live, slot);
            birthPlace[slot] = birthPlace[live];
            byBirth[birthPlace[slot]] = slot;
            ++first;
        }
    }
    CompactBirths();
}

void ParticleSystem::CompactBirths() {
    if (byBirthHead < 64 || byBirthHead * 2 < byBirth.size()) return;
    byBirth.erase(byBirth.begin(), byBirth.begin() + static_cast<std::ptrdiff_t>(byBirthHead));
    byBirthHead = 0;
    for (std::size_t k = 0; k < byBirth.size(); ++k) birthPlace[byBirth[k]] = static_cast<std::uint32_t>(k);
}

void ParticleSystem::Reclaim() const {
    if (!lifetimesLent) return;
    lifetimesLent = false;
    for (std::size_t i = 0; i < live; ++i) lifetimes[i] = store[i].remainingLifetime;
}

void ParticleSystem::CatchUp() const {
    CountLifetimes();
    unreadSteps = 0;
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
    // Nothing is shown: a played system makes nothing and goes to rest.
    if (!Application::FramesShown()) {
        Stop(true);
        looksStale = true;
    }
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
