/*
 * Decides whether a control can be pressed and tints its target graphic to show it. Pointer events
 * set the pressed flag, and OnFrame writes the matching tint to the graphic.
 */
#include "platform/ui/Selectable.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/CanvasGroup.h"

namespace engine {

bool Selectable::IsInteractable() const {
    if (!interactable) return false;
    for (const Transform* t = &transform(); t != nullptr; t = t->parent()) {
        // One enabled group that is not interactable, on the object itself or above it, is enough;
        // a disabled group is passed over.
        const auto* group = t->gameObject().GetComponent<CanvasGroup>();
        if (group && group->enabled() && !group->interactable) return false;
    }
    return true;
}

void Selectable::OnPointerDown(const PointerEventData&) { pressed_ = IsInteractable(); }

void Selectable::OnPointerUp(const PointerEventData&) { pressed_ = false; }

glm::vec4 Selectable::Tint() const {
    if (!IsInteractable()) return disabledColor;
    return pressed_ ? pressedColor : normalColor;
}

void Selectable::OnFrame() {
    if (targetOwnGraphic_ && !targetGraphic) targetGraphic = gameObject().GetComponent<Graphic>();
    if (Graphic* graphic = targetGraphic.Get()) graphic->tint = Tint();
}

void Selectable::CopySettings(const Selectable& from) {
    SetEnabled(from.enabled());
    interactable = from.interactable;
    normalColor = from.normalColor;
    pressedColor = from.pressedColor;
    disabledColor = from.disabledColor;
    const Graphic* target = from.targetGraphic.Get();
    // Copying the handle would leave the copy tinting the original's graphic, so the copy finds
    // its own in OnFrame, once it is on an object.
    targetOwnGraphic_ = from.targetOwnGraphic_ || (target != nullptr && &target->gameObject() == &from.gameObject());
    if (!targetOwnGraphic_) targetGraphic = from.targetGraphic;
}

std::unique_ptr<Component> Button::Clone() const {
    auto copy = std::make_unique<Button>();
    copy->CopySettings(*this);
    return copy;
}

void Button::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) Press();
}

// Does not ask IsInteractable; OnPointerClick does that before calling here.
void Button::Press() { onClick.Invoke(); }

}  // namespace engine
