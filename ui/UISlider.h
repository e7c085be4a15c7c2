#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"

#include <functional>

// A settings slider whose raw value survives restarts in the float
// preference named after its scene object and whose every change is sent
// as an analytics event of that name. The engine has no slider control yet,
// so the wrapper holds the value and its change event itself.
class UISlider : public engine::Component {
public:
    using ChangedAction = std::function<void(float)>;

    // Between the raw value and the shown or scaled value.
    float scaleValue = 1.0f;
    bool autoSaveLoad = true;

    // Listeners hear the new raw value on every change.
    void OnChangedAction(ChangedAction action);

    float Value() const { return value; }
    // Clamped to the bounds; raises the change event when the value differs.
    void SetValue(float next);
    float ScaleValue() const { return value * scaleValue; }
    void SetScaleValue(float scaled) { SetValue(scaled / scaleValue); }
    float MinValue() const { return minValue; }
    float MaxValue() const { return maxValue; }
    void SetMinValue(float bound);
    void SetMaxValue(float bound);
    float MinScaleValue() const { return minValue * scaleValue; }
    float MaxScaleValue() const { return maxValue * scaleValue; }

protected:
    void OnCreated() override;

private:
    void OnValueChanged(float next);

    float value = 0.0f;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    engine::Event<float> onValueChanged;
};
