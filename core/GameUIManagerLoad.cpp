// A stage that cannot be loaded: the boxes that offer another try, and where
// the player goes when they give up on it.
#include "core/GameUIManager.h"

#include "core/DataManager.h"
#include "core/StageDatas.h"
#include "devtools/DebugMode.h"
#include "platform/engine/Log.h"
#include "services/LocalizedManager.h"
#include "ui/PopupMes.h"
#include "ui/UIManager.h"
#include "ui/UIToast.h"

#include <fmt/format.h>

namespace {

constexpr std::string_view Tag = "GameUIManager";
// Language keys of the box that answers a failed load.
constexpr const char* NoInternetTitle = "base_NoInternet";
constexpr const char* NoInternetMessage = "base_ReconnectToDownload";
constexpr const char* TryAgain = "base_TryAgainButton";
constexpr const char* Later = "base_LaterButton";
constexpr const char* FeedbackLabel = "base_Feedback";
constexpr const char* QuitLabel = "base_Quit";
constexpr const char* FeedbackThanks = "base_ThanksFeedback";
// A loader that answers a failure without a reason still owes the player a box.
constexpr const char* NoReason = "base_SongNotLoaded";

std::string ErrorTitle(FileStatus status) {
    return LocalizedManager::Format("base_ErrorNumber", {std::to_string(static_cast<int>(status))});
}

// What the developer shares: which song, which mode, what went wrong.
std::string LogData(const std::string& message) {
    const auto stage = DataManager::CurrentStage();
    const std::string where = stage ? stage->name + " " + std::string(ToString(stage->levelMode())) : std::string(" ");
    return where + " " + message;
}

}  // namespace

void GameUIManager::OnContentLoaded(FileStatus status, const std::string& message) {
    // On success the loader itself has moved on to Init.
    if (status == FileStatus::Success) return;
    LoadFailed(status, message);
}

// Both buttons are needed: the box cannot be closed by the back key, or the
// game would sit in LoadGame behind nothing.
void GameUIManager::LoadFailed(FileStatus status, const std::string& message) {
    engine::Log::ErrorF(Tag, "The stage cannot be played ({}): {}", static_cast<int>(status), message);
    OnStageLoadFailed.Invoke(status, message);
    const bool noInternet = status == FileStatus::NoInternet;
    const auto current = DataManager::CurrentStage();
    // Without a menu the way out is another played song; with none but
    // this one, trying it again and again would never end.
    const bool canGoOn = !NoMenuFlow() || PlayedStageInsteadOf(current.get()) != nullptr;
    const engine::Handle<GameUIManager> self(this);
    Callback retry = [self] {
        if (GameUIManager* me = self.Get()) me->LoadGame();
    };
    Callback giveUp = [self, feedback = !noInternet] {
        if (GameUIManager* me = self.Get()) me->OnLoadGivenUp(feedback);
    };
    if (!canGoOn) giveUp = [] { SaveAndQuit(); };
    if (DebugMode::IsOn() && !message.empty()) {
        // The developer's box comes once the player has chosen: shown at
        // once it would take the place of the choice.
        const std::string log = LogData(message);
        auto withLog = [status, message, log](Callback action) {
            return [status, message, log, action = std::move(action)] {
                ShowDeveloperError(status, message, log);
                action();
            };
        };
        retry = withLog(std::move(retry));
        giveUp = withLog(std::move(giveUp));
    }
    const std::string cancel = LocalizedManager::Key(!canGoOn ? QuitLabel : noInternet ? Later : FeedbackLabel);
    PopupMes::Show(noInternet ? LocalizedManager::Key(NoInternetTitle) : ErrorTitle(status),
                   noInternet ? LocalizedManager::Key(NoInternetMessage) : message.empty() ? LocalizedManager::Key(NoReason) : message,
                   LocalizedManager::Key(TryAgain), std::move(retry),
                   cancel, std::move(giveUp), false);
}

void GameUIManager::OnLoadGivenUp(bool feedback) {
    if (!NoMenuFlow()) {
        GameStateManager::Idle(true);
        if (feedback) UIToast::ShowNotice(LocalizedManager::Key(FeedbackThanks));
        return;
    }
    if (feedback) UIToast::ShowNotice(LocalizedManager::Key(FeedbackThanks));
    const auto& stages = DataManager::StageDatas();
    if (const auto played = PlayedStageInsteadOf(DataManager::CurrentStage().get()); played && stages) {
        stages->SetCurrent(played);
        engine::Log::Info(Tag, "Load a played stage instead: " + played->name);
    }
    LoadGame();
}

// The played songs in catalogue order, picked by the failed song's index.
std::shared_ptr<Velora::Data::StageData> GameUIManager::PlayedStageInsteadOf(const Velora::Data::StageData* failed) {
    const auto& stages = DataManager::StageDatas();
    if (!stages) return nullptr;
    std::vector<std::shared_ptr<Velora::Data::StageData>> played;
    for (const auto& stage : stages->list)
        if (stage && stage->totalPlay > 0 && stage.get() != failed) played.push_back(stage);
    if (played.empty()) return nullptr;
    const std::size_t index = failed != nullptr && failed->index > 0 ? static_cast<std::size_t>(failed->index) : 0;
    return played[index % played.size()];
}

void GameUIManager::ShowDeveloperError(FileStatus status, const std::string& message, const std::string& log) {
    PopupMes::Show(ErrorTitle(status), message, "Okie", nullptr, "Share",
                   [log] { UIManager::Share("LogData", "LogData", log, "", "image/png", ""); }, true);
}
