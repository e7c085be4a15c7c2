/*
 * Lets the player switch a stage between its Easy and Hard tracks and reloads the game on a
 * change. Enabling copies the stage's mode into _levelMode, sets the toggles from it and
 * subscribes to them. A press then runs through CheckLevelMode to SetLevelMode, which stores the
 * mode and starts the load. _levelMode is the reference throughout: each toggle handler ends by
 * setting both toggles back to it.
 */
#include "ui/LevelModeSelecter.h"

#include "core/DataManager.h"
#include "core/GameConfig.h"
#include "core/GameStateManager.h"
#include "core/GameStatisticsRun.h"
#include "ui/LevelModeUI.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/Log.h"
#include "platform/ui/Toggle.h"
#include "ui/UIAnimation.h"
#include "ui/UIInGame.h"

using Velora::Data::StageData;

namespace {

constexpr std::string_view Tag = "LevelModeSelecter";

engine::Toggle* ToggleOf(const engine::Handle<LevelModeUI>& mode) {
    LevelModeUI* ui = mode.Get();
    return ui != nullptr ? ui->toggle.Get() : nullptr;
}

// Set silently, so that correcting a toggle does not call OnEasyChanged or OnHardChanged again.
void SetOn(const engine::Handle<LevelModeUI>& mode, bool on) {
    if (engine::Toggle* toggle = ToggleOf(mode)) toggle->SetIsOnWithoutNotify(on);
}

// Class members named Fill and Hide shadow this function and the next, so the methods call them
// with a leading ::.
void Fill(const engine::Handle<LevelModeUI>& mode, const StageData& stage, LevelMode level) {
    LevelModeUI* ui = mode.Get();
    if (ui == nullptr) return;
    const auto track = stage.getTrack(level);
    if (track) ui->FillData(track);
    else ui->SetActive(false);
}

void Hide(const engine::Handle<LevelModeUI>& mode) {
    if (LevelModeUI* ui = mode.Get()) ui->SetActive(false);
}

}  // namespace

void LevelModeSelecter::Visit(engine::FieldVisitor& v) {
    using Need = engine::FieldVisitor::Need;
    // BuildLevelMode wires no anim; Show and Hide do nothing without one.
    v("anim", anim, Need::Optional), v("easyMode", easyMode), v("hardMode", hardMode);
}

std::shared_ptr<StageData> LevelModeSelecter::currentStage() { return DataManager::CurrentStage(); }

// Reading also writes _levelMode. Called after Hard is turned on but before SetLevelMode(Hard), it
// would make that call see no change and skip the reload.
LevelMode LevelModeSelecter::levelMode() {
    if (const LevelModeUI* easy = easyMode.Get(); easy != nullptr && easy->isOn()) return _levelMode = LevelMode::Easy;
    if (const LevelModeUI* hard = hardMode.Get(); hard != nullptr && hard->isOn()) return _levelMode = LevelMode::Hard;
    return _levelMode;
}

// Compared with the stored mode, not with the toggles: a Hard toggle that
// has just been turned on already reads as Hard.
void LevelModeSelecter::SetLevelMode(LevelMode value) {
    if (value == _levelMode) return;
    _levelMode = value;
    const auto stage = currentStage();
    if (!stage) return;
    // Stored on the stage even if the track turns out locked or absent; only the event and the
    // reload depend on the track. Fill reads this value back on the next enable.
    stage->SetLevelMode(value);
    const auto track = stage->getTrack(value);
    if (!track || !track->isUnlocked) return;
    OnLevelModeChanged.Invoke(value);
    HoldWhileReloading();
    GameStateManager::LoadGame();
    engine::Log::Info(Tag, "OnLevelModeChanged: " + std::string(ToString(value)));
}

// The overlay would draw over the loading screen, and a press meanwhile
// would switch the stage under the load; the next enable fills it anew.
void LevelModeSelecter::HoldWhileReloading() {
    for (const auto* mode : {&easyMode, &hardMode})
        if (engine::Toggle* toggle = ToggleOf(*mode)) toggle->interactable = false;
    UIInGame::Hide();
}

// Easy is asked first, so with both toggles on the answer is Easy. The handlers therefore turn the
// other toggle off before calling this.
void LevelModeSelecter::CheckLevelMode() {
    if (const LevelModeUI* easy = easyMode.Get(); easy != nullptr && easy->isOn()) SetLevelMode(LevelMode::Easy);
    else if (const LevelModeUI* hard = hardMode.Get(); hard != nullptr && hard->isOn()) SetLevelMode(LevelMode::Hard);
}

void LevelModeSelecter::Show() {
    if (UIAnimation* animation = anim.Get()) animation->Show(nullptr, nullptr, false);
}

void LevelModeSelecter::Hide() {
    if (UIAnimation* animation = anim.Get()) animation->Hide(nullptr);
}

// The choice needs a config that places it in the game, the stage list flow and a stage with
// tracks. A run continued after a rebirth keeps its mode, so nothing is offered then.
bool LevelModeSelecter::IsOffered() {
    const GameConfig* config = DataManager::GameConfig();
    if (config == nullptr || config->gameShowLevelMode() != ShowGameLevelMode::InGame ||
        config->gameFlow() != GameMode::StageList)
        return false;
    const GameState continued = GameStatisticsRun::PlayStage;
    if (continued == GameState::RebornContinue || continued == GameState::RebornCheckPoint) return false;
    const auto stage = currentStage();
    return stage != nullptr && !stage->trackDatas.empty();
}

void LevelModeSelecter::OnEnabled() {
    // Each enable subscribes anew, so the list is emptied first and does not grow.
    listeners.clear();
    Fill();
    if (engine::Toggle* easy = ToggleOf(easyMode))
        listeners.push_back(easy->onValueChanged.Add([this](bool isOn) { OnEasyChanged(isOn); }));
    if (engine::Toggle* hard = ToggleOf(hardMode))
        listeners.push_back(hard->onValueChanged.Add([this](bool isOn) { OnHardChanged(isOn); }));
}

// The first song is left alone until it has been played once.
void LevelModeSelecter::Fill() {
    const auto stage = IsOffered() ? currentStage() : nullptr;
    if (stage) {
        // With other modes on the stage, _levelMode keeps its last value.
        if (stage->levelMode() == LevelMode::Easy || stage->levelMode() == LevelMode::Hard) _levelMode = stage->levelMode();
        ShowStoredMode();
    }
    // Without a Hard track there is nothing to choose, so both cells go. Index 0 with count 0
    // hides them too, while index 0 with count 1 shows them.
    if (!stage || !stage->getTrack(LevelMode::Hard) || (stage->index == 0 && stage->count == 0)) {
        ::Hide(easyMode);
        ::Hide(hardMode);
        return;
    }
    ::Fill(easyMode, *stage, LevelMode::Easy);
    ::Fill(hardMode, *stage, LevelMode::Hard);
}

void LevelModeSelecter::ShowStoredMode() {
    SetOn(easyMode, _levelMode == LevelMode::Easy);
    SetOn(hardMode, _levelMode == LevelMode::Hard);
}

// One toggle is on at a time, and it is the mode in use: a press on the mode
// in use, or on a mode still locked, leaves the toggles as they were.
void LevelModeSelecter::OnEasyChanged(bool isOn) {
    if (isOn) {
        SetOn(hardMode, false);
        CheckLevelMode();
    }
    // Pressing Easy while it is in use turns it off and skips the block above; this lights it
    // again.
    ShowStoredMode();
}

void LevelModeSelecter::OnHardChanged(bool isOn) {
    if (isOn) {
        SetOn(easyMode, false);
        if (LevelModeUI* hard = hardMode.Get()) {
            // The lock is read after this call, so an unlock made by it counts for the same press.
            hard->ValidateUnlock(true);
            if (hard->trackData && hard->trackData->isUnlocked) CheckLevelMode();
        }
    }
    // With Easy in use and Hard still locked, _levelMode is still Easy, so Hard goes off and Easy,
    // cleared above, comes back on.
    ShowStoredMode();
}
