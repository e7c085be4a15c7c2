#pragma once
// Base of the pressable controls: interactable (also through the groups
// above), and a tint of the target graphic while pressed or disabled.
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Handle.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiEvents.h"

#include <glm/vec4.hpp>

#include <memory>

namespace engine {

class Selectable : public Component, public UiPointerHandler {
public:
    bool interactable = true;
    Handle<Graphic> targetGraphic;
    glm::vec4 normalColor{1.0f};
    glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    // Interactable itself and under groups that all are.
    bool IsInteractable() const;
    bool pressed() const { return pressed_; }

    void OnPointerDown(const PointerEventData& data) override;
    void OnPointerUp(const PointerEventData& data) override;

protected:
    void OnFrame() override;
    // The graphic's own colour is kept; the tint multiplies it when drawn.
    glm::vec4 Tint() const;
    // For Clone: settings of another control; a target graphic on that
    // control's own object becomes the copy's own graphic.
    void CopySettings(const Selectable& from);

private:
    bool pressed_ = false;
    bool targetOwnGraphic_ = false;
};

class Button : public Selectable {
public:
    Event<> onClick;
    // Copies carry the settings, not the listeners.
    std::unique_ptr<Component> Clone() const override;
    void OnPointerClick(const PointerEventData& data) override;
    // What a click does, for keys and scripts.
    void Press();
};

}  // namespace engine
