/*
 * Turns calls on a kept handle into changes on the live tween it names. Each call looks the tween
 * up again by slot and generation, so a stale, finished or default handle finds nullptr and does
 * nothing. Setters pass a lambda to Change, which wakes a resting tween, applies the lambda and
 * then calls SettingsChanged. Kill and Elapsed go through TweenManager without Change.
 */
#include "platform/tween/TweenHandle.h"

#include "platform/engine/Application.h"
#include "platform/tween/TweenManager.h"

#include <algorithm>

namespace engine {

Tween* TweenHandle::Get() const {
    return TweenManager::Find(slot_, generation_);
}

// Waking must come first: Wake picks the time log by settings.unscaled and drops the target watch
// by settings.hasTarget, so both must still hold their values from when the rest began.
template <class F>
TweenHandle TweenHandle::Change(F&& change) const {
    if (Tween* tween = Get()) {
        // A resting tween rests on the settings it had.
        if (tween->sleeping) TweenManager::Wake(*tween);
        change(*tween);
        tween->SettingsChanged();
    }
    return *this;
}

TweenHandle TweenHandle::SetEase(Ease ease) const {
    return Change([ease](Tween& t) {
        t.settings.ease = ease;
        t.settings.customEase = nullptr;
    });
}

TweenHandle TweenHandle::SetEase(EaseFunction ease) const {
    // Capturing by reference is enough, since Change runs the lambda before it returns.
    return Change([&ease](Tween& t) { t.settings.customEase = std::move(ease); });
}

TweenHandle TweenHandle::SetDelay(float seconds) const {
    return Change([seconds](Tween& t) {
        if (!t.started()) {
            // A negative delay becomes 0, and so does NaN, as std::max then keeps its first
            // argument.
            t.settings.delay = std::max(0.0f, seconds);
        }
    });
}

TweenHandle TweenHandle::SetLoops(int loops, LoopType type) const {
    return Change([loops, type](Tween& t) {
        // So -5 becomes -1, 0 becomes 1 and 3 stays 3.
        t.settings.loops = loops < 0 ? -1 : std::max(1, loops);
        t.settings.loopType = type;
    });
}

TweenHandle TweenHandle::SetUnscaled(bool unscaled) const {
    return Change([unscaled](Tween& t) { t.settings.unscaled = unscaled; });
}

TweenHandle TweenHandle::SetId(int id) const {
    return Change([id](Tween& t) { t.settings.intId = id; });
}

TweenHandle TweenHandle::SetId(std::string id) const {
    return Change([&id](Tween& t) { t.settings.stringId = std::move(id); });
}

TweenHandle TweenHandle::SetTarget(const Object* target) const {
    return Change([target](Tween& t) {
        t.settings.hasTarget = target != nullptr;
        t.settings.target = Handle<const Object>(target);
        t.TargetChanged();
        // Kill by target gives up early when the address has no count, so the count must follow
        // the target. Null only drops the old one.
        TweenManager::CountTarget(t, target);
    });
}

TweenHandle TweenHandle::SetDrawnOnly() const {
    if (Application::FramesShown()) return *this;
    return Change([](Tween& t) { t.HideWrites(); });
}

TweenHandle TweenHandle::From() const {
    return Change([](Tween& t) {
        if (!t.started()) {
            t.settings.from = true;
        }
    });
}

TweenHandle TweenHandle::OnStart(std::function<void()> callback) const {
    return Change([&callback](Tween& t) { t.settings.onStart = std::move(callback); });
}

TweenHandle TweenHandle::OnUpdate(std::function<void()> callback) const {
    return Change([&callback](Tween& t) { t.settings.onUpdate = std::move(callback); });
}

TweenHandle TweenHandle::OnStepComplete(std::function<void()> callback) const {
    return Change([&callback](Tween& t) { t.settings.onStepComplete = std::move(callback); });
}

TweenHandle TweenHandle::OnComplete(std::function<void()> callback) const {
    return Change([&callback](Tween& t) { t.settings.onComplete = std::move(callback); });
}

void TweenHandle::Kill(bool complete) const {
    if (Tween* tween = Get()) {
        // EndTween frees nothing itself; the tween stays allocated until a later sweep.
        TweenManager::EndTween(*tween, complete);
    }
}

void TweenHandle::Complete() const {
    Kill(true);
}

void TweenHandle::Pause() const {
    Change([](Tween& t) { t.Pause(); });
}

void TweenHandle::Play() const {
    Change([](Tween& t) { t.Play(); });
}

bool TweenHandle::IsActive() const {
    return Get() != nullptr;
}

bool TweenHandle::IsPlaying() const {
    const Tween* tween = Get();
    // A resting tween still counts as playing.
    return tween != nullptr && !tween->paused();
}

float TweenHandle::Elapsed() const {
    Tween* tween = Get();
    if (tween == nullptr) return 0.0f;
    // Adds the frames logged during a rest without ending it; otherwise the time would lag.
    TweenManager::CatchUp(*tween);
    return tween->Elapsed();
}

}  // namespace engine
