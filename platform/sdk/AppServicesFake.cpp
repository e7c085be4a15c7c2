/*
 * Holds the installed script and lets a test decide when fetches answer. Workers enter RunFetch,
 * count themselves as waiting, sleep or hold as the script says, run their answer and count
 * themselves out. One mutex guards the shared state, and one condition variable serves both
 * directions: Release wakes the held workers, then waits for the last of them to wake it.
 */
#include "platform/sdk/AppServicesFake.h"

#include "platform/engine/StaticReset.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace sdk {
namespace {

struct FakeState {
    std::mutex mutex;
    std::condition_variable changed;
    std::shared_ptr<AppServicesScript> script;
    // Held fetches wait until this moves on.
    int releases = 0;
    int waiting = 0;
    int fetches = 0;
};

FakeState& State() {
    static FakeState state;
    return state;
}

const engine::StaticReset::Entry resetFake{&AppServicesFake::Reset};

}  // namespace

void AppServicesFake::Install(std::shared_ptr<AppServicesScript> script) {
    FakeState& state = State();
    std::lock_guard lock(state.mutex);
    state.script = std::move(script);
}

std::shared_ptr<AppServicesScript> AppServicesFake::Current() {
    FakeState& state = State();
    std::lock_guard lock(state.mutex);
    return state.script;
}

// Must not be called from inside an answer: that worker is still counted as waiting, so the wait
// would not end.
void AppServicesFake::Release() {
    // The workers join in the service's Reset; here they are let go and
    // the answers handed over before this returns.
    FakeState& state = State();
    std::unique_lock lock(state.mutex);
    ++state.releases;
    state.changed.notify_all();
    // The wait gives up the mutex, which the workers need to pass their hold and count themselves
    // out.
    state.changed.wait(lock, [&state] { return state.waiting == 0; });
}

int AppServicesFake::fetches() {
    FakeState& state = State();
    std::lock_guard lock(state.mutex);
    return state.fetches;
}

void AppServicesFake::RunFetch(const AppServicesScript& script, const std::function<void()>& answer) {
    FakeState& state = State();
    int releasesAtStart = 0;
    {
        std::lock_guard lock(state.mutex);
        ++state.fetches;
        ++state.waiting;
        // Noted before the delay, so a Release during the sleep still counts: started at 0,
        // released to 1, the hold below passes at once.
        releasesAtStart = state.releases;
    }
    if (script.fetchDelaySeconds > 0.0)
        std::this_thread::sleep_for(std::chrono::duration<double>(script.fetchDelaySeconds));
    if (script.holdFetch) {
        std::unique_lock lock(state.mutex);
        state.changed.wait(lock, [&] { return state.releases != releasesAtStart; });
    }
    // Runs without the mutex, so the answer may call Current or fetches.
    answer();
    std::lock_guard lock(state.mutex);
    --state.waiting;
    state.changed.notify_all();
}

void AppServicesFake::Reset() {
    FakeState& state = State();
    std::lock_guard lock(state.mutex);
    state.script.reset();
    // Held workers go (their answers are dropped): the service's reset joins them.
    ++state.releases;
    state.fetches = 0;
    state.changed.notify_all();
}

}  // namespace sdk
