/*
 * Drives a label's text over time, either counting between two whole numbers or revealing a
 * string. A count runs as a tween under an id made from the label's address, so a new count can
 * find and stop the one before it. Its callbacks hold a handle, not the raw pointer, and look the
 * label up again on each step, since it may be destroyed while the tween waits or runs.
 */
#include "ui/TextExtend.h"

#include "platform/engine/GameObject.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Text.h"
#include "ui/TransformExtend.h"
#include "ui/UITextNumber.h"

#include <algorithm>
#include <cmath>
#include <memory>

std::string TextExtend::CountId(const engine::Text* uiText) {
    return "count:" + std::to_string(reinterpret_cast<std::uintptr_t>(uiText));
}

float TextExtend::CountTime(int endValue, float timeAnimation) {
    // Takes 0.01 s per unit of the end value: 10 gives 0.25 s (raised from 0.1), 80 gives 0.8 s,
    // 500 gives 1.5 s.
    return timeAnimation == -1.0f ? std::clamp(static_cast<float>(endValue) * 0.01f, 0.25f, 1.5f) : timeAnimation;
}

void TextExtend::DOText(engine::Text* uiText, int startValue, int endValue, float timeAnimation, float delayTime,
                        const std::string& format, std::function<void(int)> onChanged, std::function<void()> onDone) {
    if (uiText == nullptr) return;
    const std::string id = CountId(uiText);
    engine::TweenManager::Kill(id, false);
    const engine::Handle<engine::Text> h(uiText);
    // Starting at endValue means that a count from 5 to 5 writes nothing and calls no onChanged on
    // the way; the completion sets its text.
    auto shown = std::make_shared<int>(endValue);
    engine::UiTween::Virtual(static_cast<float>(startValue), static_cast<float>(endValue), CountTime(endValue, timeAnimation),
                             [h, shown, format, onChanged](float v) {
                                 const int whole = static_cast<int>(std::floor(v));
                                 engine::Text* label = h.Get();
                                 // Many frames fall on the same whole number, so text and callback
                                 // wait for a change: 3.2 and 3.9 both floor to 3.
                                 if (label == nullptr || whole == *shown) return;
                                 *shown = whole;
                                 label->text = UITextNumber::Format(format, whole);
                                 if (onChanged) onChanged(whole);
                             })
        .SetDelay(delayTime)
        .SetEase(engine::Ease::Linear)
        .SetId(id)
        .SetTarget(uiText)
        .OnComplete([h, endValue, format, onDone] {
            // The final text is written again here, so the label ends on endValue whatever the
            // last step showed. onDone runs even if the label is gone.
            if (engine::Text* label = h.Get()) {
                label->text = UITextNumber::Format(format, endValue);
                TransformExtend::DoScale(&label->transform(), 1.0f, 1.05f, 0.25f);
            }
            if (onDone) onDone();
        });
}

void TextExtend::DOText(engine::Text* uiText, const std::string& startValue, const std::string& endValue,
                        float timeAnimation, float delayTime, std::function<void()> onDone, engine::ScrambleMode scrambleMode) {
    if (uiText == nullptr) return;
    // Set before the tween is made, so the start text stands during the delay.
    uiText->text = startValue;
    engine::UiTween::TextReveal(*uiText, endValue, timeAnimation, scrambleMode)
        .SetDelay(delayTime)
        .OnComplete([onDone] {
            if (onDone) onDone();
        });
}
