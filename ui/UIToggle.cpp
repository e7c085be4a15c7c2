#include "ui/UIToggle.h"

#include "platform/engine/GameObject.h"
#include "platform/store/Preferences.h"
#include "platform/ui/Toggle.h"
#include "services/AnalyticsManager.h"
#include "ui/UILocalizedText.h"

#include <utility>

void UIToggle::OnCreated() {
    SetInstance(this);
    if (!toggle) toggle = gameObject().GetComponent<engine::Toggle>();
    // Callers that only keep a state get a control of their own.
    if (!toggle) toggle = gameObject().AddComponent<engine::Toggle>();
    engine::Toggle* control = toggle.Get();
    if (autoSaveLoad)
        control->SetIsOnWithoutNotify(engine::Preferences::GetInt(gameObject().name(), control->isOn() ? 1 : 0) == 1);
    // Listening from creation, so a state set before the first frame is kept too.
    control->onValueChanged.Add(*this, [this](bool on) { OnValueChanged(on); });
    // A toggle reports its state once at creation.
    OnValueChanged(control->isOn());
}

void UIToggle::OnFirstFrame() { UpdateStatus(); }

bool UIToggle::isOn() const {
    const engine::Toggle* control = toggle.Get();
    return control && control->isOn();
}

void UIToggle::SetIsOn(bool value) {
    if (engine::Toggle* control = toggle.Get()) control->SetIsOn(value);
}

void UIToggle::OnChangedAction(ChangedAction action) {
    if (engine::Toggle* control = toggle.Get(); control && action) control->onValueChanged.Add(*this, std::move(action));
}

void UIToggle::UpdateStatus() {
    if (UILocalizedText* label = status.Get()) label->SetKey(isOn() ? keyOn : keyOff);
}

void UIToggle::OnValueChanged(bool value) {
    if (autoSaveLoad) {
        UpdateStatus();
        // A state already kept (as read back at creation) is not written again.
        const std::string& key = gameObject().name();
        const int kept = value ? 1 : 0;
        if (!engine::Preferences::HasKey(key) || engine::Preferences::GetInt(key, 1 - kept) != kept) {
            engine::Preferences::SetInt(key, kept);
            engine::Preferences::Save();
        }
    }
    (value ? isOnEvent : isOffEvent).Invoke();
    AnalyticsManager::LogEvent(gameObject().name(), {{"value_change", value}});
}
