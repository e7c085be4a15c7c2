/*
 * Raises a material's alpha from 0 to 1 on each enable. OnCreated finds the material and builds a
 * tween id from the instance id, so that fades of different instances do not stop each other;
 * without a material DoFade does nothing.
 */
#include "gameplay/FadeMaterial.h"

#include "platform/engine/GameObject.h"
#include "platform/tween/TweenManager.h"

void FadeMaterial::OnCreated() {
    if (!meshRenderer.Get()) meshRenderer = gameObject().GetComponent<engine::MeshRenderer>();
    if (engine::MeshRenderer* renderer = meshRenderer.Get()) {
        renderer->material();
        own = renderer->sharedMaterial();
    }
    fadeId = "FadeMaterial" + std::to_string(InstanceId());
}

void FadeMaterial::OnEnabled() {
    // Zero duration writes the alpha at once, so the object is transparent before the tween's
    // first step.
    DoFade(0.0f, 0.0f, 0.0f);
    DoFade(0.0f, 1.0f, colorDuration);
}

void FadeMaterial::DoFade(float startValue, float endValue, float duration) {
    if (!own) return;
    engine::TweenManager::Kill(fadeId);
    const glm::vec4 color = own->GetColor(colorParam);
    if (duration <= 0.0f) {
        own->SetColor(colorParam, {glm::vec3(color), endValue});
        return;
    }
    // A weak pointer keeps a running tween from prolonging the material's life.
    std::weak_ptr<engine::Material> weak = own;
    const std::string property = colorParam;
    float value = startValue;
    engine::TweenManager::To([value]() mutable { return value; },
                             [weak, property, color](float alpha) {
                                 if (auto material = weak.lock()) material->SetColor(property, {glm::vec3(color), alpha});
                             },
                             endValue, duration)
        .SetEase(engine::Ease::Linear)
        .SetId(fadeId)
        .SetDrawnOnly();
}
