/*
 * Serves calendar time from one state shared by the process: either an instant held still or the
 * system clock plus an offset. Each call holds the mutex throughout, so no reader sees the frozen
 * flag without its instant.
 */
#include "platform/engine/WallClock.h"

#include <mutex>

namespace engine {
namespace {

struct ClockState {
    std::mutex mutex;
    bool frozen = false;
    WallClock::TimePoint frozenAt{};
    std::chrono::system_clock::duration offset{};
};

ClockState& State() {
    static ClockState state;
    return state;
}

}  // namespace

WallClock::TimePoint WallClock::Now() {
    ClockState& s = State();
    std::lock_guard lock(s.mutex);
    return s.frozen ? s.frozenAt : std::chrono::system_clock::now() + s.offset;
}

void WallClock::Set(TimePoint now) {
    ClockState& s = State();
    std::lock_guard lock(s.mutex);
    s.frozen = true;
    s.frozenAt = now;
}

void WallClock::Advance(std::chrono::system_clock::duration delta) {
    ClockState& s = State();
    std::lock_guard lock(s.mutex);
    // A frozen clock moves its instant and leaves the offset at zero or as earlier advances made
    // it; UseSystem clears that too.
    if (s.frozen) s.frozenAt += delta;
    else s.offset += delta;
}

void WallClock::UseSystem() {
    ClockState& s = State();
    std::lock_guard lock(s.mutex);
    s.frozen = false;
    s.offset = {};
}

bool WallClock::frozen() {
    ClockState& s = State();
    std::lock_guard lock(s.mutex);
    return s.frozen;
}

}  // namespace engine
