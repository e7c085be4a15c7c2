#pragma once
#include "core/GameState.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Handle.h"
#include "platform/engine/StaticInstance.h"

#include <utility>

// Who hears a change of state in which turn: the phases in the order they
// are heard, the listeners of one phase in the order they subscribed. A
// listener may change the state again from inside its handler, and every
// listener after it then hears the nested change first, so the order matters
// and is set here rather than by the order the scene is built in.
enum class StatePhase {
    // The run's statistics, before anything reads them.
    Statistics,
    // The screens show and hide themselves.
    Screens,
    // The pools, the road and the running level clear and set up.
    Level,
    // Logs and analytics record the change.
    Services,
    // The camera rig and the scenery.
    Scenery,
    // The app's own run: a headless session, the auto player's tap at Ready.
    Session,
    // The core manager: a run is set up (a continue keeps its score) ...
    Core,
    // ... before the screen manager, whose handlers move the state on again
    // (a continue goes straight on to Init, which must see the continue).
    Flow,
    // The looks of the ball and the camera and the feedback, which follow the
    // state the flow moved on to.
    Looks,
};

// Holds the one global game state and announces every change once: the
// nested change is announced completely at once, then the outer announcement
// goes on with its own (current, last) pair.
class GameStateManager : public engine::Component, public engine::StaticInstance<GameStateManager> {
public:
    using StateDelegate = engine::Event<GameState, GameState>;

    // Listeners added without a phase (tests, tools) hear after every phase.
    static StateDelegate OnStateChanged;
    static void Listen(StatePhase phase, engine::Component& owner, StateDelegate::Listener listener) {
        OnStateChanged.Add(static_cast<int>(phase), owner, std::move(listener));
    }
    [[nodiscard]] static engine::Subscription Listen(StatePhase phase, StateDelegate::Listener listener) {
        return OnStateChanged.Add(static_cast<int>(phase), std::move(listener));
    }
    static void ListenForever(StatePhase phase, StateDelegate::Listener listener) {
        OnStateChanged.AddForever(static_cast<int>(phase), std::move(listener));
    }
    // True while an ad shows or the app is in the background.
    static inline bool isBusy = false;

    // Inline and kept beside the instance: asked several times a frame.
    static GameState CurrentState() { return shown; }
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

    ~GameStateManager() override;

protected:
    void OnCreated() override;
    void OnAppPause(bool paused) override;

private:
    static void Change(GameState next);

    // The instance's current state, None without one.
    static inline GameState shown = GameState::None;
    GameState current = GameState::None;
    GameState lastState = GameState::None;
};
