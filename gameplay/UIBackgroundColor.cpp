/*
 * Moves the menu to a chosen gradient by tweening the pictures to its last colour and the camera's
 * background to its first. Set settles the index and hands over to Change, which publishes the
 * gradient and starts the tweens. While the camera's tween runs, listeners of the static event are
 * told the first picture's colour, not the camera's.
 */
#include "gameplay/UIBackgroundColor.h"

#include "platform/engine/StaticReset.h"
#include "platform/tween/TweenManager.h"

#include <utility>

namespace {
constexpr const char* ImageTweenId = "UIBackgroundColor.images";
const engine::StaticReset::Entry resetStatics{&UIBackgroundColor::ResetStatics};
}  // namespace

void UIBackgroundColor::ResetStatics() {
    OnBackgroundColorUpdate.Clear();
    CurrentColorGradient = engine::ColorGradient();
}

void UIBackgroundColor::OnCreated() { SetInstance(this); }

// The index starts at -1, so asking for 0 counts as a change and the first gradient is put up,
// with no animation time.
void UIBackgroundColor::OnFirstFrame() { Set(0, 0.0f, 0.25f, nullptr); }

void UIBackgroundColor::Set(int index) {
    if (UIBackgroundColor* background = instance()) background->Set(index, 2.5f, 0.5f, nullptr);
}

void UIBackgroundColor::Set(int index, float timeAnimation, float timeDelay, std::function<void()> onDone) {
    if (colorGradients.empty()) return;
    const int n = static_cast<int>(colorGradients.size());
    // The remainder of a negative index is negative, hence the added n: with 4 gradients, -1 gives
    // 3 and 5 gives 1.
    const int wrapped = ((index % n) + n) % n;
    // A repeated choice ends here, and onDone is not called.
    if (wrapped == currentIndex) return;
    currentIndex = wrapped;
    Change(wrapped, timeAnimation, timeDelay, std::move(onDone));
}

void UIBackgroundColor::Next(float timeAnimation) {
    // No wrap before the change: one past the end starts over.
    currentIndex = currentIndex + 1;
    Change(currentIndex, timeAnimation, 0.25f, nullptr);
}

void UIBackgroundColor::Change(int index, float timeAnimation, float timeDelay, std::function<void()> onDone) {
    engine::Camera* camera = cameraColor.Get();
    if (camera == nullptr || spriteRenders.empty() || colorGradients.empty()) return;
    // With onlyOneColor set, gradient 0 is shown whatever was asked for, while currentIndex keeps
    // the choice.
    if (onlyOneColor || index < 0 || index >= static_cast<int>(colorGradients.size())) index = 0;
    CurrentColorGradient = colorGradients[static_cast<std::size_t>(index)];
    if (CurrentColorGradient.colorKeys.empty()) return;
    const glm::vec4 first = CurrentColorGradient.FirstColor();
    const glm::vec4 last = CurrentColorGradient.LastColor();
    // The pictures' own fades run on the images: these keep apart from them.
    engine::TweenManager::Kill(ImageTweenId);
    for (const auto& handle : spriteRenders) {
        engine::Image* image = handle.Get();
        if (image == nullptr) continue;
        // Both callbacks hold a handle, not a pointer, as the image may be destroyed before the
        // tween ends. The pictures start without the delay: for 2.5 s and a delay of 0.5 s they
        // finish at 2.0 s, the camera at 3.0 s.
        engine::TweenManager::To([handle] { return handle.Get() ? handle->color : glm::vec4(0.0f); },
                                 [handle](glm::vec4 c) {
                                     if (handle.Get()) handle->color = c;
                                 },
                                 last, 0.8f * timeAnimation)
            .SetId(ImageTweenId);
    }
    const engine::Handle<engine::Camera> target(camera);
    const engine::Handle<UIBackgroundColor> self(this);
    const auto report = [self] {
        UIBackgroundColor* me = self.Get();
        if (me == nullptr) return;
        const engine::Image* image = me->spriteRenders.empty() ? nullptr : me->spriteRenders.front().Get();
        OnBackgroundColorUpdate.Invoke(image ? image->color : glm::vec4(0.0f));
    };
    engine::TweenManager::To([target] { return target.Get() ? target->backgroundColor : glm::vec4(0.0f); },
                             [target](glm::vec4 c) {
                                 if (target.Get()) target->backgroundColor = c;
                             },
                             first, timeAnimation)
        .SetDelay(timeDelay)
        .SetTarget(camera)
        .OnUpdate(report)
        .OnComplete([report, done = std::move(onDone)] {
            // The caller's callback runs first and may even destroy this component: report looks
            // it up again through its handle and then stays silent.
            if (done) done();
            report();
        });
}
