#pragma once
// Hands work from worker threads to the main thread: Enqueue from anywhere,
// the loop drains once per frame. Work queued while draining runs next frame.
#include <atomic>
#include <cstddef>
#include <functional>

namespace engine {

class MainThreadDispatcher {
public:
    static void Enqueue(std::function<void()> action);
    // Inline: the loop drains every frame, and most frames find nothing queued.
    static void Drain() {
        if (waiting_.load(std::memory_order_acquire)) DrainQueued();
    }
    static void Clear();
    static std::size_t pending();

private:
    static void DrainQueued();
    // Whether anything is queued, read without the lock; written under it.
    static inline std::atomic<bool> waiting_{false};
};

}  // namespace engine
