/*
 * Changes the menu's pictures by fading an image out, exchanging its sprite while it is invisible
 * and fading it in again. The static Set turns a stage index into a picture index, the member Set
 * drops repeats, and Change starts a crossfade for each of the two images. Only the main image's
 * fade carries the caller's callbacks.
 */
#include "gameplay/UIBackgroundSprite.h"

#include "platform/tween/TweenManager.h"

#include <utility>

namespace {
int Wrap(int index, std::size_t size) {
    const int n = static_cast<int>(size);
    // With 3 pictures, -1 gives 2 and 4 gives 1. A size of 0 would divide by zero, so both callers
    // turn away an empty list first.
    return ((index % n) + n) % n;
}
}  // namespace

void UIBackgroundSprite::OnCreated() { SetInstance(this); }

void UIBackgroundSprite::OnFirstFrame() {
    for (engine::Image* image : {spriteRendererMain.Get(), spriteRendererSub.Get()})
        if (image != nullptr) image->SetAlpha(0.0f);
}

void UIBackgroundSprite::Set(int index, int step) {
    UIBackgroundSprite* background = instance();
    if (background == nullptr) return;
    // Whole division groups the stages: with a step of 3, indices 0 to 2 give picture 0 and 3 to 5
    // give picture 1. GetByIndex divides the same way, so thumbnails follow the same grouping.
    background->Set(step == 0 ? 0 : index / step, 0.5f, 0.1f, nullptr, nullptr);
}

void UIBackgroundSprite::Set(int index, float timeAnimation, float timeDelay, std::function<void()> onHide,
                             std::function<void()> onDone) {
    if (spritesListMain.empty()) return;
    const int wrapped = Wrap(index, spritesListMain.size());
    // Moving between stages that share a picture ends here: no fade, and neither callback runs.
    if (wrapped == currentIndex) return;
    currentIndex = wrapped;
    Change(wrapped, timeAnimation, timeDelay, std::move(onHide), std::move(onDone));
}

void UIBackgroundSprite::Next(float timeAnimation, float timeDelay) {
    currentIndex = currentIndex + 1;
    Change(currentIndex, timeAnimation, timeDelay, nullptr, nullptr);
}

std::shared_ptr<engine::Sprite> UIBackgroundSprite::GetByIndex(int index, int step) {
    UIBackgroundSprite* background = instance();
    if (background == nullptr || background->spritesListThumb.empty()) return nullptr;
    const int picture = step == 0 ? 0 : index / step;
    return background->spritesListThumb[static_cast<std::size_t>(Wrap(picture, background->spritesListThumb.size()))];
}

void UIBackgroundSprite::Change(int index, float timeAnimation, float timeDelay, std::function<void()> onHide,
                                std::function<void()> onDone) {
    // The lists may differ in length, and an index outside one falls back to its first picture.
    // The list must not be empty, which both uses below check.
    const auto pick = [index](const SpriteList& list) {
        return list[static_cast<std::size_t>(index >= 0 && index < static_cast<int>(list.size()) ? index : 0)];
    };
    if (engine::Image* main = spriteRendererMain.Get(); main != nullptr && !spritesListMain.empty())
        Crossfade(*main, pick(spritesListMain), spriteAlpha, timeAnimation, timeDelay, true, std::move(onHide),
                  std::move(onDone));
    if (engine::Image* sub = spriteRendererSub.Get(); sub != nullptr && !spritesListSub.empty())
        Crossfade(*sub, pick(spritesListSub), spriteAlpha, timeAnimation, timeDelay, false, nullptr, nullptr);
}

void UIBackgroundSprite::Crossfade(engine::Image& image, const std::shared_ptr<engine::Sprite>& sprite, float alpha,
                                   float timeAnimation, float timeDelay, bool stopRunning, std::function<void()> onHide,
                                   std::function<void()> onDone) {
    // A fade still running on this image would otherwise finish later and put its older sprite
    // back.
    if (stopRunning) engine::TweenManager::Kill(&image);
    const engine::Handle<engine::Image> target(&image);
    const auto getter = [target] { return target.Get() ? target->color.a : 0.0f; };
    const auto setter = [target](float a) {
        if (target.Get()) target->SetAlpha(a);
    };
    // The fade out takes 35% of the time and the fade in 65%. For 0.5 s and a delay of 0.1 s, the
    // exchange comes at 0.275 s and the end at 0.6 s.
    engine::TweenManager::To(getter, setter, 0.0f, 0.35f * timeAnimation)
        .SetDelay(timeDelay)
        .SetTarget(&image)
        .OnComplete([target, sprite, alpha, timeAnimation, getter, setter, hide = std::move(onHide),
                     done = std::move(onDone)] {
            // Called before the image is looked up, so it runs even if the image is gone; onDone
            // then does not.
            if (hide) hide();
            engine::Image* shown = target.Get();
            if (shown == nullptr) return;
            // A null sprite keeps the old picture, which still fades back in.
            if (sprite) shown->sprite = sprite;
            shown->SetAlpha(0.0f);
            auto in = engine::TweenManager::To(getter, setter, alpha, 0.65f * timeAnimation).SetTarget(shown);
            if (done) in.OnComplete(done);
        });
}
