#include "core/GameUIManager.h"

#include "content/LoadGameContent.h"
#include "content/MusicManager.h"
#include "content/SoundFxManager.h"
#include "core/DataManager.h"
#include "menus/UIGameOver.h"
#include "ui/UIInGame.h"
#include "ui/UILoadGame.h"
#include "ui/UIManager.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"

#include "platform/engine/GameObject.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Text.h"

#include <array>

namespace {
const engine::StaticReset::Entry resetStatics{&GameUIManager::ResetStatics};
}

engine::Event<> GameUIManager::OnStageListUpdated;

void GameUIManager::ResetStatics() {
    playFirstStageOnFirstStart = true;
    userEvent.clear();
    OnStageListUpdated.Clear();
}

namespace {

using Flow = GameUIManager::Flow;
using ScreenFlow = GameUIManager::ScreenFlow;
constexpr unsigned None = 0;
constexpr unsigned LoadGame = GameUIManager::Loading;
constexpr unsigned InGame = GameUIManager::Overlay;
constexpr unsigned Version = GameUIManager::VersionLabel;

// Which screens each state hides and shows. The version label belongs to
// the menus: it would sit over the road for the whole run.
constexpr std::array<ScreenFlow, 8> Flows{{
    {GameState::Idle, Flow::Any, None, Version, false},
    {GameState::Idle, Flow::StageList, InGame, None, false},
    {GameState::Shop, Flow::Any, None, Version, false},
    {GameState::Shop, Flow::HyperCasual, InGame, None, false},
    {GameState::Init, Flow::Any, Version, None, false},
    {GameState::Ready, Flow::Any, LoadGame, InGame, true},
    {GameState::GameOver, Flow::Any, InGame, None, false},
    {GameState::Complete, Flow::Any, InGame, None, false},
}};

Flow CurrentFlow() {
    const ::GameConfig* config = DataManager::GameConfig();
    return config != nullptr && config->gameFlow() == GameMode::HyperCasual ? Flow::HyperCasual : Flow::StageList;
}

void ShowVersion(bool shown) {
    const UIManager* manager = UIManager::instance();
    if (manager == nullptr) return;
    for (const auto& label : manager->versionBuildTexts)
        if (engine::Text* text = label.Get()) text->gameObject().SetActive(shown);
}

struct ScreenSwitch {
    unsigned screen;
    void (*hide)();
    void (*show)();
};

constexpr std::array<ScreenSwitch, 3> Switches{{
    {LoadGame, [] { UILoadGame::Hide(); }, [] { UILoadGame::Init(true, nullptr); }},
    {InGame, [] { UIInGame::Hide(); }, [] { UIInGame::Show(); }},
    {Version, [] { ShowVersion(false); }, [] { ShowVersion(true); }},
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
    LoadGameContent::PrepairDataToPlay(DataManager::CurrentStage(), [self](FileStatus status, const std::string& message) {
        if (GameUIManager* me = self.Get()) me->OnContentLoaded(status, message);
    });
}

// On success the loader itself moves on to Init. A failure goes back to the
// song list with its message in the log.
void GameUIManager::OnContentLoaded(FileStatus status, const std::string& message) {
    if (status == FileStatus::Success || message.empty()) return;
    engine::Log::ErrorF("GameUIManager", "The stage cannot be played ({}): {}", static_cast<int>(status), message);
    GameStateManager::Idle(true);
}

void GameUIManager::NextGame() { GameStateManager::LoadGame(); }

// These change the state again from inside a state's announcement, so this
// manager must hear each state after the core manager, which sets up the
// continue on the same state; the scene creates it later for that
// (GameCoreManagerTest shows a continue lost the other way round).
void GameUIManager::RebornContinueGame() { GameStateManager::Init(); }

void GameUIManager::RebornCheckPointGame() { GameStateManager::Init(); }

void GameUIManager::ReadyGame() { ShowScreens(GameState::Ready); }

void GameUIManager::IdleGame() { ShowScreens(GameState::Idle); }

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

// No rating prompt in this build yet.
void GameUIManager::CheckRateToShow(bool) {}
