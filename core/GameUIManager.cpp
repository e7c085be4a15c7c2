#include "core/GameUIManager.h"

#include "content/LoadGameContent.h"
#include "content/MusicManager.h"
#include "content/SoundFxManager.h"
#include "content/VibrationsController.h"
#include "core/DataManager.h"
#include "platform/engine/MainThreadDispatcher.h"
#include "services/ATTHelper.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/AppServicesHelper.h"
#include "services/CorPassport.h"
#include "services/CorvantaLog.h"
#include "services/GameService.h"
#include "services/NotifiManager.h"
#include "ui/UIInGame.h"
#include "ui/UILoadGame.h"
#include "ui/UIManager.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Log.h"

#include "platform/tween/TweenManager.h"

void GameUIManager::OnManagerFirstFrame() { StartRoutine(DOStart()); }

engine::Routine GameUIManager::DOStart() {
    GameStateManager::LoadData();
    co_await DataManager::DOLoad();
    co_await DOStartServices();
    GameStateManager::Idle();
}

// The services start with the loaded configuration as their remote
// defaults; each step is bounded and a failed one only keeps its defaults.
engine::Routine GameUIManager::DOStartServices() {
    ATTHelper::Init();
    AdsManager::Init();
    CorPassport::Init();
    ::GameConfig* config = DataManager::GameConfig();
    if (config != nullptr && DataManager::IsLoaded()) {
        AppServicesHelper::defaultRemoteConfig = config->RemoteDefaults();
        co_await AppServicesHelper::DoCheckStatus({}, true, ServiceTimeOut);
        co_await engine::Seconds(StepWait);
        LogUserStart();
        co_await engine::EndOfFrame();
        AppServicesHelper::SetUserId();
        co_await engine::EndOfFrame();
        co_await engine::Seconds(StepWait);
        if (!DataManager::IsTestFTUE())
            co_await AppServicesHelper::DoFetchRemoteData([](ServiceStatus status) { OnRemoteFetched(status); },
                                                          RemoteCacheHours, RemoteTimeOut);
    }
    co_await NotifiManager::DOInit();
    if (GameService::instance() != nullptr && config != nullptr)
        GameService::Init(config->remoteData, AppServicesHelper::RemoteStatus == ServiceStatus::Success);
}

void GameUIManager::LogUserStart() {
    ::UserData& user = DataManager::UserData();
    const int build = UIManager::BundleVersion();
    std::string event = "new_user";
    if (user.versionInstall() != 0 && user.versionInstall() != build) {
        user.SetVersionCurrent(build);
        event = "update_user";
        user.isNew = false;
    } else {
        user.SetVersionInstall(build);
        user.isNew = true;
    }
    AppServicesHelper::LogEvent(event, {{"version", user.versionInstall()}});
    AppServicesHelper::SetUser("UserType", event);
    CorvantaLog::FTUELoad(FtueEvent::fn_loading_start);
    AppServicesHelper::LogATT();
}

// The remote values win over the stored configuration; the follow-up runs on
// a later frame, and an unset vibration setting takes the configured one.
void GameUIManager::OnRemoteFetched(ServiceStatus status) {
    if (status == ServiceStatus::Success) {
        if (const std::string group = AppServicesHelper::RemoteGetValueString("abTesting"); !group.empty())
            DataManager::UserData().SetAbTesting(group);
        if (::GameConfig* config = DataManager::GameConfig()) config->ApplyRemote();
    }
    engine::MainThreadDispatcher::Enqueue([status] {
        ::GameConfig* config = DataManager::GameConfig();
        VibrationsController* vibrations = VibrationsController::Instance();
        if (vibrations != nullptr && config != nullptr && vibrations->isOn() < 0)
            vibrations->SetIsOn(config->gameVibrate());
        if (status == ServiceStatus::Success) {
            const ::UserData& user = DataManager::UserData();
            AppServicesHelper::LogEvent(user.isNew ? "new_user_success" : "update_user_success",
                                        {{"version", user.versionInstall()}});
        }
        AnalyticsManager::LogEvent("DoFetchRemoteData_" + std::string(ToString(status)));
    });
}

// Play is also where a run's music, started silently by the level, is let
// be heard; a pause holds the song and the road's effects where they are.
void GameUIManager::PlayGame() {
    MusicManager::UnPause(0.0f);
    SoundFxManager::ResumeEffects();
}

void GameUIManager::ResumeGame() { PlayGame(); }

void GameUIManager::PauseGame() {
    MusicManager::Pause();
    SoundFxManager::PauseEffects();
}

void GameUIManager::RestartGame() {
    engine::TweenManager::DelayedCall(RestartDelay, [] { GameStateManager::Init(); }, true).SetTarget(this);
}

void GameUIManager::LoadGame() {
    const engine::Handle<GameUIManager> self(this);
    LoadGameContent::PrepairDataToPlay(DataManager::CurrentStage(), [self](FileStatus status, const std::string& message) {
        if (GameUIManager* me = self.Get()) me->OnContentLoaded(status, message);
    });
}

// On success the loader itself moves on to Init. A failure goes back to the
// song list with its message in the log.
void GameUIManager::OnContentLoaded(FileStatus status, const std::string& message) {
    if (status == FileStatus::Success || message.empty()) return;
    engine::Log::ErrorF("GameUIManager", "The stage cannot be played ({}): {}", static_cast<int>(status), message);
    GameStateManager::Idle(true);
}

void GameUIManager::NextGame() { GameStateManager::LoadGame(); }

void GameUIManager::RebornContinueGame() { GameStateManager::Init(); }

void GameUIManager::RebornCheckPointGame() { GameStateManager::Init(); }

void GameUIManager::ReadyGame() { StartRoutine(DOShowInGame()); }

engine::Routine GameUIManager::DOShowInGame() {
    while (UILoadGame::currentProcess < 1.0f) {
        UILoadGame::Process(0.0f, 1.0f, -1.0f, "");
        co_await engine::NextFrame();
    }
    UILoadGame::Hide();
    UIInGame::Show();
}

void GameUIManager::IdleGame() {
    const ::GameConfig* config = DataManager::GameConfig();
    if (config == nullptr || config->gameFlow() == GameMode::StageList) UIInGame::Hide();
}

void GameUIManager::ShopGame() {
    const ::GameConfig* config = DataManager::GameConfig();
    if (config != nullptr && config->gameFlow() == GameMode::HyperCasual) UIInGame::Hide();
}

void GameUIManager::GameOver() { UIInGame::Hide(); }

void GameUIManager::CompleteGame() { UIInGame::Hide(); }
