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

// Float seconds summed frame by frame land a hair short of round targets.
constexpr double kTimeSlack = 1e-6;

struct RunnerState {
    std::vector<std::unique_ptr<RoutineTask>> tasks;
    std::uint64_t nextId = 1;
    int depth = 0;
    // Some task ended since the list was last swept: most frames none does.
    bool swept = true;
    // Tasks parked on each kind of wait, so that a pass in which none can be
    // ready walks nothing: most frames no task waits on the frame's end.
    std::array<int, 8> waiting{};
    // Of those, the ones on a wait that any frame pass may end (frames,
    // predicates, real time), counted together for the frame's first check.
    int anyPass = 0;
    // At most the earliest end of a wait on game seconds.
    double soonest = std::numeric_limits<double>::infinity();
    // The one task waiting on a clock, while it is the only one; with
    // several none is named and every pass walks.
    RoutineTask* clockTask = nullptr;
};

// A host went away with routines: a pass must walk to end them. Apart from
// the state, as hosts freed at exit may set it after the state is gone.
constinit bool hostLost = false;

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

bool Alive(const RoutineTask& task) { return !task.done && !task.failed && !task.stopRequested; }

bool AnyPassWait(RoutineWait wait) {
    return wait == RoutineWait::NextFrame || wait == RoutineWait::Until || wait == RoutineWait::While ||
           wait == RoutineWait::RealSeconds;
}

void SetWait(RoutineTask& task, RoutineWait wait) {
    RunnerState& state = State();
    std::array<int, 8>& waiting = state.waiting;
    if (task.wait != RoutineWait::None) --waiting[static_cast<std::size_t>(task.wait)];
    if (wait != RoutineWait::None) ++waiting[static_cast<std::size_t>(wait)];
    state.anyPass += static_cast<int>(AnyPassWait(wait)) - static_cast<int>(AnyPassWait(task.wait));
    if (task.wait == RoutineWait::Clock || wait == RoutineWait::Clock) {
        const bool alone = wait == RoutineWait::Clock && waiting[static_cast<std::size_t>(RoutineWait::Clock)] == 1;
        state.clockTask = alone ? &task : nullptr;
    }
    task.wait = wait;
}

int Waiting(const RunnerState& state, RoutineWait wait) { return state.waiting[static_cast<std::size_t>(wait)]; }

// Whether some task may be ready in the frame pass: one waiting on frames,
// predicates or real time, a wait on game seconds that may be over, or a
// task whose host went away. The state is looked up once, by the caller.
bool FramePassDue(const RunnerState& state) {
    return hostLost || state.anyPass > 0 ||
           (Waiting(state, RoutineWait::Seconds) > 0 && Time::time() + kTimeSlack >= state.soonest) ||
           (Waiting(state, RoutineWait::Clock) > 0 &&
            (state.clockTask == nullptr || *state.clockTask->clock >= state.clockTask->until));
}

}  // namespace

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
    if (wait == RoutineWait::Seconds) State().soonest = std::min(State().soonest, until);
    task->predicate = std::move(predicate);
    task->suspendFrame = Time::frameCount();
    task->suspendEndPass = endPasses_;
}

void RoutineRunner::ResumeFrame() {
    RunnerState& state = State();
    if (!FramePassDue(state)) {
        if (!state.swept) Compact();
        return;
    }
    ResumeReady(false);
    // The earliest wait on game seconds left, for the passes to come.
    if (state.depth == 0) {
        state.soonest = std::numeric_limits<double>::infinity();
        if (Waiting(state, RoutineWait::Seconds) > 0)
            for (const auto& task : state.tasks)
                if (task->wait == RoutineWait::Seconds) state.soonest = std::min(state.soonest, task->until);
    }
    if (!state.swept) Compact();
}

// Resumes the tasks ready for this pass, in the order they started; those
// started meanwhile wait for the next.
void RoutineRunner::ResumeReady(bool endOfFrame) {
    RunnerState& state = State();
    hostLost = false;
    ++state.depth;
    const std::size_t count = state.tasks.size();
    for (std::size_t i = 0; i < count; ++i) {
        RoutineTask& task = *state.tasks[i];
        if (Ready(task, endOfFrame)) Resume(task);
    }
    --state.depth;
}

void RoutineRunner::EndOfFramePass() {
    RunnerState& state = State();
    if (hostLost || Waiting(state, RoutineWait::EndOfFrame) > 0) ResumeReady(true);
    if (!state.swept) Compact();
    endPassDue_ = hostLost || Waiting(state, RoutineWait::EndOfFrame) > 0 || !state.swept;
}

void RoutineRunner::HostGone() {
    hostLost = true;
    endPassDue_ = true;
}

bool RoutineRunner::Ready(RoutineTask& task, bool endOfFrame) {
    if (task.running || task.done || task.failed) return false;
    if (task.stopRequested || (task.hosted && !task.host.Get())) {
        Finish(task);
        return false;
    }
    if (task.wait == RoutineWait::EndOfFrame) return endOfFrame && endPasses_ > task.suspendEndPass;
    if (endOfFrame || Time::frameCount() <= task.suspendFrame) return false;
    try {
        switch (task.wait) {
            case RoutineWait::NextFrame: return true;
            case RoutineWait::Seconds: return Time::time() + kTimeSlack >= task.until;
            case RoutineWait::RealSeconds: return Time::unscaledTime() + kTimeSlack >= task.until;
            case RoutineWait::Until: return task.predicate && task.predicate();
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

void RoutineRunner::Resume(RoutineTask& task) {
    SetWait(task, RoutineWait::None);
    task.predicate = {};
    task.running = true;
    task.leaf.resume();
    task.running = false;
    if (task.done || task.failed || task.stopRequested) Finish(task);
}

void RoutineRunner::Finish(RoutineTask& task) {
    task.done = true;
    SetWait(task, RoutineWait::None);
    State().swept = false;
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
    if (state.depth > 0 || state.swept) return;
    std::erase_if(state.tasks, [](const auto& task) { return task->done && !task->running; });
    state.swept = true;
}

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
