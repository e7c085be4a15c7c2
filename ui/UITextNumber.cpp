/*
 * Counts a label from one number to another. DOAnimation finds or adds a Text, leaves the stepping
 * to TextExtend::DOText and uses its two callbacks to mirror the shown string in label and to play
 * the sounds. SetText writes a string directly, without either.
 */
#include "ui/UITextNumber.h"

#include "content/SoundManager.h"
#include "platform/engine/GameObject.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Text.h"
#include "ui/TextExtend.h"

#include <cmath>
#include <memory>

std::string UITextNumber::Format(const std::string& format, int value) {
    static constexpr std::string_view Slot = "{0}";
    const std::string number = std::to_string(value);
    std::string out = format;
    // The search resumes behind the inserted number, so "{0}/{0}" with 12 becomes "12/12" in two
    // passes.
    for (auto at = out.find(Slot); at != std::string::npos; at = out.find(Slot, at + number.size())) {
        out.replace(at, Slot.size(), number);
    }
    return out;
}

void UITextNumber::OnCreated() {
    if (!uiText) uiText = gameObject().GetComponent<engine::Text>();
}

void UITextNumber::SetText(const std::string& value) {
    // Kept even without a Text, so text() still answers.
    label = value;
    if (engine::Text* t = uiText.Get()) t->text = value;
}

void UITextNumber::DOAnimation(int startValue, int endValue, float timeAnimation, float delayTime,
                               const std::string& format, std::function<void()> onDone) {
    engine::TweenManager::Kill(this);
    if (!uiText) uiText = gameObject().GetComponent<engine::Text>();
    if (timeAnimation <= 0.0f) {
        SetText(std::to_string(endValue));
        // On this path onDone runs before DOAnimation returns.
        if (onDone) onDone();
        return;
    }
    // A number without a label counts on one of its own, so the count also
    // runs where no interface is built.
    if (!uiText) uiText = gameObject().AddComponent<engine::Text>();
    engine::Text* target = uiText.Get();
    // The callbacks outlive this call, so they copy format and hold a handle instead of a bare
    // pointer.
    const engine::Handle<UITextNumber> self(this);
    TextExtend::DOText(
        target, startValue, endValue, timeAnimation, delayTime, format,
        [self, format](int value) {
            UITextNumber* number = self.Get();
            if (number == nullptr) return;
            number->label = Format(format, value);
            SoundManager::Play(number->soundCount);
        },
        [self, format, endValue, onDone] {
            if (UITextNumber* number = self.Get()) {
                number->label = Format(format, endValue);
                SoundManager::Play(number->soundCompleted);
            }
            // Outside the check, so the caller hears of the end even if the number has been
            // destroyed.
            if (onDone) onDone();
        });
}
