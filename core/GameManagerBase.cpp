/*
 * Routes a game state change to one handler of the derived manager and animates the global time
 * scale for slow motion. Creation registers the instance, and the first frame subscribes to state
 * changes in the phase the derived class names. None and LoadData reach no handler. The
 * slow-motion tweens write the same time scale that pausing and resuming set.
 */
#include "core/GameManagerBase.h"

#include "platform/tween/TweenManager.h"

void GameManagerBaseCommon::OnCreated() {
    RegisterInstance();
    engine::Time::SetVSyncCount(0);
    engine::Time::SetTargetFrameRate(60);
    OnManagerCreated();
}

void GameManagerBaseCommon::OnFirstFrame() {
    GameStateManager::Listen(HeardIn(), *this, [this](GameState current, GameState last) {
        StateManager_OnStateChanged(current, last);
    });
    OnManagerFirstFrame();
}

void GameManagerBaseCommon::StateManager_OnStateChanged(GameState current, GameState last) {
    switch (current) {
        case GameState::None:
        case GameState::LoadData: break;
        case GameState::Idle: IdleGame(); break;
        case GameState::LoadGame: LoadGame(); break;
        case GameState::Init: InitGame(); break;
        case GameState::Ready: ReadyGame(); break;
        case GameState::Play:
            // Play is entered both at a run's start and after a pause, and the previous state
            // tells them apart. Calling PlayGame on a resume would schedule the level start again.
            if (last == GameState::Pause) ResumeGame();
            else PlayGame();
            break;
        case GameState::Pause: PauseGame(); break;
        case GameState::RebornContinue: RebornContinueGame(); break;
        case GameState::RebornCheckPoint: RebornCheckPointGame(); break;
        case GameState::WaitGameOver: WaitingGameOver(); break;
        case GameState::GameOver: GameOver(); break;
        case GameState::WaitComplete: WaitingGameComplete(); break;
        case GameState::Complete: CompleteGame(); break;
        case GameState::Restart: RestartGame(); break;
        case GameState::Next: NextGame(); break;
        case GameState::Tutorial: TutotialGame(); break;
        case GameState::Shop: ShopGame(); break;
    }
}

void GameManagerBaseCommon::DOSlowMotion(float endValue, float timeAnimation, std::function<void()> actionOnDone) {
    // The getter holds its own copy of 1, so the slowdown begins at normal speed whatever the
    // current time scale is.
    float value = 1.0f;
    auto tween = engine::TweenManager::To([value]() { return value; },
                                          [](float v) { engine::Time::SetTimeScale(v); }, endValue, timeAnimation);
    tween.SetEase(engine::Ease::OutCubic).SetUnscaled(true);
    if (actionOnDone) tween.OnComplete(std::move(actionOnDone));
}

void GameManagerBaseCommon::DOStopSlowMotion(float startValue, float timeAnimation, float timeDelay,
                                             std::function<void()> actionOnDone) {
    // Set at once, so the slow speed holds through the delay: with startValue 0.3 and timeDelay
    // 0.5, time runs at 0.3 for half a second, then eases up to 1.
    engine::Time::SetTimeScale(startValue);
    auto tween = engine::TweenManager::To([]() { return engine::Time::timeScale(); },
                                          [](float v) { engine::Time::SetTimeScale(v); }, 1.0f, timeAnimation);
    tween.SetEase(engine::Ease::InCubic).SetDelay(timeDelay).SetUnscaled(true);
    if (actionOnDone) tween.OnComplete(std::move(actionOnDone));
}
