#pragma once
// Steps run one after another: tweens (made when their turn comes, so they
// start from where the previous step left things), waits and callbacks.
// A step's own completion callback is replaced by the sequence's chaining.
#include "platform/tween/TweenHandle.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine {

class TweenSequence {
public:
    using Step = std::function<TweenHandle()>;

    TweenSequence& Append(Step step);
    TweenSequence& AppendInterval(float seconds, bool unscaled = false);
    TweenSequence& AppendCallback(std::function<void()> callback);
    TweenSequence& OnComplete(std::function<void()> callback);
    // Starts the first step; a sequence plays once.
    void Play();
    // Stops the running step where it is; later steps never run.
    void Kill();
    bool IsPlaying() const;

private:
    struct State {
        std::vector<Step> steps;
        std::function<void()> onComplete;
        std::size_t next = 0;
        TweenHandle current;
        bool playing = false;
        bool killed = false;
    };
    static void Advance(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace engine
