/*
 * Turns note hits into device vibrations and keeps the stored on/off setting in step with its
 * switch on screen. A hit comes in through PlayerController's event, has to pass the setting and
 * the delay, and its road segment then picks the impact. The setting goes through isOn and
 * SetIsOn, which share a cached copy of the preference. The switch's listener is attached once and
 * stays; toggleListening decides whether its calls count.
 */
#include "content/VibrationsController.h"

#include "content/NoteData.h"
#include "gameplay/PlayerController.h"
#include "level/LevelMaths.h"
#include "level/RoadSegmentData.h"
#include "platform/engine/Time.h"
#include "platform/sdk/Haptics.h"
#include "platform/store/Preferences.h"
#include "services/AnalyticsManager.h"
#include "ui/UIToggle.h"

#include <string>

// -1 marks both an unread cache and a preference never stored, so until a value is set each call
// asks the preferences again.
int VibrationsController::isOn() {
    if (_isOn == -1) _isOn = engine::Preferences::GetInt(std::string(PrefKey), -1);
    return _isOn;
}

// An unchanged value returns early: nothing is saved and no confirming vibration runs.
void VibrationsController::SetIsOn(int value) {
    if (isOn() == value) return;
    _isOn = value;
    engine::Preferences::SetInt(std::string(PrefKey), value);
    engine::Preferences::Save();
    if (value > 0) TriggerDefault();
}

void VibrationsController::Vibrate() {
    VibrationsController* self = Instance();
    if (self != nullptr && self->isOn() > 0) self->TriggerVibrate();
}

// A setting never stored (-1) shows as off. The earlier toggleListening is put back, so a call
// while disabled does not make the switch listen.
void VibrationsController::CheckIsOn() {
    UIToggle* toggle = vibrationsToggle.Get();
    if (toggle == nullptr) return;
    // Showing the setting is not a player's change.
    const bool listening = toggleListening;
    toggleListening = false;
    toggle->SetIsOn(isOn() > 0);
    toggleListening = listening;
}

void VibrationsController::OnInstanceCreated() {
    PlayerController::OnPlayerHitSuccess.Add(*this, [this](int segmentIndex, NoteComponent&, bool isPerfect) {
        OnPlayerHitSuccess(segmentIndex, nullptr, isPerfect);
    });
}

void VibrationsController::OnEnabled() { BindToggle(); }

void VibrationsController::BindToggle() {
    UIToggle* toggle = vibrationsToggle.Get();
    if (toggle == nullptr) return;
    CheckIsOn();
    // Enabling can happen many times; toggleBound keeps a second listener from being added, which
    // would handle one change twice. The handle is tested because the switch may outlive this
    // controller.
    if (!toggleBound) {
        toggleBound = true;
        engine::Handle<VibrationsController> self = this;
        toggle->OnChangedAction([self](bool on) {
            if (self && self->toggleListening) self->OnToggleChanged(on);
        });
    }
    toggleListening = true;
}

void VibrationsController::OnDisabled() { toggleListening = false; }

void VibrationsController::OnFirstFrame() {
    lastTime = engine::Time::time();
    // Screens built after this controller link the switch before the first frame.
    if (!toggleListening) BindToggle();
}

void VibrationsController::OnToggleChanged(bool on) {
    SetIsOn(on ? 1 : 0);
    AnalyticsManager::LogEvent("VibrateToggle", {{"value_change", on}});
}

void VibrationsController::OnPlayerHitSuccess(int segmentIndex, const NoteData* /*note*/, bool /*isPerfect*/) {
    if (isOn() <= 0) return;
    const double now = engine::Time::time();
    // With the default delay of 0.1, a hit at 5.00 blocks one at 5.05 but not one at 5.12. A
    // blocked hit leaves lastTime alone, so a dense run of notes still vibrates at intervals.
    if (now - lastTime <= vibrationDelay) return;
    // Taken before the segment is read: a hit without vibration blocks too.
    lastTime = now;
    const RoadSegmentData* segment = LevelMaths::GetSegmentData(segmentIndex);
    if (segment == nullptr) return;
    switch (segment->vibrations) {
        case 1: TriggerLightImpact(); break;
        case 2: TriggerMediumImpact(); break;
        case 3: TriggerHeavyImpact(); break;
        default: break;
    }
}

void VibrationsController::TriggerDefault() { engine::Haptics::Vibrate(); }
void VibrationsController::TriggerVibrate() { engine::Haptics::Vibrate(); }
void VibrationsController::TriggerSelection() { engine::Haptics::Play(engine::HapticType::Selection); }
void VibrationsController::TriggerSuccess() { engine::Haptics::Play(engine::HapticType::Success); }
void VibrationsController::TriggerWarning() { engine::Haptics::Play(engine::HapticType::Warning); }
void VibrationsController::TriggerFailure() { engine::Haptics::Play(engine::HapticType::Failure); }
void VibrationsController::TriggerLightImpact() { engine::Haptics::Play(engine::HapticType::LightImpact); }
void VibrationsController::TriggerMediumImpact() { engine::Haptics::Play(engine::HapticType::MediumImpact); }
void VibrationsController::TriggerHeavyImpact() { engine::Haptics::Play(engine::HapticType::HeavyImpact); }
