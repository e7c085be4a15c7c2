#pragma once
// Threads for requests, kept for the next request once one ends: starting a
// thread costs more than reading a small file. Each job starts at once on an
// idle thread, or on a new one when none is idle, so jobs never wait on each
// other, as with a thread of their own.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace engine {

class WorkerPool {
public:
    // Set once the job has run and everything it held is let go.
    class Done {
    public:
        void Wait();
        void Set();

    private:
        std::mutex lock;
        std::condition_variable changed;
        bool set = false;
    };

    // Throws std::system_error when no thread can be started for it.
    static std::shared_ptr<Done> Run(std::function<void()> job);
    // Threads waiting for a job, and threads started: for tests.
    static int idleCount();
    static int threadCount();
};

}  // namespace engine
