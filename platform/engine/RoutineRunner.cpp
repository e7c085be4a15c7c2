/*
 * Keeps started routines in a list of tasks and resumes them from two passes per frame. Ready
 * decides whether a task's wait is over, Resume runs its leaf until it suspends or ends, and
 * Finish destroys the frames. Ended tasks stay in the list until Compact, which holds off while a
 * start or pass is under way, since those still hold references. Counters in waits_ mirror the
 * tasks' waits so that a frame with nothing due skips the walk; they stay right only if waits
 * change through SetWait.
 */
#include "platform/engine/RoutineRunner.h"

#include "platform/engine/Component.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

#include <algorithm>
#include <array>
#include <exception>
#include <limits>

namespace engine {
namespace {

// Tasks are held by pointer so that their addresses stay put as the list grows: promises and
// clockTask point at them. Depth counts the starts and passes now on the stack.
struct RunnerState {
    std::vector<std::unique_ptr<RoutineTask>> tasks;
    std::uint64_t nextId = 1;
    int depth = 0;
};

RunnerState& State() {
    static RunnerState state;
    return state;
}

RoutineTask* FindTask(std::uint64_t id) {
    if (id == 0) return nullptr;
    for (const auto& task : State().tasks) {
        if (task->id == id) return task.get();
    }
    return nullptr;
}

// A task asked to stop counts as ended at once, even while its frame is still executing.
bool Alive(const RoutineTask& task) { return !task.done && !task.failed && !task.stopRequested; }

bool AnyPassWait(RoutineWait wait) {
    return wait == RoutineWait::NextFrame || wait == RoutineWait::Until || wait == RoutineWait::While ||
           wait == RoutineWait::RealSeconds;
}

}  // namespace

// Takes the task out of its old wait's count and into the new one's; None is not counted. Going
// from Until to None, anyPass changes by 0 - 1.
void RoutineRunner::SetWait(RoutineTask& task, RoutineWait wait) {
    std::array<int, 8>& waiting = waits_.waiting;
    if (task.wait != RoutineWait::None) --waiting[static_cast<std::size_t>(task.wait)];
    if (wait != RoutineWait::None) ++waiting[static_cast<std::size_t>(wait)];
    waits_.anyPass += static_cast<int>(AnyPassWait(wait)) - static_cast<int>(AnyPassWait(task.wait));
    if (task.wait == RoutineWait::Clock || wait == RoutineWait::Clock) {
        // A task is named only when its own arrival brings the count to one. When one of two
        // leaves, none is named, and frame passes walk the list for the one left.
        const bool alone = wait == RoutineWait::Clock && waiting[static_cast<std::size_t>(RoutineWait::Clock)] == 1;
        waits_.clockTask = alone ? &task : nullptr;
    }
    task.wait = wait;
}

RoutineHandle RoutineRunner::Start(Routine routine, Component* host) {
    if (!routine.valid() || routine.handle().done()) return {};
    RunnerState& state = State();
    auto task = std::make_unique<RoutineTask>();
    task->id = state.nextId++;
    task->root = std::move(routine);
    task->leaf = task->root.handle();
    task->root.handle().promise().task = task.get();
    task->host = Handle<Component>(host);
    task->hosted = host != nullptr;
    task->counted = host != nullptr;
    if (host != nullptr) ++host->routines_;
    RoutineTask& ref = *task;
    // Copied now, as the routine may end in its first run and Compact then frees the task.
    const std::uint64_t id = ref.id;
    state.tasks.push_back(std::move(task));
    // Runs up to the first wait right away.
    ++state.depth;
    Resume(ref);
    --state.depth;
    Compact();
    return RoutineHandle(id);
}

void RoutineRunner::Stop(RoutineHandle handle) {
    RoutineTask* task = FindTask(handle.id());
    if (task == nullptr || task->done || task->failed) return;
    if (task->running) {
        task->stopRequested = true;  // its frame is on the stack: end it once it yields
        return;
    }
    Finish(*task);
    Compact();
}

void RoutineRunner::StopAllFor(Component* host) {
    if (host == nullptr || host->routines_ == 0) return;
    const Handle<Component> key(host);
    // By index, because frame destructors run by Finish may start routines and grow the list.
    for (std::size_t i = 0; i < State().tasks.size(); ++i) {
        RoutineTask& task = *State().tasks[i];
        if (!task.hosted || !(task.host == key) || task.done || task.failed) continue;
        if (task.running) task.stopRequested = true;
        else Finish(task);
    }
    Compact();
}

bool RoutineRunner::IsRunning(RoutineHandle handle) {
    const RoutineTask* task = FindTask(handle.id());
    return task != nullptr && Alive(*task);
}

std::size_t RoutineRunner::RunningCount() {
    return static_cast<std::size_t>(std::count_if(State().tasks.begin(), State().tasks.end(),
                                                  [](const auto& task) { return Alive(*task); }));
}

void RoutineRunner::Suspend(RoutineTask* task, std::coroutine_handle<> leaf, RoutineWait wait,
                            double until, std::function<bool()> predicate) {
    task->leaf = leaf;
    SetWait(*task, wait);
    if (wait == RoutineWait::EndOfFrame) endPassDue_ = true;
    task->until = until;
    // Can only bring the mark forward; FramePass moves it back once earlier waits are over.
    if (wait == RoutineWait::Seconds) waits_.soonest = std::min(waits_.soonest, until);
    task->predicate = std::move(predicate);
    task->suspendFrame = Time::frameCount();
    task->suspendEndPass = endPasses_;
}

void RoutineRunner::FramePass() {
    RunnerState& state = State();
    ResumeReady(false);
    // The earliest wait on game seconds left, for the passes to come.
    if (state.depth == 0) {
        waits_.soonest = std::numeric_limits<double>::infinity();
        if (Waiting(RoutineWait::Seconds) > 0)
            for (const auto& task : state.tasks)
                if (task->wait == RoutineWait::Seconds) waits_.soonest = std::min(waits_.soonest, task->until);
    }
    if (!waits_.swept) Compact();
}

// Resumes the tasks ready for this pass, in the order they started; those
// started meanwhile wait for the next.
void RoutineRunner::ResumeReady(bool endOfFrame) {
    RunnerState& state = State();
    // Cleared before the walk, so that a host lost during it calls for another pass.
    waits_.hostLost = false;
    ++state.depth;
    // The list can grow during the walk but not shrink, as the raised depth keeps Compact out.
    const std::size_t count = state.tasks.size();
    for (std::size_t i = 0; i < count; ++i) {
        RoutineTask& task = *state.tasks[i];
        if (Ready(task, endOfFrame)) Resume(task);
    }
    --state.depth;
}

void RoutineRunner::EndOfFramePass() {
    if (waits_.hostLost || Waiting(RoutineWait::EndOfFrame) > 0) ResumeReady(true);
    if (!waits_.swept) Compact();
    // Stays set when a routine resumed in this pass waits on the frame's end again.
    endPassDue_ = waits_.hostLost || Waiting(RoutineWait::EndOfFrame) > 0 || !waits_.swept;
}

void RoutineRunner::HostGone() {
    waits_.hostLost = true;
    endPassDue_ = true;
}

// Not just a question: a stopped task, or one whose host is gone, is ended here, whichever pass
// asks.
bool RoutineRunner::Ready(RoutineTask& task, bool endOfFrame) {
    if (task.running || task.done || task.failed) return false;
    if (task.stopRequested || (task.hosted && !task.host.Get())) {
        Finish(task);
        return false;
    }
    // ResumeEndOfFrame has already raised the count: a wait made at count 7 is ready in pass 8,
    // while one made during pass 8 stays for pass 9.
    if (task.wait == RoutineWait::EndOfFrame) return endOfFrame && endPasses_ > task.suspendEndPass;
    if (endOfFrame || Time::frameCount() <= task.suspendFrame) return false;
    // A predicate may throw; that ends its own task and the walk goes on.
    try {
        switch (task.wait) {
            case RoutineWait::NextFrame: return true;
            case RoutineWait::Seconds: return Time::time() + kTimeSlack >= task.until;
            case RoutineWait::RealSeconds: return Time::unscaledTime() + kTimeSlack >= task.until;
            case RoutineWait::Until: return task.predicate && task.predicate();
            // An empty predicate ends this wait, where Until would never end.
            case RoutineWait::While: return !task.predicate || !task.predicate();
            case RoutineWait::Clock: return *task.clock >= task.until;
            case RoutineWait::None:
            case RoutineWait::EndOfFrame: return false;
        }
    } catch (const std::exception& e) {
        Log::ErrorF("Routine", "Routine ended by an exception in its wait condition: {}", e.what());
        Finish(task);
    } catch (...) {
        Log::Error("Routine", "Routine ended by an unknown exception in its wait condition");
        Finish(task);
    }
    return false;
}

// The running flag makes Stop leave a request instead of destroying an executing frame; the
// request is met here once the frame has yielded.
void RoutineRunner::Resume(RoutineTask& task) {
    SetWait(task, RoutineWait::None);
    task.predicate = {};
    task.running = true;
    task.leaf.resume();
    task.running = false;
    if (task.done || task.failed || task.stopRequested) Finish(task);
}

// Failed and stopped tasks end here too, and done goes up for them as well, since that is what
// Compact looks for. Clearing counted makes the host's count drop just once per task. The root
// frame goes last, after the bookkeeping, as its destructors may call back in here.
void RoutineRunner::Finish(RoutineTask& task) {
    task.done = true;
    SetWait(task, RoutineWait::None);
    waits_.swept = false;
    endPassDue_ = true;
    if (task.counted) {
        task.counted = false;
        if (Component* host = task.host.Get()) --host->routines_;
    }
    task.predicate = {};
    // Frame destructors may start or stop other routines; the task is already marked.
    Routine dead = std::move(task.root);
}

void RoutineRunner::Compact() {
    RunnerState& state = State();
    if (state.depth > 0 || waits_.swept) return;
    std::erase_if(state.tasks, [](const auto& task) { return task->done && !task->running; });
    waits_.swept = true;
}

// Leaves nextId alone, so handles from before never match routines started after.
void RoutineRunner::Reset() {
    RunnerState& state = State();
    for (std::size_t i = 0; i < state.tasks.size(); ++i) {
        RoutineTask& task = *state.tasks[i];
        if (task.running) task.stopRequested = true;
        else if (!task.done) Finish(task);
    }
    Compact();
    endPasses_ = 0;
}

}  // namespace engine
