#pragma once
// Billboard particles: bursts and a rate, start colour, size, speed and
// lifetime, colour over lifetime between two gradients (each particle picks
// its place between them), size over lifetime, and read/write access to the
// live particles for effects that steer them. The particle store is sized
// once to `maxParticles`, so emitting never allocates.
#include "platform/engine/Component.h"
#include "platform/render/Gradient.h"
#include "platform/render/Material.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace engine {

struct Particle {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    glm::vec4 startColor{1.0f};
    glm::vec4 color{1.0f};
    float startSize = 1.0f;
    float size = 1.0f;
    float startLifetime = 1.0f;
    // Seconds left; at 0 or below the particle is gone.
    float remainingLifetime = 0.0f;
    // 0..1, where between the two lifetime gradients this particle sits.
    float blend = 0.0f;
};

struct ParticleBurst {
    float time = 0.0f;
    int count = 10;
};

class ParticleSystem : public Component {
public:
    ParticleSystem();
    ParticleSystem(const ParticleSystem& other);
    std::unique_ptr<Component> Clone() const override { return std::make_unique<ParticleSystem>(*this); }

    // Main module.
    float duration = 1.0f;
    bool loop = true;
    bool playOnAwake = true;
    float startLifetime = 1.0f;
    float startSpeed = 3.0f;
    float startSize = 0.3f;
    glm::vec4 startColor{1.0f};
    float gravityModifier = 0.0f;
    // Positions stay in the world when the emitter moves (else they follow it).
    bool worldSpace = true;
    int maxParticles = 200;
    // Emission.
    float rateOverTime = 10.0f;
    std::vector<ParticleBurst> bursts;
    // Shape: points within a sphere of this radius, flying outward (or, with
    // a cone, within `coneAngle` degrees of +Y).
    float shapeRadius = 0.2f;
    float coneAngle = 180.0f;
    // Colour over lifetime: between `colorMin` and `colorMax` per particle.
    bool colorOverLifetime = false;
    ColorGradient colorMin;
    ColorGradient colorMax;
    // Size over lifetime: from `sizeStart` to `sizeEnd` times the start size.
    bool sizeOverLifetime = false;
    float sizeStart = 1.0f;
    float sizeEnd = 0.0f;

    std::shared_ptr<Material> material;
    int sortingOrder = 0;

    void Play();
    // Stops emitting; live particles fly on unless `clear`.
    void Stop(bool clear = false);
    void Clear();
    // Emits now, whether or not playing; stops at the store's size.
    void Emit(int count);
    // Emits one particle at a world position with a velocity.
    void EmitAt(const glm::vec3& position, const glm::vec3& velocity);
    bool isPlaying() const { return playing; }
    bool IsAlive() const { return playing || particleCount() > 0; }
    int particleCount() const { return static_cast<int>(live); }
    // The live particles, to read and write in place. Colour and size over
    // lifetime are brought up to date here: a frame that draws nothing (a
    // headless run) never works them out.
    std::span<Particle> particles() {
        CatchUp();
        RefreshLooks();
        // What the caller writes into the lifetimes counts from here on.
        lifetimesLent = true;
        lifetimesWritten = true;
        return {store.data(), live};
    }
    std::span<const Particle> particles() const {
        CatchUp();
        RefreshLooks();
        return {store.data(), live};
    }
    // Steps the simulation; the frame update calls it with the game time.
    // Inline: most systems of a frame are stopped and empty.
    void Simulate(float dt) {
        if (dt <= 0.0f) return;
        // Stopped and empty: nothing to emit or move.
        if (!playing && live == 0) {
            looksStale = true;
            return;
        }
        Run(dt);
    }

    // Seeded per system so runs repeat.
    std::uint32_t seed = 1;

protected:
    void OnEnabled() override;
    void OnFrame() override;

private:
    // Simulate's step of a system that emits or has live particles.
    void Run(float dt);
    float Random01();
    void Resize();
    glm::vec4 LifetimeColor(const Particle& particle) const;
    void RefreshLooks() const;
    // Brings every live particle's motion and lifetime up to the last step.
    void CatchUp() const;
    // Works out where an emitted particle started and how it flies.
    void Hatch(std::size_t slot) const;
    // Takes back the lifetimes the particles handed out may have changed.
    void Reclaim() const;
    // A step's countdown of each particle's lifetime, and the sweep of the gone.
    void CountDown(float dt);
    // Lifetimes by age (see below): entered after a few unread steps when the
    // live particles allow it, left by writing each particle's lifetime back.
    void TryCountByAge(float dt);
    void CountLifetimes() const;
    void DropAged();
    // Bookkeeping of each emission, whichever way lifetimes are counted.
    void Born(std::size_t slot, float lifetime) {
        bornAt[slot] = stepCount;
        if (live == 1) liveLifetime = lifetime;
        else mixedLifetimes = mixedLifetimes || lifetime != liveLifetime;
        if (byAge) {
            birthPlace[slot] = static_cast<std::uint32_t>(byBirth.size());
            byBirth.push_back(static_cast<std::uint32_t>(slot));
        }
    }
    // Moves a particle to another slot, as a step's sweep does.
    void MoveSlot(std::size_t from, std::size_t to) {
        store[to] = store[from];
        lifetimes[to] = lifetimes[from];
        movedAt[to] = movedAt[from];
        births[to] = births[from];
        bornAt[to] = bornAt[from];
    }
    // Drops the places of the gone from the front of byBirth now and then.
    void CompactBirths();
    void Forget();
    // Back on the frame walk after resting: anything that could give the
    // frames work again wakes the system first.
    void Wake() const {
        if (!resting) return;
        resting = false;
        RestFrames(false);
    }

    // Motion is worked out when the particles are read: a particle that
    // dies unseen (every one of a headless run) never needs it. Lifetimes
    // still run every step, so which particles live is always current.
    struct Step {
        float dt = 0.0f;
        glm::vec3 dv{0.0f};
    };
    mutable std::vector<Step> steps;
    // Steps taken so far; steps[0] is step number stepBase.
    std::uint64_t stepCount = 0;
    mutable std::uint64_t stepBase = 0;
    std::size_t trimAt = 64;
    // Per store slot: the step count its motion is current at.
    mutable std::vector<std::uint64_t> movedAt;

    // What an emitted particle is drawn from, kept until it is read: the
    // direction's trigonometry is then done only for particles someone sees.
    struct Birth {
        glm::vec3 origin{0.0f};
        // The emitter's rotation then, for a system in world space.
        glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
        float coneAngle = 180.0f;
        float radius = 0.0f;
        float speed = 0.0f;
        // The generator before this particle's draws.
        std::uint32_t draws = 1;
        bool turned = false;
        // Position, velocity and blend not yet worked out.
        bool pending = false;
    };
    mutable std::vector<Birth> births;

    // While every live particle was born with the same lifetime, none had it
    // written through particles(), and each one's lifetime left is what that
    // lifetime less its age in steps of this length gives, it stays so (the
    // same subtractions in the same order) and the oldest go first. Then a
    // step looks at the oldest particles only, not at each one.
    struct AgeTable {
        float dt = 0.0f;
        float lifetime = 0.0f;
        // Lifetime left after each step of age; the last entry is the first at or below 0.
        std::vector<float> left;
    };
    AgeTable ages;
    mutable bool byAge = false;
    // Per store slot: the step count it was emitted at.
    std::vector<std::uint64_t> bornAt;
    // Slots oldest first from byBirthHead (counting by age only), and each slot's place there.
    std::vector<std::uint32_t> byBirth;
    std::size_t byBirthHead = 0;
    std::vector<std::uint32_t> birthPlace;
    // The slots a step by age found gone, lowest first.
    std::vector<std::uint32_t> gone;
    // What counting by age asks of the live particles, kept as they are emitted.
    float liveLifetime = 0.0f;
    bool mixedLifetimes = false;
    bool lifetimesWritten = false;
    // Steps since the particles were last read.
    mutable std::uint64_t unreadSteps = 0;

    mutable std::vector<Particle> store;
    // Lifetimes left, per store slot, apart from the particles so that a
    // step counts them down over a plain array. The particles' own copies
    // are brought up to date when read; while lent out, theirs count.
    mutable std::vector<float> lifetimes;
    mutable bool lifetimesLent = false;
    mutable bool looksStale = false;
    // Off the frame walk: stopped, empty and already marked, so that its
    // frames would change nothing.
    mutable bool resting = false;
    std::size_t live = 0;
    bool playing = false;
    float time = 0.0f;
    float emitDebt = 0.0f;
    std::size_t nextBurst = 0;
    std::uint32_t state = 1;
};

}  // namespace engine
