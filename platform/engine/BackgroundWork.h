#pragma once
// Counts work running on worker threads (decodes, analyses, downloads).
// Under a virtual clock frames are far shorter than real time, so a loader's
// time-out would expire before a worker had a fair chance: while work is in
// flight the loop lets no frame end sooner in real time than in game time,
// but it waits only for as long as the work is still running.
#include <chrono>
#include <cstdint>

namespace engine {

class BackgroundWork {
public:
    // Held by a worker for as long as it runs.
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    static int Pending();
    // Returns once no work is pending or at deadline, whichever comes first;
    // true when no work is pending.
    static bool WaitUntilIdle(std::chrono::steady_clock::time_point deadline);
};

}  // namespace engine
