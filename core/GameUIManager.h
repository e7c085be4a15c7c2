#pragma once
#include "content/FileStatus.h"
#include "core/GameManagerBase.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Event.h"
#include "platform/engine/Handle.h"
#include "services/ServiceStatus.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Dropdown;
class InputField;
class Text;
}
class PopupStage;
class UIAnimation;

// The screen side of every game state: which screens each state shows and
// hides (one table), the start-up from the splash to the first screen, the
// pause and resume of the sound and the timed hand-overs between states.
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
    static inline float BackToListDelay = 3.0f;

    // The splash stays up at least this long, in whole seconds from creation.
    float waitTimeForLoadAd = 1.0f;
    engine::Handle<engine::Text> status;
    engine::Handle<UIAnimation> splashScreen;
    engine::Handle<UIAnimation> mainScreen;
    // A run that picks its own stage (the harness) opens on the main screen
    // even on a first start.
    static inline bool playFirstStageOnFirstStart = true;
    // The analytics event of this start: "new_user", "update_user" or none.
    static inline std::string userEvent;

    // Raised when a stage list from an address has been taken: the song list rebuilds its rows.
    static engine::Event<> OnStageListUpdated;

    // The splash status line; nothing without a manager or label.
    static void Status(std::string_view text);
    // The splash registers itself when it is built.
    static void SetSplash(UIAnimation* screen, engine::Text* statusLabel);
    // The song list registers itself as the main screen when it is created.
    static void SetMainScreen(UIAnimation* screen);
    // Loads the stage list of the address, then the song list rebuilds its rows.
    engine::Routine UpdateStageList(std::string url);
    // The update offer: "Update" opens the store page and quits, "Later" the main screen.
    void ForeUpdate();
    // The main screen and then Idle; the song list fills it in.
    void ShowMainScreen();
    void BackToListLater();

    static void ResetStatics();

    // The developer panel's controls (developer mode only); each may be absent.
    engine::Handle<PopupStage> popupStages;
    engine::Handle<engine::InputField> inputField;
    engine::Handle<engine::Dropdown> gameFlowModeDropdown;
    engine::Handle<engine::Dropdown> gameShowLevelModeDropdown;
    // The panel shows the configuration's list address, flow and level-mode choice.
    void FillDeveloperPanel();
    // Loads a test stage list from a typed web address, after asking.
    void ReLoadStageData(const engine::InputField* urlInput);
    void UnlockAllStages();
    void UnlockAllBalls();
    void SetShowLevelMode(const engine::Dropdown& dropdown);
    void SetGameFlowMode(const engine::Dropdown& dropdown);
    // Restarts the game as a first-time player, in first-run test mode, after asking.
    void TestFTUE();
    void DownLoadAllGameContent();
    engine::Routine DODownLoadAllGameContent();
    // The analysed notes of the playing song to the console.
    void CreateFullNotes();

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
    void OnManagerCreated() override;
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

    static constexpr float StageListTimeOut = 8.0f;

    engine::Routine LoadGameData();
    engine::Routine StartAppServices();
    static void LogUserStart();
    static void OnRemoteFetched(ServiceStatus status);
    static void ApplySongListTest();
    engine::Routine LoadStageList();
    engine::Routine DoUpdateStageListFromCSV(std::string url);
    // One download of the address's list; true when it was taken.
    static engine::Routine DownloadStageList(std::string url, bool* done);
    static bool TakeStageList(std::string_view text);
    static void ChooseCurrentStage();
    void StartMenuLook();
    void OpenFirstScreen();
    double SecondsSinceStart() const;
    void OnContentLoaded(FileStatus status, const std::string& message);
    // The rows of a state in the current flow.
    static std::vector<ScreenFlow> ScreensOf(GameState state);
    void ShowScreens(GameState state);
    static void Apply(const ScreenFlow& row);
    // Fills the loading bar, then applies the row.
    static engine::Routine DOAfterLoading(ScreenFlow row);

    double startLoadTime = 0.0;
};
