#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Handle.h"

#include <functional>
#include <string>

class UILocalizedText;

// An on/off switch whose state survives restarts in the integer preference
// named after its scene object (1 on, 0 off) and is reported to analytics.
// The engine has no toggle control yet, so the wrapper holds the state.
class UIToggle : public engine::Component {
public:
    using ChangedAction = std::function<void(bool)>;

    // Status label whose localisation key follows the state; may be absent.
    engine::Handle<UILocalizedText> status;
    std::string keyOn = "On";
    std::string keyOff = "Off";
    bool autoSaveLoad = true;

    bool isOn() const { return on; }
    // Raises the change event when the state differs.
    void SetIsOn(bool value);
    // Listeners hear the new state on every change.
    void OnChangedAction(ChangedAction action);
    void UpdateStatus();

protected:
    void OnCreated() override;
    void OnFirstFrame() override;
    virtual void OnValueChanged(bool value);

private:
    bool on = false;
    engine::Event<bool> onValueChanged;
};
