/*
 * Turns a theme index into a pair of colours and spreads them through the scene. TakeTheme fills
 * three parallel lists from the theme's gradients, and Set picks one entry, stores it in the
 * statics, raises OnColorChanged and then fades the camera background and the listed sprites
 * itself. Followers can therefore read the statics when they start and rely on the event
 * afterwards. The static forms forward to the registered instance and do nothing when there is
 * none.
 */
#include "gameplay/ColorManager.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/StaticReset.h"
#include "platform/tween/TweenManager.h"

namespace {
const engine::StaticReset::Entry resetStatics{&ColorManager::ResetStatics};
}  // namespace

void ColorManager::ResetStatics() {
    OnColorChanged.Clear();
    MainColor = {0.1f, 0.15f, 0.3f, 1.0f};
    HighlightColor = glm::vec4(1.0f);
}

void ColorManager::OnCreated() {
    SetInstance(this);
    TakeTheme();
}

void ColorManager::TakeTheme() {
    // The three lists share one index, so they are rebuilt together. The current index and the two
    // statics stay as they were: a refilled theme shows only at the next Set.
    gradients = colorTheme;
    mainColors.clear();
    highlightColors.clear();
    for (const engine::Gradient& gradient : gradients) {
        mainColors.push_back(gradient.FirstColor());
        highlightColors.push_back(gradient.LastColor());
    }
}

const engine::Gradient* ColorManager::CurrentGradient() const {
    if (currentIndex < 0 || currentIndex >= static_cast<int>(gradients.size())) return nullptr;
    return &gradients[static_cast<std::size_t>(currentIndex)];
}

void ColorManager::Set(int index) {
    if (ColorManager* manager = instance()) manager->Set(index, 0.25f, 0.01f, nullptr);
}

void ColorManager::Set(int index, float timeAnimation, float timeDelay, std::function<void()> onDone) {
    // With no gradients the colours stay as they are, no event is raised and onDone is not called.
    if (gradients.empty()) return;
    const int n = static_cast<int>(gradients.size());
    // Wraps in both directions, since % keeps the sign of a negative index: with 5 gradients, 5
    // gives 0 and -1 gives 4. This lets Next add one without a bounds check.
    currentIndex = ((index % n) + n) % n;
    MainColor = mainColors[static_cast<std::size_t>(currentIndex)];
    HighlightColor = highlightColors[static_cast<std::size_t>(currentIndex)];
    OnColorChanged.Invoke(MainColor, HighlightColor, timeAnimation, timeDelay);
    if (engine::Camera* camera = cameraBackgound.Get()) {
        // Ends a fade left from an earlier change, which would otherwise go on writing the same
        // colour.
        engine::TweenManager::Kill(camera);
        engine::Handle<engine::Camera> target(camera);
        engine::TweenManager::To([target] { return target.Get() ? target->backgroundColor : glm::vec4(0.0f); },
                                 [target](glm::vec4 c) {
                                     if (target.Get()) target->backgroundColor = c;
                                 },
                                 MainColor, timeAnimation)
            .SetDelay(timeDelay)
            .SetTarget(camera);
    }
    for (const auto& handle : sprites) {
        engine::SpriteRenderer* sprite = handle.Get();
        if (sprite == nullptr) continue;
        engine::TweenManager::Kill(sprite);
        engine::TweenManager::To([handle] { return handle.Get() ? handle->color : glm::vec4(0.0f); },
                                 [handle](glm::vec4 c) {
                                     if (handle.Get()) handle->color = c;
                                 },
                                 HighlightColor, timeAnimation)
            .SetDelay(timeDelay)
            .SetTarget(sprite);
    }
    // Falls one delay after the fades end: with 0.25 and 0.01 they finish at 0.26 and this runs at
    // 0.27.
    if (onDone) engine::TweenManager::DelayedCall(timeAnimation + 2.0f * timeDelay, std::move(onDone));
}

void ColorManager::Next(float timeAnimation) { Set(currentIndex + 1, timeAnimation, 0.01f, nullptr); }

void ColorManager::SetNext(float timeAnimation) {
    if (ColorManager* manager = instance()) manager->Next(timeAnimation);
}
