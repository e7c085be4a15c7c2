/*
 * Keeps one colour property of a shared material in step with the environment's colour index.
 * Enabling subscribes and then applies the current index with no fade, which catches up on changes
 * raised while disabled; disabling drops the subscription.
 */
#include "gameplay/MaterialColorChange.h"

#include "gameplay/EnvironmentController.h"
#include "platform/tween/TweenManager.h"

#include <glm/common.hpp>

void MaterialColorChange::OnEnabled() {
    listening = EnvironmentController::OnColorChanged.Add(
        [this](int index, float fadeDuration) { OnColorChanged(index, fadeDuration); });
    OnColorChanged(EnvironmentController::colorIndex(), 0.0f);
}

void MaterialColorChange::OnDisabled() { listening.Reset(); }

void MaterialColorChange::OnColorChanged(int index, float fadeDuration) {
    if (propertyID.empty()) propertyID = colorParam;
    if (!material || colors.empty()) return;
    const int n = static_cast<int>(colors.size());
    // The double modulo keeps negative indices in range: with three colours, 7 picks entry 1 and
    // -1 picks entry 2.
    const glm::vec4 target = colors[static_cast<std::size_t>(((index % n) + n) % n)];
    // The id joins property and material address, so a new change replaces a running fade even
    // when another component on the same material started it.
    engine::TweenManager::Kill(propertyID + "@" + std::to_string(reinterpret_cast<std::uintptr_t>(material.get())));
    if (fadeDuration <= 0.0f || immediate) {
        material->SetColor(propertyID, target);
        return;
    }
    const glm::vec4 start = material->GetColor(propertyID);
    std::weak_ptr<engine::Material> weak = material;
    const std::string property = propertyID;
    float value = 0.0f;
    engine::TweenManager::To([value]() mutable { return value; },
                             [weak, property, start, target](float t) {
                                 if (auto tinted = weak.lock()) tinted->SetColor(property, glm::mix(start, target, t));
                             },
                             1.0f, fadeDuration)
        .SetEase(engine::Ease::Linear)
        .SetId(propertyID + "@" + std::to_string(reinterpret_cast<std::uintptr_t>(material.get())))
        .SetDrawnOnly();
}
