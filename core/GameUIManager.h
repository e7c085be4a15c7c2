#pragma once
#include "content/FileStatus.h"
#include "core/GameManagerBase.h"
#include "platform/engine/Routine.h"
#include "services/ServiceStatus.h"

#include <string>
#include <vector>

// The screen side of every game state: which screens each state shows and
// hides (one table), the start-up's load and service steps (then the song
// list's Idle), the pause and resume of the sound and the timed hand-overs
// between states.
class GameUIManager : public GameManagerBase<GameUIManager> {
public:
    // What the table shows and hides; several at once as a mask.
    enum Screen : unsigned { Loading = 1u << 0, Overlay = 1u << 1, VersionLabel = 1u << 2 };
    // A row for one flow only; the song-list flow also before the configuration is loaded.
    enum class Flow { Any, StageList, HyperCasual };
    struct ScreenFlow {
        GameState state;
        Flow flow;
        unsigned hide;
        unsigned show;
        // Shown once the loading bar has filled.
        bool afterLoading;
    };

    static inline float RestartDelay = 0.25f;

    void IdleGame() override;
    void ShopGame() override;
    void LoadGame() override;
    void InitGame() override;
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
    // The rows of a state in the current flow.
    static std::vector<ScreenFlow> ScreensOf(GameState state);
    void ShowScreens(GameState state);
    static void Apply(const ScreenFlow& row);
    // Fills the loading bar, then applies the row.
    static engine::Routine DOAfterLoading(ScreenFlow row);
};
