/*
 * Moves the game from state to state: the named methods all end in Change, which stores the new
 * pair of states, logs it and calls the listeners. The state itself lives in the instance, while
 * shown mirrors it in a static for quick reading. OnCreated, Change, the destructor and
 * ResetStatics each write that mirror. Without an instance Change does nothing, so the component
 * must exist before a state is requested.
 */
#include "core/GameStateManager.h"

#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"

GameStateManager::StateDelegate GameStateManager::OnStateChanged;

namespace {
const engine::StaticReset::Entry resetStatics{&GameStateManager::ResetStatics};
}  // namespace

void GameStateManager::ResetStatics() {
    OnStateChanged.Clear();
    isBusy = false;
    // The reset forgets the instance as well.
    shown = GameState::None;
}

GameStateManager::~GameStateManager() {
    // A manager that is no longer the registered instance must not wipe the state its successor
    // shows.
    if (instance() == this) shown = GameState::None;
}

void GameStateManager::OnCreated() {
    SetInstance(this);
    shown = current;
}

// A run left for the background waits paused, as the back key leaves it: only
// the player's resume plays on, never the return to the screen.
void GameStateManager::OnAppPause(bool paused) {
    // Set before Pause, so listeners to that change already see the game as busy.
    isBusy = paused;
    if (paused && current == GameState::Play) Pause();
}

GameState GameStateManager::LastState() {
    const GameStateManager* manager = instance();
    return manager ? manager->lastState : GameState::None;
}

void GameStateManager::Change(GameState next) {
    GameStateManager* manager = instance();
    if (manager == nullptr || manager->current == next) return;
    manager->lastState = manager->current;
    manager->current = next;
    shown = next;
    // Copied before the listeners run: a nested Change overwrites the members, but this
    // announcement keeps its own pair.
    const GameState current = manager->current;
    const GameState last = manager->lastState;
    engine::Log::Info("", fmt::format("StateChanged: {} -> {}", ToString(last), ToString(current)));
    if (!OnStateChanged.empty()) OnStateChanged.Invoke(current, last);
}

void GameStateManager::None() { Change(GameState::None); }
void GameStateManager::LoadData() { Change(GameState::LoadData); }
void GameStateManager::Idle(bool force) {
    // Change ignores a state that is already current. Going through None first makes Idle to Idle
    // announce twice, Idle to None and None to Idle, and leaves None as the last state.
    if (force) Change(GameState::None);
    Change(GameState::Idle);
}
void GameStateManager::LoadGame() { Change(GameState::LoadGame); }
void GameStateManager::Init() { Change(GameState::Init); }
void GameStateManager::Ready() { Change(GameState::Ready); }
void GameStateManager::Play() { Change(GameState::Play); }
void GameStateManager::Pause() { Change(GameState::Pause); }
void GameStateManager::RebornContinue() { Change(GameState::RebornContinue); }
void GameStateManager::RebornCheckPoint() { Change(GameState::RebornCheckPoint); }
void GameStateManager::WaitGameOver() { Change(GameState::WaitGameOver); }
void GameStateManager::GameOver() { Change(GameState::GameOver); }
void GameStateManager::WaitComplete() { Change(GameState::WaitComplete); }
void GameStateManager::Complete() { Change(GameState::Complete); }
void GameStateManager::Restart() { Change(GameState::Restart); }
void GameStateManager::Next() { Change(GameState::Next); }
void GameStateManager::Tutorial() { Change(GameState::Tutorial); }
void GameStateManager::Shop() { Change(GameState::Shop); }
