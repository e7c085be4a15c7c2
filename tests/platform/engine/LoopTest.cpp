/*
 * Runs the application loop frame by frame on a backend with a fixed time step and checks what a
 * frame does: the order of its stages, the fixed steps, the clocks, queued work, systems and
 * input. A test that needs its own backend installs it before the first frame, because that frame
 * starts it. Results are read from a shared journal, from counters or from Time. The last test
 * leaves the loop aside and checks waiting for background work with a real thread.
 */
#include "EngineTestKit.h"

#include "platform/engine/BackgroundWork.h"
#include "platform/engine/MainThreadDispatcher.h"
#include "platform/engine/Time.h"

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

using namespace engine;
using enginetest::FixedBackend;
using enginetest::Journal;
using enginetest::Probe;

namespace {

class LoopTest : public enginetest::EngineTest {};

TEST_F(LoopTest, OneFrameRunsItsStagesInOrder) {
    // A frame of 0.02 s is exactly one fixed step long, so "P:fixed" and "physics" appear once.
    UseBackend(&journal, 0.02);
    Application& app = Application::Instance();
    auto* probe = GameObject::Create("p")->AddComponent<Probe>(journal, "P");
    probe->writeFixed = true;
    app.AddSystem(FrameStage::Input, [this] { journal.push_back("input system"); });
    app.AddSystem(FrameStage::FixedStep, [this] { journal.push_back("physics"); });
    app.AddSystem(FrameStage::Tweens, [this] {
        journal.push_back("tweens");
        MainThreadDispatcher::Enqueue([this] { journal.push_back("dispatched"); });
    });
    app.AddSystem(FrameStage::Render, [this] { journal.push_back("draw"); });
    // The destroy is deferred: the probe still goes through every stage of this frame and is
    // disabled and destroyed only after the render.
    Object::Destroy(probe);
    // Drops what creating the probe wrote, so that the journal starts with the frame itself, which
    // begins by starting the backend.
    journal.clear();
    app.RunFrame();
    // The action queued during tweens of frame 1 is drained in frame 1's drain stage.
    const Journal expected = {"init",    "input",      "input system", "P:first", "P:fixed", "physics",
                              "P:frame", "tweens",     "dispatched",   "P:late",  "draw",    "render",
                              "P:disabled", "P:destroyed", "endframe"};
    EXPECT_EQ(journal, expected);
}

// One run of equal frames: delta is the real length of a frame in seconds, expectedSteps the fixed
// steps of 0.02 s that all frames together must give.
struct StepCase {
    const char* name;
    double delta;
    float timeScale;
    int frames;
    int expectedSteps;
};

TEST_F(LoopTest, FixedStepsFollowTheAccumulator) {
    struct Counter : Component {
        int steps = 0;

    protected:
        void OnFixedStep() override {
            ++steps;
            // Inside a fixed step deltaTime reads as the step, whatever the length of the frame or
            // the time scale.
            EXPECT_FLOAT_EQ(Time::deltaTime(), Time::fixedDeltaTime());
        }
    };
    // Time left over from a frame carries into the next: slow frames of 0.05 s give 2, 3, 2 and 3
    // steps, 10 in all. The hitch of 5 s counts as a third of a second, which holds 16 whole steps
    // of 0.02 s.
    const std::vector<StepCase> cases = {
        {"60 fps for a second", 1.0 / 60.0, 1.0f, 60, 50},
        {"exact step", 0.02, 1.0f, 10, 10},
        {"slow frames", 0.05, 1.0f, 4, 10},
        {"double speed", 1.0 / 60.0, 2.0f, 60, 100},
        {"paused", 1.0 / 60.0, 0.0f, 60, 0},
        {"hitch capped at a third of a second", 5.0, 1.0f, 1, 16},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's counter, clocks and leftover step time. It has to come before
        // SetTimeScale, as it puts the scale back to 1.
        StaticReset::ResetAll();
        UseBackend(nullptr, c.delta);
        Time::SetTimeScale(c.timeScale);
        auto* counter = GameObject::Create("c")->AddComponent<Counter>();
        Frames(c.frames);
        EXPECT_EQ(counter->steps, c.expectedSteps);
        // Fixed time moves in whole steps only: after the hitch it is 16 * 0.02 = 0.32 s, without
        // the rest of the capped frame.
        EXPECT_NEAR(Time::fixedTime(), c.expectedSteps * 0.02, 1e-9);
    }
}

TEST_F(LoopTest, TimeScaleFreezesGameTimeButNotUnscaledTime) {
    UseBackend(nullptr, 0.1);
    Frames(2);
    Time::SetTimeScale(0.0f);
    Frames(3);
    // Only the two frames before the freeze count here, 2 * 0.1 s, while unscaled time and the
    // frame count go on through all five.
    EXPECT_NEAR(Time::time(), 0.2, 1e-9);
    EXPECT_NEAR(Time::unscaledTime(), 0.5, 1e-9);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
    EXPECT_EQ(Time::frameCount(), 5);

    // A negative scale is held at 0, so game time cannot run backwards.
    Time::SetTimeScale(-3.0f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
    Time::SetTimeScale(0.5f);
    Frames(1);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.05f);
}

// A frame of 2 s is cut to the maximum in both deltas, scaled and unscaled; only
// realtimeSinceStartup keeps its full length.
TEST_F(LoopTest, HitchIsCappedForGameTimeButCountsInRealTime) {
    UseBackend(nullptr, 2.0);
    Frames(1);
    EXPECT_FLOAT_EQ(Time::deltaTime(), Time::maximumDeltaTime());
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), Time::maximumDeltaTime());
    EXPECT_NEAR(Time::realtimeSinceStartup(), 2.0, 1e-9);
}

TEST_F(LoopTest, DispatcherRunsWorkFromManyThreadsOnTheMainThreadOnce) {
    constexpr int kThreads = 8;
    constexpr int kEach = 500;
    std::atomic<int> ran{0};
    std::atomic<int> offThread{0};
    const std::thread::id main = std::this_thread::get_id();
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < kEach; ++i) {
                MainThreadDispatcher::Enqueue([&] {
                    ++ran;
                    if (std::this_thread::get_id() != main) ++offThread;
                });
            }
        });
    }
    // With every worker joined, all 8 * 500 actions are queued before the frame that drains them,
    // and the zero below shows that queueing alone runs nothing.
    for (std::thread& worker : workers) worker.join();
    EXPECT_EQ(ran.load(), 0);
    Frames(1);
    EXPECT_EQ(ran.load(), kThreads * kEach);
    EXPECT_EQ(offThread.load(), 0);
    // A second frame proves that the queue was emptied: an action left in it would raise the count
    // above 4000.
    Frames(1);
    EXPECT_EQ(ran.load(), kThreads * kEach);
}

// A drain takes only what was queued when it began, so an action that queues itself again cannot
// hold one frame forever.
TEST_F(LoopTest, WorkQueuedWhileDrainingRunsNextFrame) {
    int outer = 0;
    int inner = 0;
    MainThreadDispatcher::Enqueue([&] {
        ++outer;
        MainThreadDispatcher::Enqueue([&] { ++inner; });
    });
    Frames(1);
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(inner, 0);
    Frames(1);
    EXPECT_EQ(inner, 1);
}

TEST_F(LoopTest, RunStopsAtTheFrameCapOrOnQuitAndShutsTheBackendDown) {
    UseBackend(&journal);
    Application::Instance().Run(3);
    EXPECT_EQ(Time::frameCount(), 3);
    EXPECT_EQ(journal.back(), "shutdown");

    // Puts the frame count back to 0; going on from 3, the quit below would come in the very first
    // frame.
    StaticReset::ResetAll();
    UseBackend();
    Application::Instance().AddSystem(FrameStage::Tweens, [] {
        // The count already includes the running frame, so it reads 4 during the fourth one. That
        // frame is counted as the last, since no fifth begins.
        if (Time::frameCount() == 4) Application::Instance().RequestQuit();
    });
    Application::Instance().Run();
    EXPECT_EQ(Time::frameCount(), 4);
}

TEST_F(LoopTest, FailingBackendStopsTheLoopWithAnError) {
    enginetest::LogCapture log;
    // The flag still takes effect after the backend is installed, because starting it waits for
    // the first frame.
    UseBackend(&journal).initOk = false;
    EXPECT_FALSE(Application::Instance().RunFrame());
    EXPECT_EQ(Time::frameCount(), 0);
    EXPECT_TRUE(log.Contains("[Application] The backend failed to start"));
}

TEST_F(LoopTest, SystemsCanRemoveThemselvesAndResetDropsThem) {
    Application& app = Application::Instance();
    int calls = 0;
    std::uint64_t id = 0;
    // The id is captured by reference, since AddSystem returns it only after the lambda is made; a
    // copy would hold 0 and remove nothing.
    id = app.AddSystem(FrameStage::Tweens, [&] {
        ++calls;
        Application::Instance().RemoveSystem(id);
    });
    const std::uint64_t kept = app.AddSystem(FrameStage::Render, [&] { ++calls; });
    // Its own captures are still there after it removed itself.
    std::string seen;
    std::uint64_t late = 0;
    late = app.AddSystem(FrameStage::Input, [&, tag = std::string("still here")] {
        Application::Instance().RemoveSystem(late);
        seen = tag;
    });
    Frames(3);
    // One call from the system that removed itself in the first frame, and three from the one that
    // stayed.
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(seen, "still here");
    EXPECT_FALSE(app.HasSystem(late));
    EXPECT_FALSE(app.HasSystem(id));
    EXPECT_TRUE(app.HasSystem(kept));
    app.Reset();
    EXPECT_FALSE(app.HasSystem(kept));
}

TEST_F(LoopTest, BackendInputReachesInputBeforeUpdates) {
    FixedBackend& backend = UseBackend();
    backend.nextInput.keysDown.push_back(Key::Escape);
    struct Reader : Component {
        bool sawBack = false;

    protected:
        // The result is latched because a key counts as down only in the frame that reports it.
        // The backend sends Escape, and Back has to answer to it.
        void OnFrame() override { sawBack = sawBack || Input::GetKeyDown(Key::Back); }
    };
    auto* reader = GameObject::Create("r")->AddComponent<Reader>();
    Frames(1);
    EXPECT_TRUE(reader->sawBack);
    EXPECT_TRUE(Input::GetKey(Key::Escape));
}

// The loop polls into the same frame every time: a backend that only adds
// to it must still find it empty, and what it added is gone a frame later.
TEST_F(LoopTest, EveryPollStartsFromAnEmptyFrame) {
    struct Adding : FixedBackend {
        int polls = 0;
        void PollInput(InputFrame& frame) override {
            EXPECT_TRUE(frame.touches.empty() && frame.keysDown.empty() && frame.keysUp.empty()) << polls;
            EXPECT_EQ(frame.steer, 0.0f) << polls;
            // Polls 0 and 2 add input, polls 1 and 3 leave the frame untouched, so anything left
            // over from the poll before would show.
            if (polls++ % 2 != 0) return;
            frame.touches.push_back(Touch{1, glm::vec2(5.0f), glm::vec2(0.0f), TouchPhase::Began});
            frame.keysDown.push_back(Key::Space);
            frame.keysUp.push_back(Key::Enter);
            frame.steer = 0.5f;
        }
    };
    auto backend = std::make_unique<Adding>();
    // Taken before the move, as the application owns the backend from then on and this reference
    // is the way left to its counter.
    Adding& adding = *backend;
    Application::Instance().SetBackend(std::move(backend));
    for (int frame = 0; frame < 4; ++frame) {
        Frames(1);
        const bool added = frame % 2 == 0;
        EXPECT_EQ(Input::touchCount(), added ? 1 : 0) << frame;
        EXPECT_EQ(Input::GetKeyDown(Key::Space), added) << frame;
        EXPECT_EQ(Input::GetKeyUp(Key::Enter), added) << frame;
        EXPECT_EQ(Input::SteerAxis(), added ? 0.5f : 0.0f) << frame;
    }
    EXPECT_EQ(adding.polls, 4);
}

// The end of a frame's work must lie between the moment the backend's EndFrame ran and the moment
// the test looks, which holds only if it is stamped after EndFrame.
TEST_F(LoopTest, AVirtualClockStampsTheEndOfEachFramesWorkAfterTheBackendsEnd) {
    using Clock = std::chrono::steady_clock;
    struct Stamping : FixedBackend {
        Clock::time_point ended{};
        void EndFrame() override { ended = Clock::now(); }
    };
    auto backend = std::make_unique<Stamping>();
    Stamping& stamping = *backend;
    Application::Instance().SetBackend(std::move(backend));
    for (int frame = 0; frame < 2; ++frame) {
        Frames(1);
        EXPECT_GE(Application::Instance().lastWorkEnd(), stamping.ended) << frame;
        EXPECT_LE(Application::Instance().lastWorkEnd(), Clock::now()) << frame;
    }
}

}  // namespace

namespace {

// A frame that waits on a worker ends when the worker does; with nothing
// pending there is nothing to wait for, and a deadline already past returns
// at once while the work goes on.
TEST(BackgroundWorkTest, WaitingEndsWhenTheWorkDoesOrAtTheDeadline) {
    using Clock = std::chrono::steady_clock;
    EXPECT_TRUE(engine::BackgroundWork::WaitUntilIdle(Clock::now()));

    std::promise<void> release;
    std::thread worker([done = release.get_future()]() mutable {
        // Counts as pending work until the lambda returns, which is after the promise is set.
        engine::BackgroundWork::Scope busy;
        done.wait();
    });
    while (engine::BackgroundWork::Pending() == 0) std::this_thread::yield();
    // The loop above has seen the scope counted; without it this check could run before the worker
    // began and find nothing pending.
    EXPECT_FALSE(engine::BackgroundWork::WaitUntilIdle(Clock::now()));
    // Set before the long wait, which would otherwise last its full five minutes. The deadline is
    // only an upper limit, as the wait ends with the scope.
    release.set_value();
    EXPECT_TRUE(engine::BackgroundWork::WaitUntilIdle(Clock::now() + std::chrono::minutes(5)));
    EXPECT_EQ(engine::BackgroundWork::Pending(), 0);
    worker.join();
}

}  // namespace
