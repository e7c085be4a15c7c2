#pragma once
#include "core/LevelMode.h"
#include "core/StageData.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Subscription.h"

#include <memory>
#include <vector>

class LevelModeUI;
class UIAnimation;

// The Easy / Hard choice for the current song, shown in game before the run
// starts when the configuration offers it there. Filled each time it is
// enabled; choosing an unlocked mode switches the stage to it and reloads
// the song.
class LevelModeSelecter : public engine::Component {
public:
    using LevelModeChangedDelegate = engine::Event<LevelMode>;

    engine::Handle<UIAnimation> anim;
    engine::Handle<LevelModeUI> easyMode;
    engine::Handle<LevelModeUI> hardMode;
    LevelModeChangedDelegate OnLevelModeChanged;

    static std::shared_ptr<Velora::Data::StageData> currentStage();

    // The mode of the toggle that is on (which the stored mode then takes),
    // else the stored one.
    LevelMode levelMode();
    // A new mode goes to the current stage; when that stage has an unlocked
    // track of it the song reloads in it.
    void SetLevelMode(LevelMode value);
    void CheckLevelMode();
    void Show();
    void Hide();

    // Whether the configuration, the run and the current stage let the
    // choice be offered at all.
    static bool IsOffered();

    void Visit(engine::FieldVisitor& v) override;

protected:
    void OnEnabled() override;

private:
    void Fill();
    // Both toggles show the stored mode, without running listeners.
    void ShowStoredMode();
    void HoldWhileReloading();
    void OnEasyChanged(bool isOn);
    void OnHardChanged(bool isOn);

    LevelMode _levelMode = LevelMode::Easy;
    // What this component added to the toggles' change events.
    std::vector<engine::Subscription> listeners;
};
