#pragma once
// Runs every started routine: resumes them in the frame stages, stops them
// with their host, and never destroys a coroutine frame that is executing.
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/RoutineHandle.h"

#include <cstddef>
#include <cstdint>
#include <functional>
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

    // Frame stages. The end of the frame's is inline: most frames no task
    // waits on it, no host went away and nothing ended, and it only counts.
    static void ResumeFrame();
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

}  // namespace engine
