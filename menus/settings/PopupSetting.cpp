/*
 * Opens and closes the settings popup, steps the language and hands the popup's controls to the
 * managers that use them. OnCreated registers the instance, wires the buttons and links the music,
 * quality and vibration managers; the drag slider goes to the input controller on the first frame
 * and whenever the popup is enabled. The static calls go through the registered instance: without
 * one, Show logs an error, Hide does nothing and Status reads as hidden.
 */
#include "menus/settings/PopupSetting.h"

#include "content/MusicManager.h"
#include "content/VibrationsController.h"
#include "gameplay/InputController.h"
#include "gameplay/QualityManager.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "services/LocalizedManager.h"
#include "ui/ComponentExtend.h"
#include "ui/UIAnimation.h"
#include "ui/UILocalizedText.h"
#include "ui/UISlider.h"
#include "ui/UIToggle.h"

#include <string>

namespace {
constexpr const char* Tag = "PopupSetting";
}  // namespace

void PopupSetting::OnCreated() {
    SetInstance(this);
    if (!anim) anim = ComponentExtend::Get<UIAnimation>(gameObject());
    engine::UiSystem::AddBackHandler(*this, [] { return PressBack(); });
    if (engine::Button* close = closeButton.Get()) close->onClick.Add(*this, [] { Hide(); });
    if (engine::Button* previous = languagePrevious.Get())
        previous->onClick.Add(*this, [] { LocalizedManager::NextLanguage(-1); });
    if (engine::Button* next = languageNext.Get()) next->onClick.Add(*this, [] { LocalizedManager::NextLanguage(1); });
    // The label is refreshed here rather than in the two button handlers, so a language set from
    // elsewhere shows as well.
    LocalizedManager::onSetLocalized.Add(*this, [this](bool) { ShowLanguage(); });
    LinkManagers();
}

// The managers are made before the screens and read their controls on their
// first frame, which comes after this.
void PopupSetting::LinkManagers() {
    if (MusicManager* music = MusicManager::instance()) {
        music->latencySlider = latencySlider;
        music->musicToggle = musicToggle;
    }
    if (QualityManager* quality = QualityManager::instance()) {
        quality->graphicSlider = graphicSlider;
        quality->qualityStatus = qualityStatus;
    }
    // The manager holds a UIToggle handle while this field is a UIVibrate one, so the handle is
    // made anew from the pointer.
    if (VibrationsController* vibration = VibrationsController::Instance())
        vibration->vibrationsToggle = engine::Handle<UIToggle>(vibrationToggle.Get());
}

// Runs more than once, and does nothing while no input controller exists.
void PopupSetting::LinkInput() {
    if (InputController* input = InputController::controller()) input->SetScaleSlider(dragSlider.Get());
}

void PopupSetting::OnFirstFrame() {
    LinkInput();
    ShowLanguage();
}

// A drag input made after the first frame still gets the setting.
void PopupSetting::OnEnabled() { LinkInput(); }

void PopupSetting::ShowLanguage() {
    engine::Text* label = languageName.Get();
    if (label == nullptr) return;
    // With no current language the label falls back to the English name.
    const LocalizationCode* current = LocalizedManager::Current();
    label->text = current ? std::string(current->name) : std::string(LocalizedManager::English);
}

void PopupSetting::Show() {
    PopupSetting* self = instance();
    UIAnimation* popup = self ? self->anim.Get() : nullptr;
    if (popup == nullptr) {
        engine::Log::Error(Tag, "no settings popup");
        return;
    }
    self->ShowLanguage();
    popup->Show(nullptr, nullptr, true);
}

void PopupSetting::Hide() {
    PopupSetting* self = instance();
    if (UIAnimation* popup = self ? self->anim.Get() : nullptr) popup->Hide();
}

UIAnimStatus PopupSetting::Status() {
    const PopupSetting* self = instance();
    const UIAnimation* popup = self ? self->anim.Get() : nullptr;
    return popup ? popup->Status() : UIAnimStatus::IsHide;
}

// A popup still animating in counts as open. When it is hidden or on its way out the result is
// false, meaning the key was not used here.
bool PopupSetting::PressBack() {
    const UIAnimStatus now = Status();
    if (now != UIAnimStatus::IsShow && now != UIAnimStatus::IsAnimationShow) return false;
    Hide();
    return true;
}

// Sets no limit of its own; the range belongs to the control. With the latency step of 5, a value
// of 100 asks for 105. The slider is null when a step button's handle no longer finds it.
void PopupSetting::Step(UISlider* slider, float step) {
    if (slider != nullptr) slider->SetValue(slider->Value() + step);
}

void PopupSetting::Visit(engine::FieldVisitor& v) {
    using Need = engine::FieldVisitor::Need;
    // Without one the popup takes its own object's.
    v("anim", anim, Need::Optional);
    v("musicToggle", musicToggle), v("vibrationToggle", vibrationToggle);
    v("graphicSlider", graphicSlider), v("qualityStatus", qualityStatus);
    v("latencySlider", latencySlider), v("dragSlider", dragSlider);
    v("languageName", languageName), v("closeButton", closeButton);
    v("languagePrevious", languagePrevious), v("languageNext", languageNext);
}
