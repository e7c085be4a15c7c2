#include "ui/UIToast.h"

#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"
#include "platform/engine/Time.h"

float UIToast::elapsedTime = 0.0f;
ToastType UIToast::toastType = ToastType::Loading;
UIAnimStatus UIToast::Status = UIAnimStatus::IsHide;
engine::Handle<UIToast> UIToast::instanceHandle;

namespace {
constexpr float NoticeSeconds = 3.0f;
constexpr float ErrorSeconds = 5.0f;
constexpr float UnlockSeconds = 5.0f;

const bool registered = [] {
    engine::StaticReset::Register(&UIToast::ResetStatics);
    return true;
}();
}  // namespace

void UIToast::ResetStatics() {
    (void)registered;
    elapsedTime = 0.0f;
    toastType = ToastType::Loading;
    Status = UIAnimStatus::IsHide;
    instanceHandle.Reset();
}

void UIToast::OnCreated() { instanceHandle = this; }

UIToast* UIToast::Require() {
    UIToast* self = instance();
    // Two blanks: the line the callers and their logs know.
    if (self == nullptr) engine::Log::Warning("UIToast", " instance NULL");
    return self;
}

void UIToast::ShowLoading(const std::string& mes, float timeAutoHide, const std::string& icon) {
    Show(mes, icon, ToastType::Loading, timeAutoHide);
}

void UIToast::ShowNotice(const std::string& mes) { Show(mes, "", ToastType::Notification, NoticeSeconds); }

void UIToast::ShowError(const std::string& mes) { Show(mes, "", ToastType::Error, ErrorSeconds); }

void UIToast::ShowUnlock(const std::string& mes, const std::string& icon) {
    Show(mes, icon, ToastType::Unlock, UnlockSeconds);
}

void UIToast::Show(const std::string& mes, const std::string& icon, ToastType type, float timeAutoHide) {
    UIToast* self = Require();
    if (self == nullptr) return;
    toastType = type;
    elapsedTime = timeAutoHide;
    self->message = mes;
    self->iconName = icon;
    self->blocker = type == ToastType::Loading;
    Status = UIAnimStatus::IsShow;
    engine::Log::InfoF("UIToast", "{}: {}", ToString(type), mes);
}

void UIToast::Hide(bool active) {
    UIToast* self = Require();
    if (self == nullptr) return;
    elapsedTime = 0.0f;
    if (active) self->blocker = false;
}

std::string UIToast::CurrentText() {
    const UIToast* self = instance();
    return self && Status != UIAnimStatus::IsHide ? self->message : std::string();
}

bool UIToast::BlockerActive() {
    const UIToast* self = instance();
    return self != nullptr && self->blocker;
}

// Counts scaled time: with the time scale at 0 (an ad on screen) a toast stays.
void UIToast::OnFrame() {
    if (Status == UIAnimStatus::IsHide) return;
    if (elapsedTime > 0.0f) elapsedTime -= engine::Time::deltaTime();
    if (elapsedTime <= 0.0f) Finish();
}

void UIToast::Finish() {
    message.clear();
    blocker = false;
    Status = UIAnimStatus::IsHide;
}
