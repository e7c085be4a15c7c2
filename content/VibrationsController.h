#pragma once
#include "core/BaseSingleton.h"
#include "platform/engine/Handle.h"

#include <string_view>

struct NoteData;
class UIToggle;

// Vibrates on note hits with the strength of the hit's road segment, at most
// once per vibrationDelay of game time, and keeps the player's setting.
class VibrationsController : public BaseSingleton<VibrationsController> {
public:
    static constexpr std::string_view PrefKey = "VibrationsController";

    engine::Handle<UIToggle> vibrationsToggle;
    float vibrationDelay = 0.1f;
    double lastTime = 0.0;

    // Above 0 on; 0 or below off; -1 while never set.
    int isOn();
    // A new value is stored; switching on vibrates once as a confirmation.
    void SetIsOn(int value);

    static void Vibrate();
    void CheckIsOn();

    // The note contact handler: the ball's controller raises it for every
    // contacted note.
    void OnPlayerHitSuccess(int segmentIndex, const NoteData* note, bool isPerfect);

    virtual void TriggerDefault();
    virtual void TriggerVibrate();
    virtual void TriggerSelection();
    virtual void TriggerSuccess();
    virtual void TriggerWarning();
    virtual void TriggerFailure();
    virtual void TriggerLightImpact();
    virtual void TriggerMediumImpact();
    virtual void TriggerHeavyImpact();

protected:
    void OnInstanceCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFirstFrame() override;

private:
    void BindToggle();
    void OnToggleChanged(bool on);

    int _isOn = -1;
    bool toggleBound = false;
    // True while the toggle listens; the toggle offers no way to remove a listener.
    bool toggleListening = false;
};
