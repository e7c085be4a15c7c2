#include "ui/UISlider.h"

#include "platform/engine/GameObject.h"
#include "platform/store/Preferences.h"
#include "services/AnalyticsManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

void UISlider::OnCreated() {
    if (!autoSaveLoad) return;
    // Restored quietly: the stored value is not a change.
    value = std::clamp(engine::Preferences::GetFloat(gameObject().name(), value), minValue, maxValue);
}

void UISlider::OnChangedAction(ChangedAction action) {
    if (action) onValueChanged.AddForever(std::move(action));
}

void UISlider::SetValue(float next) {
    const float clamped = std::clamp(next, minValue, maxValue);
    if (clamped == value) return;
    value = clamped;
    OnValueChanged(value);
    onValueChanged.Invoke(value);
}

void UISlider::SetMinValue(float bound) {
    minValue = bound;
    maxValue = std::max(maxValue, bound);
    SetValue(value);
}

void UISlider::SetMaxValue(float bound) {
    maxValue = bound;
    minValue = std::min(minValue, bound);
    SetValue(value);
}

void UISlider::OnValueChanged(float next) {
    const std::string& name = gameObject().name();
    if (autoSaveLoad) {
        engine::Preferences::SetFloat(name, next);
        engine::Preferences::Save();
    }
    AnalyticsManager::LogEvent(name, {{"value_change", fmt::format("{:.1f}", next)}});
}
