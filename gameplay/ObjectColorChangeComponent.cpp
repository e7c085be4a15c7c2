/*
 * Keeps a sprite in step with the environment's colour index, at once on the first frame and by a
 * fade on later changes.
 */
#include "gameplay/ObjectColorChangeComponent.h"

#include "gameplay/EnvironmentController.h"
#include "platform/engine/GameObject.h"
#include "platform/tween/TweenManager.h"

void ObjectColorChangeComponent::OnFirstFrame() {
    if (!Sprite.Get()) Sprite = gameObject().GetComponent<engine::SpriteRenderer>();
    listening = EnvironmentController::OnColorChanged.Add(
        [this](int index, float fadeDuration) { OnColorChanged(index, fadeDuration); });
    // Changes before the first frame went unheard, so the current index is applied without a fade.
    OnColorChanged(EnvironmentController::colorIndex(), 0.0f);
}

void ObjectColorChangeComponent::OnColorChanged(int index, float fadeDuration) {
    engine::SpriteRenderer* sprite = Sprite.Get();
    if (!gameObject().activeInHierarchy() || sprite == nullptr || colors.empty()) return;
    const int n = static_cast<int>(colors.size());
    // Wraps negative indices too: with 4 colours, 5 gives 1 and -1 gives 3.
    const glm::vec4 target = colors[static_cast<std::size_t>(((index % n) + n) % n)];
    // An older fade still running would overwrite the new colour.
    engine::TweenManager::Kill(sprite);
    if (fadeDuration <= 0.0f) {
        sprite->color = target;
        return;
    }
    // The sprite may die during the fade, so the tween holds a handle.
    const engine::Handle<engine::SpriteRenderer> handle(sprite);
    engine::TweenManager::To([handle] { return handle.Get() ? handle->color : glm::vec4(0.0f); },
                             [handle](glm::vec4 c) {
                                 if (handle.Get()) handle->color = c;
                             },
                             target, fadeDuration)
        .SetEase(engine::Ease::Linear)
        .SetTarget(sprite)
        .SetDrawnOnly();
}
