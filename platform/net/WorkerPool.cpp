#include "platform/net/WorkerPool.h"

#include <deque>
#include <thread>
#include <utility>

namespace engine {
namespace {

struct Job {
    std::function<void()> work;
    std::shared_ptr<WorkerPool::Done> done;
};

// Shared with the threads, which are never joined: the process may end
// while a transfer still runs, as it could with a thread of its own.
struct PoolState {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<Job> jobs;
    int idle = 0;
    int threads = 0;
};

// Kept for the whole run; the threads hold it too.
const std::shared_ptr<PoolState>& State() {
    static const std::shared_ptr<PoolState> state = std::make_shared<PoolState>();
    return state;
}

void Serve(const std::shared_ptr<PoolState>& state) {
    std::unique_lock guard(state->lock);
    for (;;) {
        ++state->idle;
        state->wake.wait(guard, [&] { return !state->jobs.empty(); });
        --state->idle;
        Job job = std::move(state->jobs.front());
        state->jobs.pop_front();
        guard.unlock();
        job.work();
        // What the job holds is let go before anyone is told it is done.
        job.work = nullptr;
        job.done->Set();
        job.done.reset();
        guard.lock();
    }
}

}  // namespace

void WorkerPool::Done::Wait() {
    std::unique_lock guard(lock);
    changed.wait(guard, [this] { return set; });
}

void WorkerPool::Done::Set() {
    const std::lock_guard guard(lock);
    set = true;
    changed.notify_all();
}

std::shared_ptr<WorkerPool::Done> WorkerPool::Run(std::function<void()> job) {
    const std::shared_ptr<PoolState>& state = State();
    auto done = std::make_shared<Done>();
    std::unique_lock guard(state->lock);
    // Every queued job needs a thread of its own to start at once.
    const bool spare = state->idle > static_cast<int>(state->jobs.size());
    if (!spare) {
        std::thread([state] { Serve(state); }).detach();
        ++state->threads;
    }
    state->jobs.push_back({std::move(job), done});
    guard.unlock();
    state->wake.notify_one();
    return done;
}

int WorkerPool::idleCount() {
    const std::shared_ptr<PoolState>& state = State();
    const std::lock_guard guard(state->lock);
    return state->idle;
}

}  // namespace engine

namespace engine {

int WorkerPool::threadCount() {
    const std::shared_ptr<PoolState>& state = State();
    const std::lock_guard guard(state->lock);
    return state->threads;
}

}  // namespace engine
