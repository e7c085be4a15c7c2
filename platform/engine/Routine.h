#pragma once
// A routine is a C++20 coroutine run by the frame loop on behalf of a host
// component:
//
//     Routine Blink() { while (true) { Toggle(); co_await Seconds(0.5f); } }
//     StartRoutine(Blink());
//
// A routine is lazy until started; starting runs it up to its first wait.
// Waits resume in the frame's routine stage (after updates), EndOfFrame after
// render. co_await of another Routine runs it as a child and resumes the
// parent when the child ends. An exception ends the whole routine (logged).
#include <coroutine>
#include <functional>
#include <utility>

namespace engine {

struct RoutineTask;

class Routine {
public:
    struct promise_type;
    using CoHandle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(CoHandle handle) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        RoutineTask* task = nullptr;
        std::coroutine_handle<> continuation;

        Routine get_return_object() { return Routine(CoHandle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Routine() = default;
    explicit Routine(CoHandle handle) : handle_(handle) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool valid() const { return static_cast<bool>(handle_); }
    CoHandle handle() const { return handle_; }

    // Awaiting a routine runs it as a child of the awaiting one.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(CoHandle parent);
    void await_resume() const noexcept {}

private:
    CoHandle handle_;
};

// Resumes in the next frame's routine stage.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::CoHandle handle) const;
    void await_resume() const noexcept {}
};

// Resumes after this frame's render.
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::CoHandle handle) const;
    void await_resume() const noexcept {}
};

// Game time: frozen while the time scale is 0.
struct Seconds {
    explicit Seconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::CoHandle handle) const;
    void await_resume() const noexcept {}
};

// Unscaled time: runs on while the game is paused.
struct RealSeconds {
    explicit RealSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::CoHandle handle) const;
    void await_resume() const noexcept {}
};

// Resumes once the float at clock has reached at, looked at once per frame
// from the next frame on, as Until with a predicate comparing them would be.
// A pass in which no clock has reached its mark walks no task: the song
// clock's waits cost nothing until their note. The clock must outlive the
// wait (a field of the routine's host).
struct UntilClock {
    const float* clock;
    float at;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::CoHandle handle) const;
    void await_resume() const noexcept {}
};

// The predicate waits of a routine keep their predicate on the heap and are
// trivially destructible: g++ 12 can destroy a temporary awaiter twice, which
// would free a predicate's captures twice. await_suspend takes the predicate
// over, so each of these must be awaited at once (co_await Until(...)).
// The same compiler fault destroys a lambda written inside any co_await
// expression twice, so such a lambda captures by reference only; one that
// owns its captures (copies of strings, shared pointers) is named first:
//     const auto ready = [job] { return job->isDone(); };
//     co_await Until(ready);
class PredicateWait {
public:
    explicit PredicateWait(std::function<bool()> p) : box(new std::function<bool()>(std::move(p))) {}
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}

protected:
    // Hands the predicate over; called once, from await_suspend.
    std::function<bool()> Take() const;

private:
    std::function<bool()>* box;
};

// Checked once per frame from the next frame on.
struct Until : PredicateWait {
    using PredicateWait::PredicateWait;
    void await_suspend(Routine::CoHandle handle) const;
};

struct While : PredicateWait {
    using PredicateWait::PredicateWait;
    void await_suspend(Routine::CoHandle handle) const;
};

}  // namespace engine
