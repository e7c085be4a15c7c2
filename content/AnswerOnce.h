#pragma once
#include <functional>
#include <utility>

// Calls a loader's callback at most once, so that a loader that fails after
// answering (a throwing listener, a late error) never answers twice. An
// absent callback is simply not called.
template <class... Args>
class AnswerOnce {
public:
    explicit AnswerOnce(std::function<void(Args...)> callback) : callback(std::move(callback)) {}

    void operator()(Args... args) {
        if (answered) return;
        answered = true;
        if (callback) callback(std::forward<Args>(args)...);
    }
    bool done() const { return answered; }

private:
    std::function<void(Args...)> callback;
    bool answered = false;
};
