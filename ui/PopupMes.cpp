#include "ui/PopupMes.h"

#include "platform/engine/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "ui/ComponentExtend.h"
#include "ui/TransformExtend.h"

#include <utility>

bool PopupMes::CanHideOnHardwareButtonClick = true;
PopupMes::Action PopupMes::actionOnHide;

namespace {
const engine::StaticReset::Entry resetStatics{&PopupMes::ResetStatics};

void SetLabel(const engine::Handle<engine::Text>& label, const std::string& text) {
    if (engine::Text* t = label.Get()) t->text = text;
}
}  // namespace

void PopupMes::ResetStatics() {
    CanHideOnHardwareButtonClick = true;
    actionOnHide = nullptr;
}

void PopupMes::OnCreated() {
    SetInstance(this);
    if (!anim) anim = ComponentExtend::Get<UIAnimation>(gameObject());
    // A request that waited is shown once the box is down, whoever hid it: a
    // screen switch hides every popup through its animation alone, and the
    // box's own late frame stops while it is hidden. Next update: the hide is
    // still finishing here.
    if (UIAnimation* box = anim.Get())
        box->OnHideCompleted().Add(*this, [] { engine::TweenManager::DelayedCall(0.0f, [] { ShowPending(); }, true); });
    // The back key reaches the box before the game's own handler.
    engine::UiSystem::AddBackHandler(*this, [] { return PressBack(); });
}

void PopupMes::Show(const std::string& title, const std::string& message, const std::string& confirmButton,
                    Action onConfirm, const std::string& cancelButton, Action onCancel, bool canHideOnHardwareButton) {
    PopupMes* self = instance();
    if (self == nullptr) {
        engine::Log::Error("", "PopupMes NULL");
        return;
    }
    Request next{title, message, confirmButton, cancelButton, std::move(onConfirm), std::move(onCancel),
                 canHideOnHardwareButton};
    engine::Log::InfoF("PopupMes", "{}: {}", title, message);
    if (IsAnimation()) {
        // Kept for when the box has settled; a later request replaces it.
        if (self->pending) engine::Log::WarningF("PopupMes", "Replaced waiting message: {}", self->pending->title);
        self->pending = std::move(next);
        return;
    }
    self->Apply(std::move(next));
}

void PopupMes::Bind(engine::Button* button, Action action) {
    if (button == nullptr) return;
    button->onClick.Clear();
    button->onClick.AddForever([action = std::move(action)] { Press(action); });
}

void PopupMes::Apply(Request next) {
    CanHideOnHardwareButtonClick = next.canHideOnHardwareButton;
    request = std::move(next);
    SetLabel(titleLabel, request.title);
    SetLabel(messageLabel, request.message);
    SetLabel(confirmButtonContent, request.confirm);
    Bind(confirmButton.Get(), request.onConfirm);
    if (engine::Button* cancel = cancelButton.Get()) {
        cancel->gameObject().SetActive(!request.cancel.empty());
        if (!request.cancel.empty()) {
            SetLabel(cancelButtonContent, request.cancel);
            Bind(cancel, request.onCancel);
        }
    }
    UIAnimation* box = anim.Get();
    if (box == nullptr) return;
    const engine::Handle<PopupMes> self(this);
    auto refresh = [self] {
        if (PopupMes* mes = self.Get()) TransformExtend::RefreshContentFitter(engine::RectTransform::Of(&mes->gameObject()));
    };
    box->Show(refresh, refresh, true);
}

void PopupMes::Hide() {
    PopupMes* self = instance();
    UIAnimation* box = self ? self->anim.Get() : nullptr;
    if (box == nullptr) return;
    box->Hide([] {
        if (actionOnHide) std::exchange(actionOnHide, nullptr)();
    });
}

void PopupMes::ShowPending() {
    PopupMes* self = instance();
    if (self == nullptr || !self->pending || Status() != UIAnimStatus::IsHide) return;
    Request next = std::move(*self->pending);
    self->pending.reset();
    self->Apply(std::move(next));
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
    const UIAnimStatus status = Status();
    if (status != UIAnimStatus::IsShow && status != UIAnimStatus::IsAnimationHide) return false;
    // A later press before the hide ends replaces the stored action.
    actionOnHide = action;
    Hide();
    return true;
}

bool PopupMes::PressConfirm() {
    const PopupMes* self = instance();
    if (self == nullptr) return false;
    return Press(self->request.onConfirm);
}

bool PopupMes::PressCancel() {
    const PopupMes* self = instance();
    return self != nullptr && self->hasCancelButton() && Press(self->request.onCancel);
}

bool PopupMes::PressBack() {
    if (Status() != UIAnimStatus::IsShow || !CanHideOnHardwareButtonClick) return false;
    Hide();
    return true;
}

void PopupMes::OnLateFrame() {
    // A request that waited is shown once the box is down, so the one on
    // screen is read first.
    ShowPending();
}

void PopupMes::Visit(engine::FieldVisitor& v) {
    using Need = engine::FieldVisitor::Need;
    // Without one the box takes its own object's.
    v("anim", anim, Need::Optional);
    v("titleLabel", titleLabel), v("messageLabel", messageLabel);
    v("confirmButton", confirmButton), v("confirmButtonContent", confirmButtonContent);
    v("cancelButton", cancelButton), v("cancelButtonContent", cancelButtonContent);
}
