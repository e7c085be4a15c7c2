#pragma once
// Calendar time for daily rewards and the like; tests freeze and move it.
#include <chrono>

namespace engine {

class WallClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    static TimePoint Now();
    // Freezes the clock at the given instant.
    static void Set(TimePoint now);
    // Moves the clock (frozen or not) by the given amount.
    static void Advance(std::chrono::system_clock::duration delta);
    static void UseSystem();
    static bool frozen();
};

}  // namespace engine
