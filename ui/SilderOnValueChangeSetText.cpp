/*
 * Rewrites a label whenever its slider's value changes, not at creation; a value of 20 shows as
 * the prefix and 1.00.
 */
#include "ui/SilderOnValueChangeSetText.h"

#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "ui/UISlider.h"

void SilderOnValueChangeSetText::OnCreated() {
    if (engine::Slider* control = slider.Get()) control->onValueChanged.Add(*this, [this](float v) { Show(v); });
}

void SilderOnValueChangeSetText::Show(float value) {
    if (engine::Text* shown = text.Get()) shown->text = label + UISlider::FormatNumber(value * 0.05f, "#0.00");
}
