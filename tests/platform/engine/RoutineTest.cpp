/*
 * Checks coroutine routines that are started on a component and resumed by the frame loop.
 * StartRoutine runs a body up to its first wait; the loop then resumes it in a fixed place of the
 * frame once the wait is over. The tests cover the kinds of wait, routines waiting on other
 * routines, and the ways one can end: by finishing, by being stopped, by an exception, or with its
 * host. The bodies take what they use as parameters, often by reference, so those objects must
 * outlive the routine.
 */
#include "EngineTestKit.h"

#include "platform/engine/Routine.h"
#include "platform/engine/RoutineRunner.h"
#include "platform/engine/Time.h"

#include <stdexcept>

using namespace engine;
using enginetest::Journal;

namespace {

class RoutineTest : public enginetest::EngineTest {
protected:
    // A plain host whose routines the tests write.
    struct Host : Component {
        // Both callbacks write through it unchecked, so it must be set before the first frame, as
        // MakeHost does.
        Journal* journal = nullptr;

    protected:
        void OnFrame() override { journal->push_back("frame"); }
        void OnLateFrame() override { journal->push_back("late"); }
    };

    Host* MakeHost() {
        Host* host = GameObject::Create("host")->AddComponent<Host>();
        host->journal = &journal;
        return host;
    }
};

// Counts resumes, not starts, since the wait comes before the increment. It never ends by itself,
// and count must live as long as it does.
Routine CountFrames(int& count) {
    while (true) {
        co_await NextFrame();
        ++count;
    }
}

// The text is taken by value so that the coroutine owns it. The co_return makes this a coroutine
// although it waits for nothing.
Routine Note(Journal& journal, std::string text) {
    journal.push_back(text);
    co_return;
}

TEST_F(RoutineTest, StartRunsUpToTheFirstWaitAndNextFrameResumesOncePerFrame) {
    Host* host = MakeHost();
    int count = 0;
    RoutineHandle handle = host->StartRoutine(CountFrames(count));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(handle.IsRunning());
    Frames(5);
    EXPECT_EQ(count, 5);
    host->StopRoutine(handle);
    EXPECT_FALSE(handle.IsRunning());
    Frames(2);
    EXPECT_EQ(count, 5);
}

TEST_F(RoutineTest, ResumesSitBetweenTheStagesTheLoopPromises) {
    UseBackend(&journal);
    Host* host = MakeHost();
    // The journal is a parameter, not a capture: parameters are kept with the coroutine, while
    // captures stay in the lambda object.
    auto body = [](Journal& j) -> Routine {
        co_await NextFrame();
        j.push_back("resume");
        co_await EndOfFrame();
        j.push_back("end-of-frame");
    };
    host->StartRoutine(body(journal));
    Frames(1);
    // NextFrame resumes after the frame callbacks and before the late ones; EndOfFrame resumes
    // after the render and before the backend ends the frame.
    const Journal expected = {"init", "input", "frame", "resume", "late", "render", "end-of-frame", "endframe"};
    EXPECT_EQ(journal, expected);
}

TEST_F(RoutineTest, RoutineStartedInAnUpdateWaitsForTheNextFrame) {
    struct Starter : Component {
        int count = 0;

    protected:
        // The routine reaches its first wait during frame 1, and the resume pass of that same
        // frame must not count as the next frame.
        void OnFirstFrame() override { StartRoutine(CountFrames(count)); }
    };
    auto* starter = GameObject::Create("s")->AddComponent<Starter>();
    Frames(1);
    EXPECT_EQ(starter->count, 0);
    Frames(1);
    EXPECT_EQ(starter->count, 1);
}

// A wait of half a second on one of the two clocks, and the frame in which it must be over.
struct WaitCase {
    const char* name;
    float timeScale;
    bool real;
    long expectedFrame;  // -1: still waiting after 120 frames
};

TEST_F(RoutineTest, SecondsFollowGameTimeAndRealSecondsDoNot) {
    const std::vector<WaitCase> cases = {
        {"game time at scale 1", 1.0f, false, 30},
        {"game time at scale 2", 2.0f, false, 15},
        {"game time at scale 0", 0.0f, false, -1},
        {"real time at scale 1", 1.0f, true, 30},
        {"real time at scale 0", 0.0f, true, 30},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Frame numbers start from 0 again for each case. It also drops the routine still waiting
        // after the scale 0 case, which refers to a local of that pass, before another frame could
        // resume it.
        StaticReset::ResetAll();
        Time::SetTimeScale(c.timeScale);
        long resumedAt = -1;
        auto body = [](bool real, long& at) -> Routine {
            if (real) co_await RealSeconds(0.5f);
            else co_await Seconds(0.5f);
            at = Time::frameCount();
        };
        MakeHost()->StartRoutine(body(c.real, resumedAt));
        // Stops as soon as the routine has resumed. Half a second takes 30 frames of 1/60 s, or 15
        // at double speed; with game time frozen all 120 run out.
        for (int i = 0; i < 120 && resumedAt < 0; ++i) Frames(1);
        EXPECT_EQ(resumedAt, c.expectedFrame);
    }
}

// Waits on game seconds and on the end of the frame rest until they are due:
// each still resumes on its frame, and those due together in start order.
TEST_F(RoutineTest, ParkedWaitsResumeOnTheirFrameInStartOrder) {
    auto note = [](Journal& j, std::string name, std::vector<float> waits) -> Routine {
        for (const float wait : waits) co_await Seconds(wait);
        j.push_back(name + "@" + std::to_string(Time::frameCount()));
        co_await EndOfFrame();
        j.push_back(name + " end");
    };
    Host* host = MakeHost();
    host->StartRoutine(note(journal, "a", {0.5f}));
    // Waits twice, 12 and then 18 frames, and so comes due in frame 30 together with "a". It
    // parked later but started later too, so it follows "a".
    host->StartRoutine(note(journal, "b", {0.2f, 0.3f}));
    Frames(10);
    // Started after frame 10 with 6 frames to wait, so "c" and "d" are due in frame 16, ahead of
    // the two started earlier.
    host->StartRoutine(note(journal, "c", {0.1f}));
    host->StartRoutine(note(journal, "d", {0.1f}));
    Frames(30);
    // The host writes its own entries into the same journal on every frame; they are removed to
    // leave only those of the routines.
    std::erase_if(journal, [](const std::string& entry) { return entry == "frame" || entry == "late"; });
    const Journal expected = {"c@16", "d@16", "c end", "d end", "a@30", "b@30", "a end", "b end"};
    EXPECT_EQ(journal, expected);
}

TEST_F(RoutineTest, UntilAndWhileCheckTheirConditionEachFrame) {
    Host* host = MakeHost();
    bool open = false;
    int stage = 0;
    auto body = [](bool& flag, int& s) -> Routine {
        co_await Until([&flag] { return flag; });
        s = 1;
        // The flag is still true when this wait begins, so stage stays at 1 until the flag is
        // cleared.
        co_await While([&flag] { return flag; });
        s = 2;
    };
    RoutineHandle handle = host->StartRoutine(body(open, stage));
    Frames(3);
    EXPECT_EQ(stage, 0);
    open = true;
    Frames(1);
    EXPECT_EQ(stage, 1);
    Frames(2);
    EXPECT_EQ(stage, 1);
    open = false;
    Frames(1);
    // One frame is enough both to leave the second wait and to reach the end of the body.
    EXPECT_EQ(stage, 2);
    EXPECT_FALSE(handle.IsRunning());
}

// A clock wait resumes in the first pass that finds its clock at the mark,
// not in the frame it began, whether it waits alone or beside others, and
// one whose host goes away ends with it.
TEST_F(RoutineTest, ClockWaitsResumeInTheFirstFrameTheirClockReachesTheMark) {
    Host* host = MakeHost();
    Host* doomed = MakeHost();
    float song = 0.0f;
    float other = 2.0f;
    auto wait = [](const float* clock, float at, Journal& j, std::string name) -> Routine {
        // The wait holds a pointer and reads the clock through it on each pass, so the float must
        // outlive the wait.
        co_await UntilClock{clock, at};
        j.push_back(name + "@" + std::to_string(Time::frameCount()));
    };
    host->StartRoutine(wait(&song, 1.0f, journal, "alone"));
    Frames(2);
    // Frame 3 finds the clock just short of the mark; frame 4 finds it exactly there, which is
    // enough.
    song = 0.999f;
    Frames(1);
    song = 1.0f;
    Frames(2);
    // Two at once, one of them already past its mark when it begins.
    host->StartRoutine(wait(&song, 3.0f, journal, "first"));
    host->StartRoutine(wait(&other, 1.0f, journal, "past"));
    RoutineHandle gone = doomed->StartRoutine(wait(&song, 2.0f, journal, "gone"));
    Frames(1);
    // Ends "gone" while the clock is still below its mark of 2, so the later jump to 3 passes that
    // mark without an entry.
    Object::DestroyImmediate(&doomed->gameObject());
    Frames(1);
    EXPECT_FALSE(gone.IsRunning());
    song = 3.0f;
    Frames(1);
    std::erase_if(journal, [](const std::string& entry) { return entry == "frame" || entry == "late"; });
    // "past" was started after frame 5 with its clock already beyond the mark, and still waits for
    // the pass of frame 6.
    const Journal expected = {"alone@4", "past@6", "first@8"};
    EXPECT_EQ(journal, expected);
    EXPECT_EQ(RoutineRunner::RunningCount(), 0u);
}

TEST_F(RoutineTest, ParentResumesWhenItsChildEnds) {
    Host* host = MakeHost();
    auto child = [](Journal& j) -> Routine {
        j.push_back("child start");
        co_await NextFrame();
        co_await NextFrame();
        j.push_back("child end");
    };
    // The child lambda is a capture, so it lives in this lambda object, which has to stay alive
    // until the routine has finished.
    auto parent = [child](Journal& j) -> Routine {
        j.push_back("parent start");
        co_await child(j);
        j.push_back("parent after child");
        // A child that ends without waiting costs the parent no frame: the parent goes on in the
        // same pass.
        co_await Note(j, "instant child");
        j.push_back("parent end");
    };
    RoutineHandle handle = host->StartRoutine(parent(journal));
    // Starting the parent also runs the child up to its first wait, before any frame.
    const Journal started = {"parent start", "child start"};
    EXPECT_EQ(journal, started);
    journal.clear();
    Frames(2);
    const Journal expected = {"frame", "late", "frame", "child end", "parent after child", "instant child",
                              "parent end", "late"};
    EXPECT_EQ(journal, expected);
    EXPECT_FALSE(handle.IsRunning());
}

TEST_F(RoutineTest, ExceptionIsLoggedAndEndsTheWholeRoutine) {
    enginetest::LogCapture log;
    Host* host = MakeHost();
    auto failing = []() -> Routine {
        co_await NextFrame();
        // Thrown after a wait, so the exception comes up while the loop resumes the routine and
        // not inside StartRoutine.
        throw std::runtime_error("bad beat");
    };
    auto parent = [failing](Journal& j) -> Routine {
        co_await failing();
        j.push_back("parent went on");
    };
    RoutineHandle handle = host->StartRoutine(parent(journal));
    Frames(3);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_TRUE(log.Contains("[Routine] Routine ended by an exception: bad beat"));
    // An exception in a child does not resume the parent waiting on it; the whole chain ends and
    // nothing is left running.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "parent went on"), 0);
    EXPECT_EQ(RoutineRunner::RunningCount(), 0u);
}

TEST_F(RoutineTest, DeactivatingOrDestroyingTheHostStopsItsRoutines) {
    Host* first = MakeHost();
    Host* second = MakeHost();
    int a = 0;
    int b = 0;
    RoutineHandle ha = first->StartRoutine(CountFrames(a));
    RoutineHandle hb = second->StartRoutine(CountFrames(b));
    Frames(1);
    first->gameObject().SetActive(false);
    Object::Destroy(&second->gameObject());
    Frames(3);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);  // deferred destroy: still alive through the frame it was asked in
    EXPECT_FALSE(ha.IsRunning());
    EXPECT_FALSE(hb.IsRunning());
    // Switching the object on again does not bring back routines that were stopped with it, so the
    // count stays at 1.
    first->gameObject().SetActive(true);
    Frames(1);
    EXPECT_EQ(a, 1);
}

// A host keeps track of the routines it has going however they end, so that
// switching it off still finds the ones left.
TEST_F(RoutineTest, SwitchingOffStopsWhatIsLeftAfterRoutinesEndedEveryWay) {
    // Four routines on one host: one ends at once, one is stopped, one throws in the first frame,
    // and the last is still going when the host is switched off.
    Host* host = MakeHost();
    auto throws = []() -> Routine {
        co_await NextFrame();
        throw std::runtime_error("broken");
    };
    enginetest::LogCapture log;
    int count = 0;
    int left = 0;
    host->StartRoutine(Note(journal, "at once"));
    RoutineHandle stopped = host->StartRoutine(CountFrames(count));
    host->StartRoutine(throws());
    RoutineHandle last = host->StartRoutine(CountFrames(left));
    host->StopRoutine(stopped);
    Frames(2);
    EXPECT_EQ(left, 2);
    host->gameObject().SetActive(false);
    EXPECT_FALSE(last.IsRunning());
    Frames(2);
    EXPECT_EQ(left, 2);

    // Started again once every earlier one ended, and stopped by switching off.
    host->gameObject().SetActive(true);
    RoutineHandle again = host->StartRoutine(CountFrames(left));
    Frames(1);
    host->gameObject().SetActive(false);
    EXPECT_FALSE(again.IsRunning());
    // Two frames from the earlier routine and one from this one.
    EXPECT_EQ(left, 3);
    EXPECT_EQ(RoutineRunner::RunningCount(), 0u);
}

TEST_F(RoutineTest, RoutineThatDestroysItsOwnHostEndsSafely) {
    Host* host = MakeHost();
    auto body = [](Host* self, Journal& j) -> Routine {
        co_await NextFrame();
        Object::DestroyImmediate(&self->gameObject());
        // The body runs on to its next wait although its host is gone, so its coroutine state has
        // to survive until then. The host pointer must not be used from here on.
        j.push_back("after destroy");
        co_await NextFrame();
        j.push_back("must not run");
    };
    RoutineHandle handle = host->StartRoutine(body(host, journal));
    Frames(3);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "after destroy"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "must not run"), 0);
}

TEST_F(RoutineTest, RoutineThatStopsItselfEndsAtItsNextWait) {
    Host* host = MakeHost();
    RoutineHandle self;
    auto body = [](RoutineHandle& me, Journal& j) -> Routine {
        // The wait comes first because the handle is assigned only once StartRoutine has returned;
        // before that, Stop would get an empty handle.
        co_await NextFrame();
        RoutineRunner::Stop(me);
        // Stop does not cut off a body that is running: this line is still reached, and the wait
        // after it is where the routine ends.
        j.push_back("stopping");
        co_await NextFrame();
        j.push_back("must not run");
    };
    self = host->StartRoutine(body(self, journal));
    Frames(3);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "stopping"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "must not run"), 0);
    EXPECT_FALSE(self.IsRunning());
}

TEST_F(RoutineTest, InactiveHostCannotStartARoutine) {
    enginetest::LogCapture log;
    Host* host = MakeHost();
    host->gameObject().SetActive(false);
    int count = 0;
    // The start is refused with a log entry, and the handle that comes back reads as not running.
    RoutineHandle handle = host->StartRoutine(CountFrames(count));
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_TRUE(log.Contains("[Routine] Routine not started"));
}

TEST_F(RoutineTest, EndedRoutineHandleNeverMatchesANewOne) {
    Host* host = MakeHost();
    RoutineHandle finished = host->StartRoutine(Note(journal, "done"));
    EXPECT_FALSE(finished.IsRunning());
    int count = 0;
    RoutineHandle running = host->StartRoutine(CountFrames(count));
    EXPECT_TRUE(running.IsRunning());
    // Asked again now that another routine runs: the old handle must not take the new routine for
    // its own.
    EXPECT_FALSE(finished.IsRunning());
    EXPECT_FALSE(finished == running);
}

}  // namespace

namespace {

// Predicates that own their captures must survive the wait whole (a temporary
// awaiter destroyed twice would free the captured text twice).
Routine WaitOnOwnedCaptures(std::shared_ptr<int> counter, std::vector<std::string>& seen) {
    auto text = std::make_shared<std::string>("kept alive by the predicate");
    // Each check adds one, so the third check ends the wait.
    const auto reached = [counter, text] { return ++*counter >= 3; };
    co_await Until(reached);
    seen.push_back(*text);
    // Continues from 3: two checks raise the counter to 4 and 5, and the third finds it no longer
    // below 5 and ends the wait.
    const auto below = [counter, label = std::string(64, 'x')] { return *counter < 5 && ++*counter > 0; };
    co_await While(below);
    seen.push_back("while done");
}

}  // namespace

TEST_F(RoutineTest, PredicateWaitsKeepOwnedCapturesIntact) {
    Host* host = MakeHost();
    auto counter = std::make_shared<int>(0);
    std::vector<std::string> seen;
    host->StartRoutine(WaitOnOwnedCaptures(counter, seen));
    // More frames than the six checks of the two waits need, so the routine has ended and released
    // its copies.
    Frames(10);
    EXPECT_EQ(seen, (std::vector<std::string>{"kept alive by the predicate", "while done"}));
    EXPECT_EQ(counter.use_count(), 1);  // the routine's copies are gone
}
