/*
 * Ties an engine slider to a stored preference, a status label and analytics. OnCreated finds or
 * adds the control, restores its value and then subscribes OnValueChanged, so later changes,
 * whether dragged or made through SetValue, come back through that one handler, which refreshes
 * the label and calls Report. SetValueAnimation drives the same path step by step, while the
 * animating flag holds reports back until the end. Accessors tolerate a missing control by
 * returning a default or doing nothing.
 */
#include "ui/UISlider.h"

#include "gameplay/QualityManager.h"
#include "platform/engine/GameObject.h"
#include "platform/store/Preferences.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "services/AnalyticsManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <utility>

// For 3.14159, "#0.0" has one digit mark after its point and gives "3.1", while "0" has no point
// and gives "3". Counting stops at the first character that is neither 0 nor #. Both marks count
// alike, so "0.##" writes 2.5 as "2.50".
std::string UISlider::FormatNumber(float value, const std::string& format) {
    if (format.empty()) return fmt::format("{}", value);
    const std::size_t point = format.find('.');
    int decimals = 0;
    if (point != std::string::npos)
        for (std::size_t i = point + 1; i < format.size() && (format[i] == '0' || format[i] == '#'); ++i) ++decimals;
    return fmt::format("{:.{}f}", value, decimals);
}

void UISlider::OnCreated() {
    if (!slider) slider = gameObject().GetComponent<engine::Slider>();
    // Callers that only keep a value get a control of their own.
    if (!slider) slider = gameObject().AddComponent<engine::Slider>();
    engine::Slider* control = Control();
    // The control's own value is the default, so a first start keeps it. Restoring is silent and
    // comes before the subscription below; otherwise loading would be saved and logged as a
    // change.
    if (autoSaveLoad)
        control->SetValueWithoutNotify(engine::Preferences::GetFloat(gameObject().name(), control->value()));
    // Listening from creation, so a value set before the first frame is kept too.
    control->onValueChanged.Add(*this, [this](float value) { OnValueChanged(value); });
}

void UISlider::OnFirstFrame() {
    if (autoUpdateStatus) UpdateStatus();
}

engine::Slider* UISlider::Control() { return slider.Get(); }
const engine::Slider* UISlider::Control() const { return slider.Get(); }

void UISlider::OnChangedAction(ChangedAction action) {
    if (engine::Slider* control = Control(); control && action) control->onValueChanged.Add(*this, std::move(action));
}

float UISlider::Value() const {
    const engine::Slider* control = Control();
    return control ? control->value() : 0.0f;
}

void UISlider::SetValue(float next) {
    if (engine::Slider* control = Control()) control->SetValue(next);
}

float UISlider::MinValue() const {
    const engine::Slider* control = Control();
    return control ? control->minValue : 0.0f;
}

// Without a control the range reads as 0 to 1.
float UISlider::MaxValue() const {
    const engine::Slider* control = Control();
    return control ? control->maxValue : 1.0f;
}

// A bound moved past the other one drags it along: in a range of 0 to 10, a minimum of 12 gives 12
// to 12. Writing the value back then clamps it into the new range.
void UISlider::SetMinValue(float bound) {
    engine::Slider* control = Control();
    if (control == nullptr) return;
    control->minValue = bound;
    control->maxValue = std::max(control->maxValue, bound);
    control->SetValue(control->value());
}

void UISlider::SetMaxValue(float bound) {
    engine::Slider* control = Control();
    if (control == nullptr) return;
    control->maxValue = bound;
    control->minValue = std::min(control->minValue, bound);
    control->SetValue(control->value());
}

bool UISlider::WholeNumbers() const {
    const engine::Slider* control = Control();
    return control && control->wholeNumbers;
}

void UISlider::SetWholeNumbers(bool whole) {
    if (engine::Slider* control = Control()) control->wholeNumbers = whole;
}

void UISlider::SetStringValue(const std::string& text) {
    engine::Text* label = valueText.Get();
    if (label == nullptr) return;
    std::string shown = text;
    // The lambda takes unsigned char because std::toupper is undefined for negative char values.
    if (toUpper)
        std::transform(shown.begin(), shown.end(), shown.begin(), [](unsigned char c) { return std::toupper(c); });
    label->text = shown;
}

void UISlider::UpdateStatus() {
    // A value of 0.5 with scaleValue 100, format "0" and unit "%" is shown as "50%".
    if (valueText) SetStringValue(FormatNumber(Value() * scaleValue, valueFormat) + valueName);
}

void UISlider::OnValueChanged(float next) {
    if (autoUpdateStatus) UpdateStatus();
    // Tween steps arrive here too; skipping Report keeps intermediate values out of the preference
    // and the analytics.
    if (!animating) Report(next);
}

void UISlider::Report(float value) {
    const std::string& name = gameObject().name();
    if (autoSaveLoad) {
        engine::Preferences::SetFloat(name, value);
        engine::Preferences::Save();
    }
    AnalyticsManager::LogEvent(name, {{"value_change", fmt::format("{:.1f}", value)}});
}

void UISlider::SetValueAnimation(float nextValue, float timeAnimation) {
    engine::Slider* control = Control();
    if (control == nullptr) return;
    animation.Kill();
    // Cleared so that the jump below is reported even when it interrupts a tween.
    animating = false;
    const int level = QualityManager::QualityInt();
    if (level == 0) {
        control->SetValue(nextValue);
        UpdateStatus();
        return;
    }
    animating = true;
    engine::Handle<UISlider> self = this;
    // Level 2 with the default 0.025 runs for 0.05 seconds. The callbacks hold a handle because
    // the slider may be destroyed before the tween ends.
    animation = engine::TweenManager::To([self] { return self ? self->Value() : 0.0f; },
                                         [self](float v) {
                                             if (self) self->SetValue(v);
                                         },
                                         nextValue, static_cast<float>(level) * timeAnimation)
                    .SetTarget(this)
                    .OnComplete([self, nextValue] {
                        UISlider* done = self.Get();
                        if (done == nullptr) return;
                        // Lowered before SetValue, so that a last change reaches Report through
                        // OnValueChanged. If the tween already stands on the end value, SetValue
                        // raises nothing and Report is called directly instead.
                        done->animating = false;
                        const float before = done->Value();
                        done->SetValue(nextValue);
                        // Reported once, for the value the animation ends on.
                        if (done->Value() == before) done->Report(done->Value());
                        done->UpdateStatus();
                    });
}
