/*
 * Keeps a process-wide queue of callbacks, filled under a mutex and run in the order queued.
 * Draining swaps the whole queue out in one step, and an action that throws is logged without
 * stopping those after it. The waiting_ flag changes only under the same mutex, so it agrees with
 * the queue whenever the lock is free.
 */
#include "platform/engine/MainThreadDispatcher.h"

#include "platform/engine/Log.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <vector>

namespace engine {
namespace {

struct Queue {
    std::mutex mutex;
    std::vector<std::function<void()>> actions;
};

Queue& State() {
    static Queue queue;
    return queue;
}

}  // namespace

void MainThreadDispatcher::Enqueue(std::function<void()> action) {
    // An empty function would throw when called, so it is never queued.
    if (!action) return;
    Queue& q = State();
    std::lock_guard lock(q.mutex);
    q.actions.push_back(std::move(action));
    waiting_.store(true, std::memory_order_release);
}

void MainThreadDispatcher::DrainQueued() {
    Queue& q = State();
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(q.mutex);
        batch.swap(q.actions);
        waiting_.store(false, std::memory_order_relaxed);
    }
    // Run outside the lock: actions may enqueue more (they run next frame).
    for (auto& action : batch) {
        try {
            action();
        } catch (const std::exception& e) {
            Log::ErrorF("Dispatcher", "Queued action threw: {}", e.what());
        } catch (...) {
            Log::Error("Dispatcher", "Queued action threw an unknown exception");
        }
    }
}

void MainThreadDispatcher::Clear() {
    Queue& q = State();
    // Declared outside the locked block, so the dropped actions are destroyed after unlocking and
    // their captures' destructors may call Enqueue.
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard lock(q.mutex);
        dropped.swap(q.actions);
        waiting_.store(false, std::memory_order_relaxed);
    }
}

std::size_t MainThreadDispatcher::pending() {
    Queue& q = State();
    std::lock_guard lock(q.mutex);
    return q.actions.size();
}

}  // namespace engine
