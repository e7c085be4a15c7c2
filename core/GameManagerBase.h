#pragma once
#include "core/GameState.h"
#include "core/GameStateManager.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/StaticInstance.h"
#include "platform/engine/Time.h"

#include <functional>
#include <glm/vec3.hpp>

// Base of the two scene managers: turns every announced game state into
// exactly one handler call.
class GameManagerBaseCommon : public engine::Component {
public:
    static inline const char* GameTweenId = "GAME_TWEEN_ID";

    virtual void IdleGame() = 0;
    virtual void ShopGame() = 0;
    virtual void LoadGame() = 0;
    virtual void InitGame() = 0;
    virtual void PlayGame() = 0;
    virtual void PauseGame() = 0;
    virtual void ResumeGame() = 0;
    virtual void RestartGame() = 0;
    virtual void QuitGame() = 0;
    virtual void NextGame() = 0;

    // Time-scale animations; they run in unscaled time so that they move on
    // while the game is slowed.
    void DOSlowMotion(float endValue, float timeAnimation, std::function<void()> actionOnDone);
    void DOStopSlowMotion(float startValue, float timeAnimation, float timeDelay, std::function<void()> actionOnDone);

protected:
    void OnCreated() override;
    void OnFirstFrame() override;

    virtual void OnManagerCreated() {}
    virtual void OnManagerFirstFrame() {}

    virtual void TouchPanelEventScript_OnPointerDownHandle(glm::vec3 pos) = 0;
    virtual void WaitingGameOver() = 0;
    virtual void WaitingGameComplete() = 0;
    virtual void RebornContinueGame() = 0;
    virtual void RebornCheckPointGame() = 0;
    virtual void GameOver() = 0;
    virtual void CompleteGame() = 0;
    virtual void ReadyGame() = 0;
    virtual void TutotialGame() = 0;

    virtual void RegisterInstance() = 0;
    // When this manager hears a change of state.
    virtual StatePhase HeardIn() const = 0;

private:
    void StateManager_OnStateChanged(GameState current, GameState last);
};

template <class T>
class GameManagerBase : public GameManagerBaseCommon, public engine::StaticInstance<T> {
public:
    static T* Instance() { return engine::StaticInstance<T>::instance(); }

protected:
    void RegisterInstance() override { engine::StaticInstance<T>::SetInstance(static_cast<T*>(this)); }
};
