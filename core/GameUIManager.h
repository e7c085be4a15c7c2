#pragma once
#include "content/FileStatus.h"
#include "core/GameManagerBase.h"
#include "platform/engine/Routine.h"
#include "services/ServiceStatus.h"

#include <string>

// The screen side of every game state. For now it runs the start-up's load
// and service steps (then the song list's Idle), the pause and resume of the
// sound and the timed hand-overs between states.
class GameUIManager : public GameManagerBase<GameUIManager> {
public:
    static inline float RestartDelay = 0.25f;

    void IdleGame() override;
    void ShopGame() override;
    void LoadGame() override;
    void InitGame() override {}
    void PlayGame() override;
    void PauseGame() override;
    void ResumeGame() override;
    void RestartGame() override;
    void QuitGame() override {}
    void NextGame() override;

protected:
    void OnManagerFirstFrame() override;

    void TouchPanelEventScript_OnPointerDownHandle(glm::vec3) override {}
    void WaitingGameOver() override {}
    void WaitingGameComplete() override {}
    void RebornContinueGame() override;
    void RebornCheckPointGame() override;
    void GameOver() override;
    void CompleteGame() override;
    void ReadyGame() override;
    void TutotialGame() override {}

private:
    static constexpr float ServiceTimeOut = 5.0f;
    static constexpr float RemoteTimeOut = 10.0f;
    static constexpr int RemoteCacheHours = 12;
    static constexpr float StepWait = 0.25f;

    engine::Routine DOStart();
    engine::Routine DOStartServices();
    static void LogUserStart();
    static void OnRemoteFetched(ServiceStatus status);
    void OnContentLoaded(FileStatus status, const std::string& message);
    // Fills the loading bar, then swaps the loading screen for the overlay.
    static engine::Routine DOShowInGame();
};
