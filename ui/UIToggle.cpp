#include "ui/UIToggle.h"

#include "platform/engine/GameObject.h"
#include "platform/store/Preferences.h"
#include "services/AnalyticsManager.h"
#include "ui/UILocalizedText.h"

#include <utility>

void UIToggle::OnCreated() {
    if (autoSaveLoad) on = engine::Preferences::GetInt(gameObject().name(), on ? 1 : 0) == 1;
    // A toggle reports its state once at creation.
    OnValueChanged(on);
}

void UIToggle::OnFirstFrame() { UpdateStatus(); }

void UIToggle::SetIsOn(bool value) {
    if (value == on) return;
    on = value;
    OnValueChanged(on);
    onValueChanged.Invoke(on);
}

void UIToggle::OnChangedAction(ChangedAction action) {
    if (action) onValueChanged.AddForever(std::move(action));
}

void UIToggle::UpdateStatus() {
    if (UILocalizedText* label = status.Get()) label->SetKey(on ? keyOn : keyOff);
}

void UIToggle::OnValueChanged(bool value) {
    if (autoSaveLoad) {
        UpdateStatus();
        engine::Preferences::SetInt(gameObject().name(), value ? 1 : 0);
        engine::Preferences::Save();
    }
    AnalyticsManager::LogEvent(gameObject().name(), {{"value_change", value}});
}
