#pragma once
#include "core/GameManagerBase.h"
#include "core/FrameEvent.h"

// The gameplay side of every game state: time scale, building, starting and
// cleaning the level, and the reset of the run's statistics.
class GameCoreManager : public GameManagerBase<GameCoreManager> {
public:
    using UpdateDelegate = FrameEvent<GameCoreManager, float>;
    static UpdateDelegate OnUpdate;
    // A listener joined OnUpdate.
    void WakeFrames() const { RestFrames(false); }

    // The song time from which the next level is built (set for a continue).
    static inline float LevelStartTime = 0.0f;
    // Segment of the last failure and how many failures in a row happened there.
    static inline int playerDeathIndex = 0;
    static inline int playerDeathIndexCount = 0;

    static bool IsAuto();
    static void SetIsAuto(bool on);
    static void StopSlowMotion(float startValue, float timeAnimation, float timeDelay, std::function<void()> actionOnDone);

    bool isAuto = false;

    void IdleGame() override;
    void ShopGame() override {}
    void LoadGame() override {}
    void InitGame() override;
    void PlayGame() override;
    void PauseGame() override;
    void ResumeGame() override;
    void RestartGame() override;
    void QuitGame() override {}
    void NextGame() override;

    static void ResetStatics();

protected:
    StatePhase HeardIn() const override { return StatePhase::Core; }
    void OnFrame() override;

    void TouchPanelEventScript_OnPointerDownHandle(glm::vec3) override {}
    void WaitingGameOver() override {}
    void WaitingGameComplete() override {}
    void RebornContinueGame() override;
    void RebornCheckPointGame() override;
    void GameOver() override {}
    void CompleteGame() override;
    void ReadyGame() override {}
    void TutotialGame() override {}

    bool isReborn = false;

private:
    void StartLevelWhenPlaying();
    void CancelPendingStart();

    // The level starts 0.3 s after Play; a pause in between postpones the
    // start to the resume, and leaving the run cancels it.
    bool startScheduled = false;
    bool startDue = false;
};
