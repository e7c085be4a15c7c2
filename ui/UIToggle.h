#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Handle.h"
#include "platform/engine/StaticInstance.h"

#include <functional>
#include <string>

class UILocalizedText;
namespace engine {
class Toggle;
}

// An on/off switch whose state survives restarts in the integer preference
// named after its scene object (1 on, 0 off) and is reported to analytics
// once when created and on every change. The instance is the one made last.
class UIToggle : public engine::Component, public engine::StaticInstance<UIToggle> {
public:
    using ChangedAction = std::function<void(bool)>;

    // The toggle of the same object when not set; one is added when there is none.
    engine::Handle<engine::Toggle> toggle;
    // Status label whose localisation key follows the state; may be absent.
    engine::Handle<UILocalizedText> status;
    std::string keyOn = "On";
    std::string keyOff = "Off";
    bool autoSaveLoad = true;
    engine::Event<> isOnEvent;
    engine::Event<> isOffEvent;

    bool isOn() const;
    // Changes the control, which raises its own change event.
    void SetIsOn(bool value);
    // Listeners hear the new state on every change.
    virtual void OnChangedAction(ChangedAction action);
    void UpdateStatus();

protected:
    void OnCreated() override;
    void OnFirstFrame() override;
    virtual void OnValueChanged(bool value);

private:
};

// The vibration switch: a toggle that adds nothing.
class UIVibrate : public UIToggle {};
