/*
 * Tints one mesh's material, either to a plain colour or along a gradient. OnCreated takes the
 * material and the number that makes up the tween id, so it has to run before any tint.
 * OnFirstFrame then subscribes to the theme and applies the current colours at once. Both kinds of
 * tint share one tween id, so starting either replaces the other.
 */
#include "gameplay/ColorSharedMaterial.h"

#include "gameplay/ColorManager.h"
#include "platform/engine/GameObject.h"
#include "platform/tween/TweenManager.h"

#include <glm/common.hpp>

#include <utility>

void ColorSharedMaterial::OnCreated() {
    if (!meshRenderer.Get()) meshRenderer = gameObject().GetComponent<engine::MeshRenderer>();
    engine::MeshRenderer* renderer = meshRenderer.Get();
    // Without a renderer sharedMaterial stays empty, and DOColor and DOGradientColor return early.
    if (renderer == nullptr) return;
    // The renderer's own instance, so the tint stays on this mesh.
    renderer->material();
    sharedMaterial = renderer->sharedMaterial();
    objectId = static_cast<long long>(InstanceId());
}

void ColorSharedMaterial::OnFirstFrame() {
    if (!highlightChanged && !mainChanged) return;
    listening = ColorManager::OnColorChanged.Add(
        [this](glm::vec4 main, glm::vec4 highlight, float time, float delay) { Follow(main, highlight, time, delay); });
    // Zero time and delay take the direct path in DOColor, so the mesh starts in the theme colour
    // without a fade.
    Follow(ColorManager::MainColor, ColorManager::HighlightColor, 0.0f, 0.0f);
}

void ColorSharedMaterial::Follow(const glm::vec4& main, const glm::vec4& highlight, float time, float delay) {
    if (!highlightChanged && !mainChanged) return;
    // The highlight colour wins when both flags are set.
    DOColor(highlightChanged ? highlight : main, time, delay);
}

void ColorSharedMaterial::DOColor(const glm::vec4& end, float animationTime, float delayTime,
                                  std::function<void()> onStart, std::function<void()> onDone) {
    if (!sharedMaterial) return;
    // Comes before the direct write below as well, or a running tween would overwrite the new
    // colour on its next step.
    engine::TweenManager::Kill(TweenId());
    // A zero duration with a delay still goes through the tween, so the delay is kept. On the
    // direct path both callbacks run before this returns.
    if (animationTime <= 0.0f && delayTime <= 0.0f) {
        if (onStart) onStart();
        sharedMaterial->color = end;
        if (onDone) onDone();
        return;
    }
    // The tween holds the material weakly: it doesn't keep it alive, and its steps do nothing once
    // it is gone.
    std::weak_ptr<engine::Material> weak = sharedMaterial;
    auto tween = engine::TweenManager::To([weak] { auto m = weak.lock(); return m ? m->color : glm::vec4(0.0f); },
                                          [weak](glm::vec4 c) {
                                              if (auto m = weak.lock()) m->color = c;
                                          },
                                          end, animationTime)
                     .SetDelay(delayTime)
                     .SetId(TweenId());
    if (onStart) tween.OnStart(std::move(onStart));
    if (onDone) tween.OnComplete(std::move(onDone));
}

void ColorSharedMaterial::DOGradientColor(float duration) {
    if (!sharedMaterial || gradient.colorKeys.empty()) return;
    engine::TweenManager::Kill(TweenId());
    std::weak_ptr<engine::Material> weak = sharedMaterial;
    // The tween works on a copy, so editing the gradient field during the run doesn't alter it.
    const engine::Gradient colours = gradient;
    if (duration <= 0.0f) {
        sharedMaterial->color = colours.Evaluate(1.0f);
        return;
    }
    // Tweens the position along the gradient rather than a colour. Easing is linear so that the
    // keys alone set the pace: halfway through the duration the colour is Evaluate(0.5).
    engine::TweenManager::To([] { return 0.0f; },
                             [weak, colours](float t) {
                                 if (auto m = weak.lock()) m->color = colours.Evaluate(t);
                             },
                             1.0f, duration)
        .SetEase(engine::Ease::Linear)
        .SetId(TweenId());
}
