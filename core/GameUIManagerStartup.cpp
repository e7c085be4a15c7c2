// The start-up: from the splash to the first screen, one step after another.
#include "core/GameUIManager.h"

#include "content/LoadGameContent.h"
#include "content/ResourceFinder.h"
#include "content/VibrationsController.h"
#include "core/BallDatas.h"
#include "core/DataManager.h"
#include "core/StageDatas.h"
#include "core/StageDatasExtension.h"
#include "core/StageListFile.h"
#include "devtools/DebugMode.h"
#include "gameplay/ColorManager.h"
#include "gameplay/EnvironmentController.h"
#include "gameplay/UIBackgroundSprite.h"
#include "level/LevelGenerate.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThreadDispatcher.h"
#include "platform/engine/Paths.h"
#include "platform/engine/Time.h"
#include "platform/sdk/UrlOpener.h"
#include "platform/store/FileSystem.h"
#include "platform/ui/Text.h"
#include "services/ABTestManagerBase.h"
#include "services/ABTestModel.h"
#include "services/ATTHelper.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/AppServicesHelper.h"
#include "services/CorPassport.h"
#include "services/CorvantaLog.h"
#include "services/GameService.h"
#include "services/LocalizedManager.h"
#include "services/NotifiManager.h"
#include "services/PluginHelper.h"
#include "ui/PopupMes.h"
#include "ui/UIAnimation.h"
#include "ui/UIManager.h"
#include "ui/UIToast.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fmt/format.h>

namespace {

// Runs the game's start as one coroutine, LoadGameData, that fills the configuration, the services
// and the stage list in turn and then picks the first screen. Each step leaves its result where a
// later one reads it: the loaded configuration is overlaid with remote values, then with the
// song-list test, and the outcome decides which stage list is loaded and which screen opens. The
// order of the awaits is therefore part of the logic. Failed services or downloads do not stop the
// sequence; it carries on with what is already loaded.
constexpr std::string_view Tag = "GameUIManager";
constexpr const char* SongListTest = "AB_GAMEMODE_SONGLIST";
constexpr const char* WrongList = "URL is NOT CORRECT or DATA is WRONG!";

// The lambda takes unsigned char because std::toupper is undefined for negative values, which a
// plain char can hold for bytes above 127.
std::string Capitals(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    return upper;
}

void DeveloperNotice(const std::string& text) {
    if (DebugMode::IsOn()) UIToast::ShowNotice(text);
}

void DeveloperError(const std::string& text) {
    if (DebugMode::IsOn()) UIToast::ShowError(text);
}

}  // namespace

// Static, so callbacks without an object can report too. It does nothing before the manager exists
// or once the label is gone.
void GameUIManager::Status(std::string_view text) {
    GameUIManager* self = instance();
    if (self == nullptr) return;
    // What the start is busy with is the developer's to read.
    if (!DebugMode::IsOn()) return;
    if (engine::Text* label = self->status.Get()) label->text = std::string(text);
}

void GameUIManager::SetSplash(UIAnimation* screen, engine::Text* statusLabel) {
    GameUIManager* self = instance();
    if (self == nullptr) return;
    self->splashScreen = screen;
    self->status = statusLabel;
    if (screen != nullptr) screen->Show();
}

void GameUIManager::SetMainScreen(UIAnimation* screen) {
    if (GameUIManager* self = instance()) self->mainScreen = screen;
}

void GameUIManager::OnManagerCreated() {
    if (UIAnimation* splash = splashScreen.Get()) splash->gameObject().SetActive(true);
    // Game time without scaling: the same on the desktop, exact on the virtual clock.
    startLoadTime = engine::Time::unscaledTime();
}

void GameUIManager::OnManagerFirstFrame() {
    // A box that must be answered keeps the back key; any other closes.
    if (PopupMes* box = PopupMes::instance(); box != nullptr && box->anim)
        SetOwnHide(*box->anim.Get(), *box, [] { PopupMes::PressBack(); });
    StartRoutine(LoadGameData());
}

// Whole seconds, as the splash's minimum time counts them.
double GameUIManager::SecondsSinceStart() const {
    // Rounding down means 2.9 elapsed seconds count as 2, so a minimum wait of 3 holds the splash
    // until a full 3.0 seconds have passed.
    return std::floor(engine::Time::unscaledTime() - startLoadTime);
}

engine::Routine GameUIManager::LoadGameData() {
    Status("Load game data...");
    GameStateManager::LoadData();
    DebugMode::Log("LoadGameData... " + PluginHelper::PackageName());
    // The save and configuration must be in place before the services start: StartAppServices ends
    // early while DataManager is not loaded.
    co_await DataManager::DOLoad();
    co_await StartAppServices();

    engine::Log::Info(Tag, "NotifiManager: DOInit");
    Status("Notification init...");
    co_await NotifiManager::DOInit();
    engine::Log::Info(Tag, "NotifiManager: DOInit DONE");

    DebugMode::Log(fmt::format("Analytics: {} Messaging: {} Remote: {}", ToString(AppServicesHelper::AnalyticStatus),
                               ToString(AppServicesHelper::MessageStatus), ToString(AppServicesHelper::RemoteStatus)));
    Status("Remote Data is " + Capitals(ToString(AppServicesHelper::RemoteStatus)));
    // Comes after the service start, so RemoteStatus already reflects the status check and any
    // fetch; the flag tells GameService whether the remote side succeeded.
    if (const ::GameConfig* config = DataManager::GameConfig(); config != nullptr && GameService::instance() != nullptr)
        GameService::Init(config->remoteData, AppServicesHelper::RemoteStatus == ServiceStatus::Success);
    // Must run before LoadStageList, which reads the address this may replace, and after the
    // remote fetch, whose values would otherwise overwrite the test's.
    ApplySongListTest();
    co_await engine::Seconds(StepWait);

    co_await LoadStageList();
    // A list taken from inline data, or the built-in one, has not been renumbered yet, and
    // ChooseCurrentStage looks for index 0. For a list that came through TakeStageList this
    // repeats the work.
    if (const auto& stages = DataManager::StageDatas()) stages->UpdateIndex();
    if (const auto& balls = DataManager::BallDatas()) balls->SetChanged(DataManager::CurrentBall());
    co_await engine::EndOfFrame();
    ChooseCurrentStage();
    co_await engine::EndOfFrame();
    StartMenuLook();

    while (waitTimeForLoadAd > SecondsSinceStart()) co_await engine::NextFrame();
    CorvantaLog::FTUELoad(FtueEvent::fn_loading_end);
    if (DataManager::IsTestFTUE()) UIToast::ShowNotice("You are playing in test FTUE MODE");
    // The splash goes only after the minimum wait above, and before any first screen or update box
    // appears.
    if (UIAnimation* splash = splashScreen.Get()) splash->Hide();
    OpenFirstScreen();
    FillDeveloperPanel();
}

// The services start with the loaded configuration as their remote
// defaults; each step is bounded and a failed one only keeps its defaults.
engine::Routine GameUIManager::StartAppServices() {
    engine::Log::Info(Tag, "ATTHelper: Init");
    ATTHelper::Init();
    engine::Log::Info(Tag, "ATTHelper: Init DONE");
    engine::Log::Info(Tag, "AdsManager: Init");
    Status("Ads init...");
    AdsManager::Init();
    engine::Log::Info(Tag, "AdsManager: Init DONE");
    engine::Log::Info(Tag, "CorPassport: Init");
    Status("CorPassport init...");
    CorPassport::Init();
    engine::Log::Info(Tag, "CorPassport: Init DONE");
    engine::Log::Info(Tag, "AppServices: Init");
    Status("AppServices init...");
    ::GameConfig* config = DataManager::GameConfig();
    // Ends this routine but not the start: LoadGameData goes on with notifications and the stage
    // list. The status check, the user events and the remote fetch below all need a configuration.
    if (config == nullptr || !DataManager::IsLoaded()) co_return;

    AppServicesHelper::defaultRemoteConfig = config->RemoteDefaults();
    co_await AppServicesHelper::DoCheckStatus(
        [](ServiceStatus reported) { Status("AppServices init " + Capitals(ToString(reported))); }, true, ServiceTimeOut);
    co_await engine::Seconds(StepWait);
    // Has to precede the fetch, because OnRemoteFetched builds its success event from the
    // userEvent chosen here.
    LogUserStart();
    co_await engine::EndOfFrame();
    AppServicesHelper::SetUserId();
    co_await engine::EndOfFrame();
    co_await engine::Seconds(StepWait);
    // The test mode keeps the configuration as loaded: no fetch is started, so OnRemoteFetched
    // does not run from here.
    if (DataManager::IsTestFTUE()) co_return;
    Status("Start fetching Remote Data...");
    co_await AppServicesHelper::DoFetchRemoteData([](ServiceStatus fetched) { OnRemoteFetched(fetched); },
                                                  RemoteCacheHours, RemoteTimeOut);
}

// "new_user" on the profile's first start, "update_user" on the first start
// of a build the save has not run on, nothing on any other start.
void GameUIManager::LogUserStart() {
    ::UserData& user = DataManager::UserData();
    const int build = UIManager::BundleVersion();
    user.isNew = DataManager::IsFirstTime;
    // Emptiness is the signal for "neither new nor updated": both the logging below and the
    // follow-up in OnRemoteFetched test it, so a value from an earlier call must not survive.
    userEvent.clear();
    if (DataManager::IsFirstTime) {
        // An install version already present is kept. Example: a first start on build 120 stores
        // 120 as both install and current; a later start on build 130 with a save from 120 changes
        // current to 130 but leaves install at 120.
        if (user.versionInstall() == 0) user.SetVersionInstall(build);
        user.SetVersionCurrent(build);
        userEvent = "new_user";
    } else if (DataManager::LoadedVersion != build) {
        user.SetVersionCurrent(build);
        userEvent = "update_user";
    }
    if (!userEvent.empty()) {
        // The version sent is that of the install, not of the running build: in the example of 120
        // updated to 130, "update_user" carries 120.
        AppServicesHelper::LogEvent(userEvent, {{"version", user.versionInstall()}});
        AppServicesHelper::SetUser("UserType", userEvent);
    }
    CorvantaLog::FTUELoad(FtueEvent::fn_loading_start);
    AppServicesHelper::LogATT();
}

// The remote values win over the stored configuration; the follow-up runs on
// a later frame, and an unset vibration setting takes the configured one.
void GameUIManager::OnRemoteFetched(ServiceStatus fetched) {
    if (fetched == ServiceStatus::Success) {
        // An empty group means the remote side has none to give, and the stored one is kept.
        if (const std::string group = AppServicesHelper::RemoteGetValueString("abTesting"); !group.empty())
            DataManager::UserData().SetAbTesting(group);
        if (::GameConfig* config = DataManager::GameConfig()) config->ApplyRemote();
    }
    // Captures the status by value, since the lambda runs after this function has returned. The
    // remote values are applied before it is queued, so the vibration default below comes from the
    // merged configuration.
    engine::MainThreadDispatcher::Enqueue([fetched] {
        ::GameConfig* config = DataManager::GameConfig();
        VibrationsController* vibrations = VibrationsController::Instance();
        // Below zero stands for "not set"; a 0 or 1 already stored is left alone. This also runs
        // after a failed fetch, with the configuration as it was loaded.
        if (vibrations != nullptr && config != nullptr && vibrations->isOn() < 0)
            vibrations->SetIsOn(config->gameVibrate());
        // Gives "new_user_success" or "update_user_success"; an ordinary start has an empty
        // userEvent and sends neither.
        if (fetched == ServiceStatus::Success && !userEvent.empty())
            AppServicesHelper::LogEvent(userEvent + "_success", {{"version", DataManager::UserData().versionInstall()}});
        AnalyticsManager::LogEvent("DoFetchRemoteData_" + std::string(ToString(fetched)));
    });
}

// The song-list test may point the game at another list and flow; a payload
// that is not a valid one leaves both as they are.
void GameUIManager::ApplySongListTest() {
    const ABTestManagerBase* tests = ABTestManagerBase::instance();
    ::GameConfig* config = DataManager::GameConfig();
    // A negative option leaves the list and flow untouched, while option 0 already counts as
    // taking part.
    if (tests == nullptr || config == nullptr || tests->GetABTestOption(SongListTest) < 0) return;
    const std::string payload = tests->GetABTestData(SongListTest);
    std::string error;
    const std::optional<ABGamemodeSonglist> test = ABGamemodeSonglist::Parse(payload, &error);
    if (!test) {
        if (!error.empty()) engine::Log::WarningF(Tag, "{} payload refused: {}", SongListTest, error);
        DebugMode::LogError(std::string("------------------> AbTest FAIL: ") + SongListTest + " ::data: " + payload);
        Status(std::string("AB Testing is FAIL ") + SongListTest);
        return;
    }
    // Both values are written only after the whole payload has parsed, so a bad one cannot change
    // half of them. LoadStageList reads the address and OpenFirstScreen reads the flow.
    config->gameStageUrl = test->gameStageUrl;
    config->SetGameFlow(test->gameMode);
    engine::Log::Info(Tag, "------------------> AbTest SUCCESS: " + payload);
    Status(std::string("AB Testing is SUCCESS ") + SongListTest);
}

engine::Routine GameUIManager::LoadStageList() {
    const ::GameConfig* config = DataManager::GameConfig();
    if (config == nullptr || !DataManager::StageDatas()) co_return;
    StageDatasExtension::StageList inline_;
    // Inline data wins over the address, even one set by the song-list test. If it is present but
    // does not parse, the choice falls through to the address, and with an empty address the
    // built-in list stays.
    if (!config->gameStageData.empty() && StageDatasExtension::TryParseStage(config->gameStageData, inline_)) {
        engine::Log::Info(Tag, "DoUpdateStageListFromCSV: gameStageData");
        StageDatasExtension::UpdateStageToDatas(inline_, *DataManager::StageDatas());
    } else if (config->gameStageUrl.empty()) {
        engine::Log::Info(Tag, "DoUpdateStageListFromCSV: Local");
    } else {
        engine::Log::Info(Tag, "DoUpdateStageListFromCSV: gameStageUrl");
        co_await DoUpdateStageListFromCSV(config->gameStageUrl);
    }
}

// Checks a text and puts it to use in one step. It parses into a separate list first, so a false
// result means the live catalogue has not been touched and the caller can try another source.
bool GameUIManager::TakeStageList(std::string_view text) {
    const auto& stages = DataManager::StageDatas();
    StageDatasExtension::StageList list;
    if (!stages || text.empty() || !StageDatasExtension::TryParseStage(text, list)) return false;
    StageDatasExtension::UpdateStageToDatas(list, *stages);
    stages->UpdateIndex();
    // Needs the renumbering above, because sorting decides which entry is at the front.
    if (DataManager::IsTestFTUE() && !stages->list.empty()) stages->SetCurrent(stages->list.front());
    return true;
}

// Sets done only on success and otherwise leaves it alone, so the caller must start it at false
// and keep it alive until the await ends. The address is taken by value because the coroutine
// keeps using it after suspending.
engine::Routine GameUIManager::DownloadStageList(std::string url, bool* done) {
    std::optional<std::string> text;
    co_await LevelGenerate::LoadTextFileOnline(url, [&text](std::optional<std::string> got) { text = std::move(got); });
    // No answer and an answer that does not parse are treated alike: both leave done false, which
    // makes the caller move to its next attempt.
    if (!text || !TakeStageList(*text)) {
        DeveloperError(WrongList);
        co_return;
    }
    // Written only once the text has been accepted, so a rejected download does not become the
    // local copy. A failed write costs just the copy; the new list is already in use and done
    // still becomes true.
    if (!StageListFile::WriteCopy(url, *text))
        engine::Log::WarningF(Tag, "The stage list of {} could not be kept: it is downloaded again next start", url);
    DataManager::Save(true);
    engine::Log::Info(Tag, "Save stage list: " + StageListFile::LocalPath(url));
    DeveloperNotice("Update Stage Done!");
    *done = true;
}

// The local copy, two downloads, then the packaged list for this start only:
// the packaged text is never kept as the address's copy, so the next start
// that is online still downloads the address's own list.
engine::Routine GameUIManager::DoUpdateStageListFromCSV(std::string url) {
    const std::string path = StageListFile::LocalPath(url);
    bool done = false;
    // Developer mode skips the local copy, so a changed list at the address shows up on the next
    // start instead of being hidden by the kept one.
    if (!DebugMode::IsOn()) {
        if (const std::optional<std::string> copy = StageListFile::ReadCopy(url)) {
            DebugMode::Log(StageListFile::FileName(url) + " is Exited --> Load local");
            if (TakeStageList(*copy)) {
                engine::Log::Info(Tag, "Update stage list: " + path);
                DeveloperNotice("Update Stage Done!");
                co_return;
            }
            // A copy that no longer parses does not end the search; control goes on to the
            // downloads, and a good one replaces the copy.
            DeveloperError(WrongList);
        }
    }
    co_await DownloadStageList(url, &done);
    if (done) co_return;
    engine::Log::Info(Tag, "Update stage FAIL --> Try Again");
    co_await DownloadStageList(url, &done);
    if (done) co_return;
    engine::Log::Info(Tag, "Update stage FAIL --> Try Resource");
    // The packaged list is looked up by the file name derived from the address, so a new address
    // needs a packaged file of the matching name for this fallback to work.
    const std::string packaged = ResourceFinder::Find(StageListFile::FileName(url), ResourceKind::Text);
    std::string error;
    // No packaged file and an unreadable one both end as an empty optional, handled together
    // below; the read is limited to MaxBytes.
    const std::optional<std::string> text =
        packaged.empty() ? std::nullopt : engine::FileSystem::ReadAll(packaged, StageListFile::MaxBytes, &error);
    co_await engine::NextFrame();
    if (!text || !TakeStageList(*text)) {
        engine::Log::WarningF(Tag, "No stage list from {}: the built-in list stays", url);
        DeveloperError(WrongList);
        co_return;
    }
    DataManager::Save(true);
    engine::Log::Info(Tag, "Packaged stage list used for this start: " + packaged);
    DeveloperNotice("Update Stage Done!");
}

engine::Routine GameUIManager::UpdateStageList(std::string url) {
    co_await DoUpdateStageListFromCSV(std::move(url));
    // Raised whatever the outcome, so listeners must not take it as proof of a new list. The
    // start-up calls DoUpdateStageListFromCSV directly and does not raise it.
    OnStageListUpdated.Invoke();
}

// A new player starts on the first song until it has been played once.
void GameUIManager::ChooseCurrentStage() {
    const auto& stages = DataManager::StageDatas();
    if (!stages) return;
    // Searches by index instead of taking the front entry, which relies on UpdateIndex having
    // numbered the list from 0.
    auto first = std::find_if(stages->list.begin(), stages->list.end(),
                              [](const auto& stage) { return stage && stage->index == 0; });
    // A play count of 0 overrides whichever stage was selected before; from the first counted play
    // on, the player's own selection stands.
    if (first != stages->list.end() && (*first)->count == 0) {
        stages->SetCurrent(*first);
        engine::Log::Info(Tag, "Change current stage to: " + (*first)->name);
    }
    // Announces the stage even when the selection did not move, so listeners get their starting
    // value; a catalogue's SetCurrent stays silent when given the entry it already holds.
    stages->SetChanged(stages->Current());
}

void GameUIManager::StartMenuLook() {
    if (const auto stage = DataManager::CurrentStage()) {
        LoadGameContent::PlayMusic(*stage, false, false);
        ColorManager::Set(stage->index);
        UIBackgroundSprite::Set(stage->index, 3);
        EnvironmentController::Set(stage->index);
    }
    // Taken before the splash's minimum wait, so the logged time covers loading alone: 2.7 seconds
    // of loading are reported as 2 even if the splash stays longer. The lower bound keeps a
    // negative difference out of the analytics.
    const double seconds = std::max(0.0, SecondsSinceStart());
    engine::Log::InfoF(Tag, "Load Game In: {}s", static_cast<long>(seconds));
    AnalyticsManager::LogLoadTime("Loadgame", static_cast<float>(seconds));
}

void GameUIManager::OpenFirstScreen() {
    const ::GameConfig* config = DataManager::GameConfig();
    // The order of the branches is the priority: a first start that goes straight into play is not
    // interrupted by the update box, and the box comes before the hyper-casual flow. With
    // versionCurrent at 120, a suggestUpdateVersion of 130 opens the box, while 120 does not.
    // Without a configuration the main screen opens.
    if (config != nullptr && playFirstStageOnFirstStart && DataManager::IsFirstTime && config->gamePlayAtFirstTime == 1) {
        GameStateManager::LoadGame();
    } else if (config != nullptr && DataManager::UserData().versionCurrent() < config->suggestUpdateVersion) {
        ForeUpdate();
    } else if (config != nullptr && config->gameFlow() == GameMode::HyperCasual) {
        GameStateManager::LoadGame();
    } else {
        ShowMainScreen();
    }
}

// Idle at once, not after the show: a harness run that picks its own stage
// starts it on Idle and must not wait for the list's animation.
void GameUIManager::ShowMainScreen() {
    // Only a hidden screen is shown, so one already visible does not play its show animation
    // again; Idle follows in either case.
    if (UIAnimation* main = mainScreen.Get(); main != nullptr && main->Status() == UIAnimStatus::IsHide) main->Show();
    GameStateManager::Idle();
}

// "Update" leaves for the store page and closes the game; when there is no
// page to open the player is not left on the splash but on the main screen.
void GameUIManager::ForeUpdate() {
    // The box is answered at some later time, so the callbacks hold a handle and look the manager
    // up again instead of keeping a bare pointer that could outlive it.
    const engine::Handle<GameUIManager> self(this);
    auto later = [self] {
        AnalyticsManager::LogOpen("suggestUpdateVersion_Later");
        GameUIManager* me = self.Get();
        if (me == nullptr) return;
        if (UIAnimation* splash = me->splashScreen.Get()) splash->Hide();
        me->ShowMainScreen();
    };
    auto update = [self] {
        AnalyticsManager::LogOpen("suggestUpdateVersion_Ok");
        std::string error;
        // An empty address skips the opener and leaves error empty, which is why the warning below
        // adds the reason only when there is one. Quitting is requested only after the page has
        // opened.
        if (!UIManager::shareUrl.empty() && sdk::UrlOpener::Open(UIManager::shareUrl, &error)) {
            engine::Application::Instance().RequestQuit();
            return;
        }
        engine::Log::WarningF(Tag, "The store page cannot be opened{}: the game goes on", error.empty() ? "" : ": " + error);
        if (GameUIManager* me = self.Get()) me->ShowMainScreen();
    };
    PopupMes::Show(LocalizedManager::Key("base_NewVersion"), LocalizedManager::Key("base_NewVersionAsk"),
                   LocalizedManager::Key("base_Update"), update, LocalizedManager::Key("base_LaterButton"), later, true);
    AnalyticsManager::LogOpen("suggestUpdateVersion");
}
