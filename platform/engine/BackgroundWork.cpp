#include "platform/engine/BackgroundWork.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace engine {
namespace {

std::atomic<int> pending{0};
std::mutex idleMutex;
std::condition_variable idle;

}  // namespace

BackgroundWork::Scope::Scope() { pending.fetch_add(1, std::memory_order_relaxed); }

BackgroundWork::Scope::~Scope() {
    // Under the mutex, so a waiter between its check and its wait still hears.
    std::lock_guard guard(idleMutex);
    if (pending.fetch_sub(1, std::memory_order_release) == 1) idle.notify_all();
}

int BackgroundWork::Pending() { return pending.load(std::memory_order_acquire); }

bool BackgroundWork::WaitUntilIdle(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(idleMutex);
    return idle.wait_until(lock, deadline, [] { return pending.load(std::memory_order_acquire) == 0; });
}

}  // namespace engine
