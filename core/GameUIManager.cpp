#include "core/GameUIManager.h"

#include "content/LoadGameContent.h"
#include "content/MusicManager.h"
#include "content/SoundFxManager.h"
#include "core/DataManager.h"
#include "menus/result/UIGameOver.h"
#include "ui/PopupMes.h"
#include "ui/UIAnimation.h"
#include "ui/UIInGame.h"
#include "ui/UILoadGame.h"
#include "ui/UIManager.h"
#include "platform/engine/Handle.h"
#include "platform/engine/StaticReset.h"

#include "platform/engine/GameObject.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Text.h"

#include <array>

namespace {
const engine::StaticReset::Entry resetStatics{&GameUIManager::ResetStatics};
}

engine::Event<> GameUIManager::OnStageListUpdated;
engine::Event<FileStatus, const std::string&> GameUIManager::OnStageLoadFailed;
GameUIManager::StageLoader GameUIManager::stageLoader;
std::function<void(GameUIManager::Callback, GameUIManager::Callback)> GameUIManager::showRatePopup;
std::function<void(int)> GameUIManager::showFeedback;
std::vector<GameUIManager::PanelEntry> GameUIManager::panels;
std::vector<GameUIManager::OwnHideEntry> GameUIManager::ownHides;

void GameUIManager::ResetStatics() {
    playFirstStageOnFirstStart = true;
    userEvent.clear();
    OnStageListUpdated.Clear();
    OnStageLoadFailed.Clear();
    stageLoader = nullptr;
    showRatePopup = nullptr;
    showFeedback = nullptr;
    panels.clear();
    ownHides.clear();
    ratePopupShowed = false;
}

namespace {

using Flow = GameUIManager::Flow;
using ScreenFlow = GameUIManager::ScreenFlow;
constexpr unsigned None = 0;
constexpr unsigned LoadGame = GameUIManager::Loading;
constexpr unsigned InGame = GameUIManager::Overlay;
constexpr unsigned Version = GameUIManager::VersionLabel;
constexpr unsigned Main = GameUIManager::MainScreen;
constexpr unsigned Result = GameUIManager::Result;
constexpr unsigned Popups = GameUIManager::Popups;

// Which screens each state hides and shows. The version label belongs to
// the menus: it would sit over the road for the whole run.
constexpr std::array<ScreenFlow, 12> Flows{{
    {GameState::Idle, Flow::Any, LoadGame | Result, Version, false},
    {GameState::Idle, Flow::StageList, InGame, Main, false},
    {GameState::Shop, Flow::Any, None, Version, false},
    {GameState::Shop, Flow::StageList, Main, None, false},
    {GameState::Shop, Flow::HyperCasual, InGame, None, false},
    {GameState::Init, Flow::Any, Version | Popups, None, false},
    {GameState::Ready, Flow::Any, LoadGame | Main, InGame, true},
    {GameState::WaitGameOver, Flow::Any, Result, None, false},
    {GameState::GameOver, Flow::Any, InGame, None, false},
    {GameState::Complete, Flow::Any, InGame, None, false},
    {GameState::RebornContinue, Flow::Any, Result, None, false},
    {GameState::RebornCheckPoint, Flow::Any, Result, None, false},
}};

Flow CurrentFlow() { return GameUIManager::NoMenuFlow() ? Flow::HyperCasual : Flow::StageList; }

void ShowVersion(bool shown) {
    const UIManager* manager = UIManager::instance();
    if (manager == nullptr) return;
    for (const auto& label : manager->versionBuildTexts)
        if (engine::Text* text = label.Get()) text->gameObject().SetActive(shown);
}

UIAnimation* MainAnim() {
    const GameUIManager* manager = GameUIManager::instance();
    return manager ? manager->mainScreen.Get() : nullptr;
}

// Also while it is still going: a quick return from the shop must not
// leave the list hidden.
void ShowMain() {
    UIAnimation* main = MainAnim();
    if (main == nullptr) return;
    const UIAnimStatus status = main->Status();
    if (status == UIAnimStatus::IsHide || status == UIAnimStatus::IsAnimationHide) main->Show();
}

void HideMain() {
    if (UIAnimation* main = MainAnim()) main->Hide();
}

// The animations only: a popup's own hide may change the state, which a
// new run must not see. A message box that waits for an answer (a save
// that failed on closing) stays: nothing else would ever close it.
void HidePopups() {
    const PopupMes* box = PopupMes::instance();
    const UIAnimation* mustAnswer = box != nullptr && !PopupMes::CanHideOnHardwareButtonClick ? box->anim.Get() : nullptr;
    for (const auto& popup : UIManager::PopupList) {
        UIAnimation* animation = popup.Get();
        if (animation == nullptr || animation == mustAnswer || animation->Status() == UIAnimStatus::IsHide) continue;
        animation->Hide();
    }
}

struct ScreenSwitch {
    unsigned screen;
    void (*hide)();
    void (*show)();
};

constexpr std::array<ScreenSwitch, 6> Switches{{
    {LoadGame, [] { UILoadGame::Hide(); }, [] { UILoadGame::Init(true, nullptr); }},
    {InGame, [] { UIInGame::Hide(); }, [] { UIInGame::Show(); }},
    {Version, [] { ShowVersion(false); }, [] { ShowVersion(true); }},
    {Main, HideMain, ShowMain},
    {Result, [] { GameUIManager::HidePanel(GameUIManager::Panel::Result); }, [] {}},
    {Popups, HidePopups, [] {}},
}};

}  // namespace

std::vector<ScreenFlow> GameUIManager::ScreensOf(GameState state) {
    const Flow flow = CurrentFlow();
    std::vector<ScreenFlow> rows;
    for (const ScreenFlow& row : Flows)
        if (row.state == state && (row.flow == Flow::Any || row.flow == flow)) rows.push_back(row);
    return rows;
}

void GameUIManager::ShowScreens(GameState state) {
    for (const ScreenFlow& row : ScreensOf(state)) {
        if (row.afterLoading) StartRoutine(DOAfterLoading(row));
        else Apply(row);
    }
}

// Hides before it shows: a screen that takes another's place is never
// drawn under it.
void GameUIManager::Apply(const ScreenFlow& row) {
    for (const ScreenSwitch& screen : Switches)
        if (row.hide & screen.screen) screen.hide();
    for (const ScreenSwitch& screen : Switches)
        if (row.show & screen.screen) screen.show();
}

engine::Routine GameUIManager::DOAfterLoading(ScreenFlow row) {
    while (UILoadGame::currentProcess < 1.0f) {
        UILoadGame::Process(0.0f, 1.0f, -1.0f, "");
        co_await engine::NextFrame();
    }
    Apply(row);
}

// Play is also where a run's music, started silently by the level, is let
// be heard; a pause holds the song and the road's effects where they are.
void GameUIManager::PlayGame() {
    MusicManager::UnPause(0.0f);
    SoundFxManager::ResumeEffects();
}

void GameUIManager::ResumeGame() { PlayGame(); }

void GameUIManager::PauseGame() {
    MusicManager::Pause();
    SoundFxManager::PauseEffects();
}

void GameUIManager::RestartGame() {
    engine::TweenManager::DelayedCall(RestartDelay, [] { GameStateManager::Init(); }, true).SetTarget(this);
}

void GameUIManager::LoadGame() {
    const engine::Handle<GameUIManager> self(this);
    auto answer = [self](FileStatus status, const std::string& message) {
        if (GameUIManager* me = self.Get()) me->OnContentLoaded(status, message);
    };
    if (stageLoader) stageLoader(DataManager::CurrentStage(), std::move(answer));
    else LoadGameContent::PrepairDataToPlay(DataManager::CurrentStage(), std::move(answer));
}

void GameUIManager::NextGame() { GameStateManager::LoadGame(); }

// These change the state again from inside a state's announcement, so this
// manager must hear each state after the core manager, which sets up the
// continue on the same state; the scene creates it later for that
// (GameCoreManagerTest shows a continue lost the other way round).
void GameUIManager::RebornContinueGame() {
    ShowScreens(GameState::RebornContinue);
    GameStateManager::Init();
}

void GameUIManager::RebornCheckPointGame() {
    ShowScreens(GameState::RebornCheckPoint);
    GameStateManager::Init();
}

void GameUIManager::ReadyGame() { ShowScreens(GameState::Ready); }

// Without a menu there is nothing to rest on: the next song loads at once.
void GameUIManager::IdleGame() {
    ShowScreens(GameState::Idle);
    if (CurrentFlow() == Flow::HyperCasual) GameStateManager::LoadGame();
}

void GameUIManager::WaitingGameOver() { ShowScreens(GameState::WaitGameOver); }

void GameUIManager::ShopGame() { ShowScreens(GameState::Shop); }

void GameUIManager::InitGame() { ShowScreens(GameState::Init); }

void GameUIManager::GameOver() {
    ShowScreens(GameState::GameOver);
    UIGameOver::Show(GameState::GameOver);
}

void GameUIManager::CompleteGame() {
    ShowScreens(GameState::Complete);
    UIGameOver::Show(GameState::Complete);
}

// --- the panels built elsewhere ----------------------------------------------------

void GameUIManager::SetPanel(Panel panel, const engine::Component& owner, PanelHooks hooks) {
    std::erase_if(panels, [panel](const PanelEntry& entry) { return entry.panel == panel; });
    panels.push_back({panel, engine::Handle<const engine::Component>(&owner), std::move(hooks)});
}

void GameUIManager::SetOwnHide(const UIAnimation& popup, const engine::Component& owner, Callback hide) {
    std::erase_if(ownHides, [&popup](const OwnHideEntry& entry) { return entry.popup.Get() == &popup; });
    ownHides.push_back({engine::Handle<const UIAnimation>(&popup), engine::Handle<const engine::Component>(&owner),
                        std::move(hide)});
}

bool GameUIManager::HidePanel(Panel panel) {
    for (const PanelEntry& entry : panels) {
        if (entry.panel != panel || !entry.owner || !entry.hooks.hide) continue;
        if (entry.hooks.shown && !entry.hooks.shown()) return false;
        entry.hooks.hide();
        return true;
    }
    return false;
}

// --- operations bound to interface controls ---------------------------------------

bool GameUIManager::NoMenuFlow() {
    const ::GameConfig* config = DataManager::GameConfig();
    return config != nullptr && config->gameFlow() != GameMode::StageList;
}

::GameConfig* GameUIManager::gameConfig() { return DataManager::GameConfig(); }

::UserData& GameUIManager::userData() { return DataManager::UserData(); }

void GameUIManager::SetGameStageNone() { GameStateManager::None(); }

void GameUIManager::SetGameStageIdle() {
    if (CurrentFlow() == Flow::HyperCasual) GameStateManager::Ready();
    else GameStateManager::Idle();
}

void GameUIManager::Play() { GameStateManager::Play(); }

void GameUIManager::ShowIfStageList(UIAnimation& element) {
    const ::GameConfig* config = gameConfig();
    if (config != nullptr && config->gameFlow() != GameMode::HyperCasual) element.Show();
}

void GameUIManager::ShowIfHyperCasual(UIAnimation& element) {
    const ::GameConfig* config = gameConfig();
    if (config != nullptr && config->gameFlow() == GameMode::HyperCasual) element.Show();
}
