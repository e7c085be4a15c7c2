/*
 * Checks that state kept in statics can be controlled and put back: the wall clock, the random
 * generator, and everything StaticReset::ResetAll covers. The main test disturbs many statics at
 * once, resets them with one call and compares each with its starting value.
 */
#include "EngineTestKit.h"

#include "platform/engine/MainThreadDispatcher.h"
#include "platform/engine/Random.h"
#include "platform/engine/RoutineRunner.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/engine/WallClock.h"

using namespace engine;
using namespace std::chrono_literals;

namespace {

class ResetTest : public enginetest::EngineTest {};

TEST_F(ResetTest, WallClockCanBeFrozenMovedAndReleased) {
    const WallClock::TimePoint noon = std::chrono::sys_days{std::chrono::year{2024} / 3 / 1} + 12h;
    WallClock::Set(noon);
    EXPECT_EQ(WallClock::Now(), noon);
    WallClock::Advance(25h);
    // Goes past midnight: noon on 1 March plus 25 hours is 13:00 on 2 March.
    EXPECT_EQ(WallClock::Now(), noon + 25h);
    WallClock::UseSystem();
    EXPECT_FALSE(WallClock::frozen());
    // The two clocks are read one after the other, so they can only be close, not equal.
    EXPECT_LT(std::chrono::abs(WallClock::Now() - std::chrono::system_clock::now()), 1min);
}

TEST_F(ResetTest, ResetAllPutsEveryStaticBack) {
    // Registrations last for the whole program, so the counter must too.
    static int registered = 0;
    // A static initializer runs once per process, so repeating the test does not register the
    // callback again.
    static bool once = [] {
        StaticReset::Register([] { ++registered; });
        return true;
    }();
    (void)once;
    // Resets made between earlier runs count too, so only the difference is checked.
    const int before = registered;

    Time::SetTimeScale(0.25f);
    Frames(3);
    GameObject::Create("leftover")->AddComponent<enginetest::Probe>(journal, "P");
    MainThreadDispatcher::Enqueue([] {});
    WallClock::Set(WallClock::TimePoint{});
    struct Host : Component {};
    auto forever = []() -> Routine {
        while (true) co_await NextFrame();
    };
    // This routine never ends by itself, so only the reset can bring the running count to 0.
    GameObject::Create("host")->AddComponent<Host>()->StartRoutine(forever());
    Random::Seed(99);

    StaticReset::ResetAll();

    EXPECT_EQ(registered, before + 1);
    EXPECT_EQ(Scene::Current().objectCount(), 0u);
    // Objects left in the scene are destroyed with their callbacks, not just dropped.
    EXPECT_EQ(journal.back(), "P:destroyed");
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(Time::frameCount(), 0);
    EXPECT_EQ(Time::time(), 0.0);
    EXPECT_EQ(MainThreadDispatcher::pending(), 0u);
    EXPECT_FALSE(WallClock::frozen());
    EXPECT_EQ(RoutineRunner::RunningCount(), 0u);
    // Drawn before seeding, to show that a reset leaves the generator as Seed(1) does.
    const int first = Random::Range(0, 1000);
    Random::Seed(1);
    EXPECT_EQ(Random::Range(0, 1000), first);
}

// Whole numbers exclude the upper end, so -3 to 4 gives at most 3, and an empty range gives its
// start. For floats both ends are allowed.
TEST_F(ResetTest, RandomRepeatsForASeedAndStaysInRange) {
    Random::Seed(42);
    std::vector<int> first;
    for (int i = 0; i < 50; ++i) first.push_back(Random::Range(-3, 4));
    Random::Seed(42);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(Random::Range(-3, 4), first[static_cast<std::size_t>(i)]);
    for (int value : first) {
        EXPECT_GE(value, -3);
        EXPECT_LT(value, 4);
    }
    EXPECT_EQ(Random::Range(5, 5), 5);
    for (int i = 0; i < 200; ++i) {
        const float f = Random::Range(1.5f, 2.5f);
        EXPECT_GE(f, 1.5f);
        EXPECT_LE(f, 2.5f);
        const float v = Random::value();
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
}

}  // namespace
