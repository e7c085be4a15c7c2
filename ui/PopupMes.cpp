#include "ui/PopupMes.h"

#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"
#include "platform/input/Input.h"
#include "ui/ComponentExtend.h"

#include <utility>

bool PopupMes::CanHideOnHardwareButtonClick = true;
PopupMes::Action PopupMes::actionOnHide;
engine::Handle<PopupMes> PopupMes::instanceHandle;

namespace {
const bool registered = [] {
    engine::StaticReset::Register(&PopupMes::ResetStatics);
    return true;
}();
}  // namespace

void PopupMes::ResetStatics() {
    (void)registered;
    CanHideOnHardwareButtonClick = true;
    actionOnHide = nullptr;
    instanceHandle.Reset();
}

void PopupMes::OnCreated() {
    instanceHandle = this;
    if (!anim) anim = ComponentExtend::Get<UIAnimation>(gameObject());
}

void PopupMes::Show(const std::string& title, const std::string& message, const std::string& confirmButton,
                    Action onConfirm, const std::string& cancelButton, Action onCancel, bool canHideOnHardwareButton) {
    PopupMes* self = instance();
    if (self == nullptr) {
        engine::Log::Error("", "PopupMes NULL");
        return;
    }
    // The box never queues.
    if (IsAnimation()) return;
    CanHideOnHardwareButtonClick = canHideOnHardwareButton;
    self->titleText = title;
    self->messageText = message;
    self->confirmText = confirmButton;
    self->confirmAction = std::move(onConfirm);
    self->cancelText = cancelButton;
    self->cancelAction = std::move(onCancel);
    engine::Log::InfoF("PopupMes", "{}: {}", title, message);
    if (UIAnimation* box = self->anim.Get()) box->Show(nullptr, nullptr, true);
}

void PopupMes::Hide() {
    PopupMes* self = instance();
    UIAnimation* box = self ? self->anim.Get() : nullptr;
    if (box == nullptr) return;
    box->Hide([] {
        if (actionOnHide) std::exchange(actionOnHide, nullptr)();
    });
}

UIAnimStatus PopupMes::Status() {
    const PopupMes* self = instance();
    const UIAnimation* box = self ? self->anim.Get() : nullptr;
    return box ? box->Status() : UIAnimStatus::IsHide;
}

bool PopupMes::IsAnimation() {
    const PopupMes* self = instance();
    const UIAnimation* box = self ? self->anim.Get() : nullptr;
    return box != nullptr && box->IsAnimation();
}

bool PopupMes::Press(const Action& action) {
    if (Status() != UIAnimStatus::IsShow) return false;
    // A later press before the hide ends replaces the stored action.
    actionOnHide = action;
    Hide();
    return true;
}

bool PopupMes::PressConfirm() {
    const PopupMes* self = instance();
    return self != nullptr && Press(self->confirmAction);
}

bool PopupMes::PressCancel() {
    const PopupMes* self = instance();
    return self != nullptr && self->hasCancelButton() && Press(self->cancelAction);
}

bool PopupMes::PressBack() {
    if (Status() != UIAnimStatus::IsShow || !CanHideOnHardwareButtonClick) return false;
    Hide();
    return true;
}

void PopupMes::OnLateFrame() {
    if (engine::Input::GetKeyDown(engine::Key::Back)) PressBack();
}
