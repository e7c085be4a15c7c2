#pragma once
// Counts work running on worker threads (decodes, analyses, downloads).
// Under a virtual clock frames are far shorter than real time, so a loader's
// time-out would expire before a worker had a fair chance; while work is in
// flight the loop keeps each frame to at least its real duration.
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
};

}  // namespace engine
