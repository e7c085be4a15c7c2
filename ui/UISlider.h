#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/tween/TweenHandle.h"

#include <functional>
#include <string>

namespace engine {
class Slider;
class Text;
}  // namespace engine

// A settings slider whose raw value survives restarts in the float
// preference named after its scene object, shows its value in a status
// label and reports every change as an analytics event of that name.
class UISlider : public engine::Component {
public:
    using ChangedAction = std::function<void(float)>;

    // Between the raw value and the shown or scaled value.
    float scaleValue = 1.0f;
    engine::Handle<engine::Text> valueText;
    std::string valueFormat = "#0.0";
    // Unit text after the number.
    std::string valueName;
    bool toUpper = true;
    bool autoUpdateStatus = true;
    bool autoSaveLoad = true;
    // The slider of the same object when not set; one is added when there is none.
    engine::Handle<engine::Slider> slider;

    // Listeners hear the new raw value on every change.
    void OnChangedAction(ChangedAction action);

    float Value() const;
    // Clamped to the bounds; raises the change event when the value differs.
    void SetValue(float next);
    float ScaleValue() const { return Value() * scaleValue; }
    void SetScaleValue(float scaled) { SetValue(scaled / scaleValue); }
    float MinValue() const;
    float MaxValue() const;
    void SetMinValue(float bound);
    void SetMaxValue(float bound);
    float MinScaleValue() const { return MinValue() * scaleValue; }
    float MaxScaleValue() const { return MaxValue() * scaleValue; }
    void SetMinScaleValue(float bound) { SetMinValue(bound / scaleValue); }
    void SetMaxScaleValue(float bound) { SetMaxValue(bound / scaleValue); }
    bool WholeNumbers() const;
    void SetWholeNumbers(bool whole);
    // Puts a text in the status label, upper-cased when toUpper.
    void SetStringValue(const std::string& text);

    void UpdateStatus();
    // Tweens the value in quality level x timeAnimation seconds (jumps at the
    // lowest level); the preference and the analytics event follow the end
    // value once, while the listeners hear every step.
    void SetValueAnimation(float nextValue, float timeAnimation = 0.025f);

    // A number written like "#0.0": as many decimals as the format has after
    // its point; an empty format writes the shortest form.
    static std::string FormatNumber(float value, const std::string& format);

protected:
    void OnCreated() override;
    void OnFirstFrame() override;

private:
    engine::Slider* Control();
    const engine::Slider* Control() const;
    void OnValueChanged(float next);
    void Report(float value);

    bool animating = false;
    engine::TweenHandle animation;
};
