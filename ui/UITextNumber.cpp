#include "ui/UITextNumber.h"

#include "platform/engine/Handle.h"
#include "platform/tween/TweenManager.h"

#include <cmath>
#include <memory>

std::string UITextNumber::Format(const std::string& format, int value) {
    static constexpr std::string_view Slot = "{0}";
    const std::string number = std::to_string(value);
    std::string out = format;
    for (auto at = out.find(Slot); at != std::string::npos; at = out.find(Slot, at + number.size())) {
        out.replace(at, Slot.size(), number);
    }
    return out;
}

void UITextNumber::DOAnimation(int startValue, int endValue, float timeAnimation, float delayTime,
                               const std::string& format, std::function<void()> onDone) {
    engine::TweenManager::Kill(this);
    if (timeAnimation <= 0.0f) {
        label = std::to_string(endValue);
        if (onDone) onDone();
        return;
    }
    // The counted value lives with the tween; the label is written only when
    // the whole number changes.
    auto counted = std::make_shared<float>(static_cast<float>(startValue));
    auto shown = std::make_shared<int>(endValue);
    const engine::Handle<UITextNumber> self(this);
    engine::TweenManager::To([counted] { return *counted; }, [counted](float v) { *counted = v; },
                             static_cast<float>(endValue), timeAnimation)
        .SetDelay(delayTime)
        .SetEase(engine::Ease::Linear)
        .SetTarget(this)
        .OnUpdate([self, counted, shown, format] {
            const int whole = static_cast<int>(std::floor(*counted));
            UITextNumber* number = self.Get();
            if (number == nullptr || whole == *shown) return;
            *shown = whole;
            number->label = Format(format, whole);
        })
        .OnComplete([self, endValue, format, onDone] {
            if (UITextNumber* number = self.Get()) number->label = Format(format, endValue);
            if (onDone) onDone();
        });
}
