#pragma once
#include "core/GameState.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Handle.h"
#include "platform/engine/StaticInstance.h"

// Holds the one global game state and announces every change once. A listener
// may change the state again from inside its handler: the nested change is
// announced completely at once, then the outer announcement goes on with its
// own (current, last) pair.
class GameStateManager : public engine::Component, public engine::StaticInstance<GameStateManager> {
public:
    using StateDelegate = engine::Event<GameState, GameState>;

    static StateDelegate OnStateChanged;
    // True while an ad shows or the app is in the background.
    static inline bool isBusy = false;

    static GameState CurrentState();
    static GameState LastState();

    static void None();
    static void LoadData();
    static void Idle(bool force = false);
    static void LoadGame();
    static void Init();
    static void Ready();
    static void Play();
    static void Pause();
    static void RebornContinue();
    static void RebornCheckPoint();
    static void WaitGameOver();
    static void GameOver();
    static void WaitComplete();
    static void Complete();
    static void Restart();
    static void Next();
    static void Tutorial();
    static void Shop();

    // For interface controls and animation events.
    void SetNone() { None(); }
    void SetIdle(bool force) { Idle(force); }

    static void ResetStatics();

protected:
    void OnCreated() override;
    void OnAppPause(bool paused) override;

private:
    static void Change(GameState next);

    GameState current = GameState::None;
    GameState lastState = GameState::None;
};
