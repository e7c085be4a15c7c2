#pragma once
// Runs every started routine: resumes them in the frame stages, stops them
// with their host, and never destroys a coroutine frame that is executing.
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/RoutineHandle.h"
#include "platform/engine/Time.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace engine {

class Component;

enum class RoutineWait { None, NextFrame, EndOfFrame, Seconds, RealSeconds, Until, While, Clock };

struct RoutineTask {
    std::uint64_t id = 0;
    Routine root;
    std::coroutine_handle<> leaf;
    Handle<Component> host;
    bool hosted = false;
    // Counted in its host's routines until it ends.
    bool counted = false;
    RoutineWait wait = RoutineWait::None;
    double until = 0;
    std::function<bool()> predicate;
    // A Clock wait's clock, read against until.
    const float* clock = nullptr;
    long suspendFrame = 0;
    long suspendEndPass = 0;
    bool running = false;
    bool done = false;
    bool failed = false;
    bool stopRequested = false;
};

class RoutineRunner {
public:
    // host may be null for routines that belong to no component (they end by
    // StopRoutine or a reset).
    static RoutineHandle Start(Routine routine, Component* host);
    static void Stop(RoutineHandle handle);
    static void StopAllFor(Component* host);
    static bool IsRunning(RoutineHandle handle);
    static std::size_t RunningCount();

    // Frame stages, inline: most frames no task waits on the frame's end or
    // on frames, no wait on time or the clock is over, no host went away and
    // nothing ended, and they only check and count.
    static void ResumeFrame() {
        if (FramePassDue()) FramePass();
        else if (!waits_.swept) Compact();
    }
    static void ResumeEndOfFrame() {
        ++endPasses_;
        if (endPassDue_) EndOfFramePass();
    }

    // Called by the awaitables.
    static void Suspend(RoutineTask* task, std::coroutine_handle<> leaf, RoutineWait wait,
                        double until = 0, std::function<bool()> predicate = {});

    static void Reset();
    // A host is freed while it still counts routines: the next pass walks
    // them all to end them.
    static void HostGone();

private:
    // Float seconds summed frame by frame land a hair short of round targets.
    static constexpr double kTimeSlack = 1e-6;
    // What the frame's first check reads, apart from the tasks' list so that
    // it is there before anything runs and after the list is gone at exit
    // (hosts freed then may still say they went away).
    struct Waits {
        // Tasks parked on each kind of wait, so that a pass in which none can
        // be ready walks nothing: most frames no task waits on the frame's end.
        std::array<int, 8> waiting{};
        // Of those, the ones on a wait that any frame pass may end (frames,
        // predicates, real time), counted together for the frame's first check.
        int anyPass = 0;
        // At most the earliest end of a wait on game seconds.
        double soonest = std::numeric_limits<double>::infinity();
        // The one task waiting on a clock, while it is the only one; with
        // several none is named and every pass walks.
        RoutineTask* clockTask = nullptr;
        // Some task ended since the list was last swept: most frames none does.
        bool swept = true;
        // A host went away with routines: a pass must walk to end them.
        bool hostLost = false;
    };
    static Waits waits_;
    static int Waiting(RoutineWait wait) { return waits_.waiting[static_cast<std::size_t>(wait)]; }
    // Whether some task may be ready in the frame pass: one waiting on
    // frames, predicates or real time, a wait on game seconds that may be
    // over, or a task whose host went away.
    static bool FramePassDue() {
        return waits_.hostLost || waits_.anyPass > 0 ||
               (Waiting(RoutineWait::Seconds) > 0 && Time::time() + kTimeSlack >= waits_.soonest) ||
               (Waiting(RoutineWait::Clock) > 0 &&
                (waits_.clockTask == nullptr || *waits_.clockTask->clock >= waits_.clockTask->until));
    }
    static void FramePass();
    static void SetWait(RoutineTask& task, RoutineWait wait);
    static void EndOfFramePass();
    static void ResumeReady(bool endOfFrame);
    static void Resume(RoutineTask& task);
    static void Finish(RoutineTask& task);
    static bool Ready(RoutineTask& task, bool endOfFrame);
    static void Compact();

    // End-of-frame passes so far.
    static inline long endPasses_ = 0;
    // Set whenever a task comes to wait on the frame's end, a host goes
    // away or a task ends, and worked out again by the pass it calls for.
    static inline bool endPassDue_ = false;
};

// Defined once the class is whole, as its defaults need.
constinit inline RoutineRunner::Waits RoutineRunner::waits_{};

}  // namespace engine
