#pragma once
// Hands work from worker threads to the main thread: Enqueue from anywhere,
// the loop drains once per frame. Work queued while draining runs next frame.
#include <cstddef>
#include <functional>

namespace engine {

class MainThreadDispatcher {
public:
    static void Enqueue(std::function<void()> action);
    static void Drain();
    static void Clear();
    static std::size_t pending();
};

}  // namespace engine
