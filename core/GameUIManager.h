#pragma once
#include "content/FileStatus.h"
#include "core/GameManagerBase.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Event.h"
#include "platform/engine/Handle.h"
#include "services/ServiceStatus.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Dropdown;
class InputField;
class Text;
}
namespace Velora::Data {
struct StageData;
}
class GameConfig;
class PopupStage;
class UIAnimation;
class UserData;

// The screen side of every game state: which screens each state shows and
// hides (one table), the start-up from the splash to the first screen, the
// pause and resume of the sound, the timed hand-overs between states, the
// boxes of a stage that will not load, the back key, the rating request and
// the reminders left while the app is in the background.
class GameUIManager : public GameManagerBase<GameUIManager> {
public:
    // What the table shows and hides; several at once as a mask.
    enum Screen : unsigned {
        Loading = 1u << 0, Overlay = 1u << 1, VersionLabel = 1u << 2, MainScreen = 1u << 3, Result = 1u << 4,
        Popups = 1u << 5,
    };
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

    using Callback = std::function<void()>;
    // A stage load as the LoadGame handler starts it; tests answer for it.
    using StageLoader = std::function<void(std::shared_ptr<Velora::Data::StageData>,
                                           std::function<void(FileStatus, const std::string&)>)>;

    // Panels built elsewhere that the flow hides and the back key closes
    // through their own hide, so that their state change and close action
    // run as they do for their own close button.
    enum class Panel { RatePopup, Feedback, BallShop, Result };
    struct PanelHooks {
        // Shown and settled.
        std::function<bool()> shown;
        // The panel's own hide, without a completion.
        Callback hide;
        // The back key's action while shown; hide when not given.
        Callback back;
    };

    static inline float RestartDelay = 0.25f;
    static inline float RateDelay = 0.5f;
    static inline float RateToastSeconds = 3.0f;
    static constexpr const char* Song3StarsKey = "song3StarsToShow";
    static constexpr int Song3StarsDefault = 2;
    static constexpr const char* IsRatedKey = "isRated";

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
    // Raised by every failed stage load, before its box offers another try.
    static engine::Event<FileStatus, const std::string&> OnStageLoadFailed;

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
    static void ResetStatics();

    static StageLoader stageLoader;
    // Stand-ins for the rating popup and the feedback form, for tests; when
    // unset the scene's own popups are asked.
    static std::function<void(Callback onRate, Callback onHide)> showRatePopup;
    static std::function<void(int star)> showFeedback;
    // Each panel registers itself when it is built; its hooks end with it.
    static void SetPanel(Panel panel, const engine::Component& owner, PanelHooks hooks);
    // A popup of the interface's popup list whose back key goes to its own
    // close (a message box that must be answered keeps the key).
    static void SetOwnHide(const UIAnimation& popup, const engine::Component& owner, Callback hide);
    // The registered panel's hide; false when there is none or it is not shown.
    static bool HidePanel(Panel panel);

    // Any game flow but the song list runs one song after another.
    static bool NoMenuFlow();
    static ::GameConfig* gameConfig();
    static ::UserData& userData();

    // Three-star songs at which the next rating request comes; -1 never again.
    static int Song3StarsToShow();
    static void SetSong3StarsToShow(int value);
    // The player has rated (the preference "isRated" is above 0).
    static bool IsRated();
    // The rating popup was asked for in this run.
    static bool RatePopupShowed() { return ratePopupShowed; }
    static void CheckRateToShow(bool forceShow);

    // Bound to interface controls.
    void SetGameStageNone();
    // Idle in the song-list flow, Ready in the no-menu flow.
    void SetGameStageIdle();
    void Play();
    void ShowIfStageList(UIAnimation& element);
    void ShowIfHyperCasual(UIAnimation& element);

    // The answer of a stage load.
    void OnContentLoaded(FileStatus status, const std::string& message);
    // The back key's rules, first match wins; run after each frame's updates.
    static void CheckBackKey();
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
    StatePhase HeardIn() const override { return StatePhase::Flow; }
    void OnManagerCreated() override;
    void OnManagerFirstFrame() override;

    void OnLateFrame() override;
    void OnAppPause(bool paused) override;

    void TouchPanelEventScript_OnPointerDownHandle(glm::vec3) override {}
    void WaitingGameOver() override;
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
    // Song list: "Later" and "Feedback" go back to it; no menu: another played song.
    void LoadFailed(FileStatus status, const std::string& message);
    void OnLoadGivenUp(bool feedback);
    // The stage to load instead of a failed one: a played one other than it,
    // else none (the player is offered to quit).
    static std::shared_ptr<Velora::Data::StageData> PlayedStageInsteadOf(const Velora::Data::StageData* failed);
    static void ShowDeveloperError(FileStatus status, const std::string& message, const std::string& log);
    // "QUIT!?": "Cancel" keeps playing, "Quit" saves and closes the game.
    static void AskToQuit();
    static void SaveAndQuit();
    static void ShowRatePopup();
    // True once a rule has matched: the later ones are not asked.
    static bool BackKeyRules();
    static bool HideFirstShownPopup();
    static bool BackToPanel(Panel panel);
    static bool BackToOverlay();
    static bool BackToMainScreen();
    static void ScheduleReminders();
    // The rows of a state in the current flow.
    static std::vector<ScreenFlow> ScreensOf(GameState state);
    void ShowScreens(GameState state);
    static void Apply(const ScreenFlow& row);
    // Fills the loading bar, then applies the row.
    static engine::Routine DOAfterLoading(ScreenFlow row);

    double startLoadTime = 0.0;

    struct PanelEntry {
        Panel panel;
        engine::Handle<const engine::Component> owner;
        PanelHooks hooks;
    };
    struct OwnHideEntry {
        engine::Handle<const UIAnimation> popup;
        engine::Handle<const engine::Component> owner;
        Callback hide;
    };
    static std::vector<PanelEntry> panels;
    static std::vector<OwnHideEntry> ownHides;
    static inline bool ratePopupShowed = false;
};
