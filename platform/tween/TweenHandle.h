#pragma once
// What callers keep of a tween. Generation-checked: once the tween finished or
// was killed every setter does nothing and every query answers "not running",
// so a handle can be kept (and called) long after its tween is gone.
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"

#include <cstdint>
#include <functional>
#include <string>

namespace engine {

class Object;

class TweenHandle {
public:
    TweenHandle() = default;

    // Setters answer the handle again so that they chain.
    TweenHandle SetEase(Ease ease) const;
    TweenHandle SetEase(EaseFunction ease) const;
    // Ignored once the tween has started.
    TweenHandle SetDelay(float seconds) const;
    // loops -1 runs endlessly; 0 counts as 1.
    TweenHandle SetLoops(int loops, LoopType type = LoopType::Restart) const;
    TweenHandle SetUnscaled(bool unscaled = true) const;
    TweenHandle SetId(int id) const;
    TweenHandle SetId(std::string id) const;
    // The tween is dropped, without a further setter call, once target dies.
    TweenHandle SetTarget(const Object* target) const;
    // The value only changes how something looks, and nothing of the game
    // reads it: where no frame is ever shown (Application::FramesShown), the
    // tween lands on its ends without the steps in between.
    TweenHandle SetDrawnOnly() const;
    // Runs from the end value to the value found at start instead.
    TweenHandle From() const;
    TweenHandle OnStart(std::function<void()> callback) const;
    TweenHandle OnUpdate(std::function<void()> callback) const;
    TweenHandle OnStepComplete(std::function<void()> callback) const;
    TweenHandle OnComplete(std::function<void()> callback) const;

    void Kill(bool complete = false) const;
    void Complete() const;
    void Pause() const;
    void Play() const;

    bool IsActive() const;
    bool IsPlaying() const;
    float Elapsed() const;

    bool operator==(const TweenHandle& other) const = default;

private:
    friend class TweenManager;
    TweenHandle(std::uint32_t slot, std::uint32_t generation) : slot_(slot), generation_(generation) {}

    // The live tween, or nullptr.
    Tween* Get() const;
    template <class F>
    TweenHandle Change(F&& change) const;

    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
};

}  // namespace engine
