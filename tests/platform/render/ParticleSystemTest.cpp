#include "RenderTestKit.h"

#include "platform/engine/Application.h"
#include "platform/render/ParticleSystem.h"

#include <functional>
#include <vector>

using engine::Particle;
using engine::ParticleSystem;
using rendertest::Spawn;

namespace {

using ParticleSystemTest = rendertest::RenderTest;

ParticleSystem* MakeSystem(const char* name) {
    auto* system = Spawn(name, {1.0f, 2.0f, 3.0f})->AddComponent<ParticleSystem>();
    system->playOnAwake = false;
    system->rateOverTime = 40.0f;
    system->bursts = {{0.0f, 5}};
    system->startLifetime = 0.4f;
    system->startSpeed = 2.0f;
    system->gravityModifier = 0.5f;
    // Small enough that the store fills and emission stops at times.
    system->maxParticles = 14;
    system->seed = 7;
    system->Play();
    return system;
}

void ExpectSame(const ParticleSystem& a, const ParticleSystem& b, int step) {
    const auto pa = a.particles();
    const auto pb = b.particles();
    ASSERT_EQ(pa.size(), pb.size()) << step;
    for (std::size_t i = 0; i < pa.size(); ++i) {
        EXPECT_EQ(pa[i].position, pb[i].position) << step << " " << i;
        EXPECT_EQ(pa[i].velocity, pb[i].velocity) << step << " " << i;
        EXPECT_EQ(pa[i].remainingLifetime, pb[i].remainingLifetime) << step << " " << i;
        EXPECT_EQ(pa[i].size, pb[i].size) << step << " " << i;
        EXPECT_EQ(pa[i].blend, pb[i].blend) << step << " " << i;
    }
}

// Where a particle starts and how it moves are worked out when the particles
// are read; they must come out as if worked out at emission and every step,
// however rarely they are read, and whatever the emitter did since.
TEST_F(ParticleSystemTest, ParticlesReadRarelyMoveAsIfReadEveryStep) {
    ParticleSystem* watched = MakeSystem("Watched");
    ParticleSystem* unseen = MakeSystem("Unseen");
    const std::vector<int> reads = {3, 4, 40, 90, 91, 150, 299};
    std::size_t nextRead = 0;
    for (int step = 0; step < 300; ++step) {
        // Uneven frames, an emitter that moves and turns, new emission
        // settings, a change of gravity and a steering read halfway.
        const float dt = step % 3 == 0 ? 1.0f / 30.0f : 1.0f / 90.0f;
        for (ParticleSystem* system : {watched, unseen}) {
            system->transform().SetPosition({1.0f + 0.05f * static_cast<float>(step), 2.0f, 3.0f});
            system->transform().SetEulerAngles({0.0f, 3.0f * static_cast<float>(step), 1.0f});
            if (step == 85) {
                system->startSpeed = 6.0f;
                system->shapeRadius = 1.5f;
                system->coneAngle = 40.0f;
            }
        }
        if (step == 120) watched->gravityModifier = unseen->gravityModifier = -1.0f;
        if (step == 200) {
            for (ParticleSystem* system : {watched, unseen})
                for (Particle& p : system->particles()) p.velocity.x += 1.0f;
        }
        watched->Simulate(dt);
        unseen->Simulate(dt);
        (void)watched->particles();
        if (nextRead < reads.size() && reads[nextRead] == step) {
            ExpectSame(*watched, *unseen, step);
            ++nextRead;
        }
    }
    EXPECT_EQ(nextRead, reads.size());
    EXPECT_GT(unseen->particleCount(), 0);
}

// Unread, even frames count lifetimes by age rather than particle by
// particle: how many live, which slot each takes and what a later read
// shows are as if every particle were counted down every step, across
// changes of frame length and lifetime, many deaths at once and written lifetimes.
TEST_F(ParticleSystemTest, UnreadEvenFramesAgeParticlesAsIfEachWereCounted) {
    struct Case {
        const char* name;
        std::function<float(int)> dt;
        std::function<void(ParticleSystem&, int)> change;
    };
    const auto even = [](int) { return 1.0f / 60.0f; };
    const auto none = [](ParticleSystem&, int) {};
    const Case cases[] = {
        {"even frames", even, none},
        {"a change of frame length", [](int step) { return step < 150 ? 1.0f / 60.0f : 1.0f / 30.0f; }, none},
        {"a new lifetime", even,
         [](ParticleSystem& s, int step) {
             if (step == 100) s.startLifetime = 0.25f;
             if (step == 220) s.startLifetime = 0.4f;
         }},
        {"many die at once", even,
         [](ParticleSystem& s, int step) {
             if (step == 0) s.maxParticles = 80;
             if (step % 90 == 10) s.Emit(40);
         }},
        {"a burst alone", even,
         [](ParticleSystem& s, int step) {
             if (step == 0) {
                 s.maxParticles = 80;
                 s.rateOverTime = 0.0f;
             }
             if (step == 10 || step == 380) s.Emit(40);
         }},
        {"crowded", even,
         [](ParticleSystem& s, int step) {
             if (step == 0) {
                 s.maxParticles = 200;
                 s.rateOverTime = 200.0f;
             }
         }},
        {"uneven emission", even,
         [](ParticleSystem& s, int step) {
             if (step == 0) {
                 s.maxParticles = 120;
                 s.rateOverTime = 0.0f;
             }
             s.Emit((step * 7919) % 7 == 0 ? 9 : (step * 31) % 4);
         }},
        {"written lifetimes", even,
         [](ParticleSystem& s, int step) {
             if (step == 120)
                 for (Particle& p : s.particles()) p.remainingLifetime *= 0.5f;
         }},
        {"stopped and played again", even,
         [](ParticleSystem& s, int step) {
             if (step == 130) s.Stop();
             if (step == 200) s.Play();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSystem* watched = MakeSystem("Watched");
        ParticleSystem* unseen = MakeSystem("Unseen");
        const std::vector<int> reads = {2, 60, 61, 140, 300, 399};
        std::size_t nextRead = 0;
        for (int step = 0; step < 400; ++step) {
            for (ParticleSystem* system : {watched, unseen}) {
                system->transform().SetPosition({1.0f + 0.02f * static_cast<float>(step), 2.0f, 3.0f});
                c.change(*system, step);
                system->Simulate(c.dt(step));
            }
            (void)watched->particles();
            ASSERT_EQ(watched->particleCount(), unseen->particleCount()) << step;
            if (nextRead < reads.size() && reads[nextRead] == step) {
                ExpectSame(*watched, *unseen, step);
                ++nextRead;
            }
        }
        EXPECT_GT(unseen->particleCount(), 0);
    }
}

// A stopped, empty system does no work, yet what is emitted into it later
// still gets its looks over lifetime when read.
TEST_F(ParticleSystemTest, AnIdleSystemStillRefreshesLooksOfLaterParticles) {
    ParticleSystem* system = MakeSystem("Idle");
    system->sizeOverLifetime = true;
    system->sizeStart = 0.5f;
    system->Stop(true);
    for (int i = 0; i < 5; ++i) system->Simulate(0.1f);
    EXPECT_EQ(system->particleCount(), 0);
    system->EmitAt({0, 0, 0}, {0, 1, 0});
    system->Simulate(0.0f);
    ASSERT_EQ(system->particles().size(), 1u);
    EXPECT_FLOAT_EQ(system->particles()[0].size, system->startSize * 0.5f);
}

// A stopped, empty system rests off the frame walk; whatever gives its
// frames work again wakes it, so that it runs on as if it had never rested.
TEST_F(ParticleSystemTest, ARestingSystemWakesForWhatGivesItWork) {
    const auto frames = [](int count) {
        for (int i = 0; i < count; ++i) engine::Application::Instance().RunFrame();
    };
    struct Case {
        const char* name;
        std::function<void(ParticleSystem&)> wake;
        // What the frames after the wake-up must show.
        std::function<void(ParticleSystem&)> check;
    };
    const std::vector<Case> cases = {
        {"Play",
         [](ParticleSystem& s) { s.Play(); },
         [](ParticleSystem& s) { EXPECT_GT(s.particleCount(), 5); }},
        {"Emit",
         [](ParticleSystem& s) { s.Emit(3); },
         // Their lifetimes ran out over the frames.
         [](ParticleSystem& s) { EXPECT_EQ(s.particleCount(), 0); }},
        {"EmitAt",
         [](ParticleSystem& s) { s.EmitAt({0, 0, 0}, {0, 1, 0}); },
         [](ParticleSystem& s) { EXPECT_EQ(s.particleCount(), 0); }},
        // A read clears the mark the frames keep; a frame sets it again, so
        // what is emitted after it gets its looks over lifetime.
        {"read",
         [](ParticleSystem& s) { EXPECT_TRUE(s.particles().empty()); },
         [](ParticleSystem& s) {
             s.EmitAt({0, 0, 0}, {0, 1, 0});
             ASSERT_EQ(s.particles().size(), 1u);
             EXPECT_FLOAT_EQ(s.particles()[0].size, s.startSize * 0.5f);
         }},
    };
    for (const Case& c : cases) {
        ParticleSystem* system = MakeSystem(c.name);
        system->sizeOverLifetime = true;
        system->sizeStart = 0.5f;
        system->Stop(true);
        frames(3);
        EXPECT_EQ(system->particleCount(), 0) << c.name;
        c.wake(*system);
        frames(40);
        c.check(*system);
        engine::Object::Destroy(&system->gameObject());
        frames(1);
    }
}

// Lifetimes written through the particles count, whether the next step
// comes at once or the particles are read again first.
TEST_F(ParticleSystemTest, LifetimesWrittenThroughTheParticlesCount) {
    for (bool readAgain : {false, true}) {
        ParticleSystem* system = MakeSystem(readAgain ? "ReadAgain" : "Stepped");
        system->Stop(true);
        system->startLifetime = 1.0f;
        for (int i = 0; i < 9; ++i) system->EmitAt({0, 0, 0}, {0, 1, 0});
        system->Simulate(0.1f);
        {
            const auto ps = system->particles();
            ps[2].remainingLifetime = 0.0f;   // ended by an effect
            ps[7].remainingLifetime = 5.0f;   // kept alive longer
        }
        if (readAgain) {
            const auto again = system->particles();
            EXPECT_EQ(again[2].remainingLifetime, 0.0f);
            EXPECT_EQ(again[7].remainingLifetime, 5.0f);
        }
        system->Simulate(0.1f);
        EXPECT_EQ(system->particleCount(), 8) << readAgain;
        for (int i = 0; i < 12; ++i) system->Simulate(0.1f);
        const auto left = system->particles();
        ASSERT_EQ(left.size(), 1u) << readAgain;
        EXPECT_NEAR(left[0].remainingLifetime, 5.0f - 1.3f, 1e-4f) << readAgain;
    }
}

}  // namespace
