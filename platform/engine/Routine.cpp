/*
 * Links coroutine frames to the RoutineTask that runs them. An awaited child takes over its
 * parent's task pointer and becomes the task's leaf, the frame the runner resumes next; when it
 * ends, the parent becomes the leaf again. Waits go through SuspendOn to RoutineRunner::Suspend,
 * so a frame can only wait once Start has given its promise a task.
 */
#include "platform/engine/Routine.h"

#include <memory>

#include "platform/engine/Log.h"
#include "platform/engine/RoutineRunner.h"
#include "platform/engine/Time.h"

#include <exception>

namespace engine {

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

// Destroying a frame destroys its locals and temporaries, so a child Routine it holds goes with
// it.
Routine::~Routine() {
    if (handle_) handle_.destroy();
}

std::coroutine_handle<> Routine::await_suspend(CoHandle parent) {
    promise_type& child = handle_.promise();
    child.task = parent.promise().task;
    child.continuation = parent;
    if (child.task != nullptr) child.task->leaf = handle_;
    return handle_;
}

// Returning the no-op coroutine hands control back to RoutineRunner::Resume, which reads the
// task's flags and ends it; returning the parent goes straight on in it.
std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(CoHandle handle) noexcept {
    promise_type& promise = handle.promise();
    RoutineTask* task = promise.task;
    if (task == nullptr) return std::noop_coroutine();
    if (promise.continuation) {
        // A failed or stopped child ends the whole routine, not just itself.
        if (task->failed || task->stopRequested) return std::noop_coroutine();
        task->leaf = promise.continuation;
        return promise.continuation;
    }
    task->done = true;
    return std::noop_coroutine();
}

// Runs before the final suspend, so the failed flag is already up when FinalAwaiter decides
// whether the parent goes on.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::ErrorF("Routine", "Routine ended by an exception: {}", e.what());
    } catch (...) {
        Log::Error("Routine", "Routine ended by an unknown exception");
    }
    if (task != nullptr) task->failed = true;
}

namespace {

void SuspendOn(Routine::CoHandle handle, RoutineWait wait, double until = 0,
               std::function<bool()> predicate = {}, const float* clock = nullptr) {
    RoutineTask* task = handle.promise().task;
    if (task == nullptr) {
        Log::Error("Routine", "A routine waited without being started; it will never resume");
        return;
    }
    task->clock = clock;
    RoutineRunner::Suspend(task, handle, wait, until, std::move(predicate));
}

}  // namespace

void NextFrame::await_suspend(Routine::CoHandle handle) const { SuspendOn(handle, RoutineWait::NextFrame); }

void EndOfFrame::await_suspend(Routine::CoHandle handle) const { SuspendOn(handle, RoutineWait::EndOfFrame); }

void Seconds::await_suspend(Routine::CoHandle handle) const {
    // The deadline is fixed when the wait starts: 0.5 seconds asked for at game time 12 end at
    // 12.5.
    SuspendOn(handle, RoutineWait::Seconds, Time::time() + seconds);
}

void RealSeconds::await_suspend(Routine::CoHandle handle) const {
    SuspendOn(handle, RoutineWait::RealSeconds, Time::unscaledTime() + seconds);
}

std::function<bool()> PredicateWait::Take() const {
    // Owns the box from here on, so it is freed on return, after the function has been moved out.
    const std::unique_ptr<std::function<bool()>> owned(box);
    return owned ? std::move(*owned) : std::function<bool()>();
}

void Until::await_suspend(Routine::CoHandle handle) const {
    SuspendOn(handle, RoutineWait::Until, 0, Take());
}

void While::await_suspend(Routine::CoHandle handle) const {
    SuspendOn(handle, RoutineWait::While, 0, Take());
}

void UntilClock::await_suspend(Routine::CoHandle handle) const {
    // Here until is a reading of the clock itself, so no current time is added.
    SuspendOn(handle, RoutineWait::Clock, at, {}, clock);
}

bool RoutineHandle::IsRunning() const { return RoutineRunner::IsRunning(*this); }

}  // namespace engine
