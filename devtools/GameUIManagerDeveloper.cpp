// The screen manager's developer operations, bound to the developer panel.
#include "core/GameUIManager.h"

#include "content/FileExtend.h"
#include "content/LoadGameContent.h"
#include "content/MidiCreator.h"
#include "content/MusicManager.h"
#include "core/BallDatas.h"
#include "core/DataManager.h"
#include "core/EnumText.h"
#include "core/GameConfig.h"
#include "core/StageData.h"
#include "core/StageDatas.h"
#include "core/TrackData.h"
#include "devtools/DebugMode.h"
#include "devtools/FullNotes.h"
#include "level/LevelGenerate.h"
#include "level/LevelMap.h"
#include "menus/songs/PopupStage.h"
#include "platform/audio/AudioClip.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/ui/InputField.h"
#include "ui/PopupMes.h"
#include "ui/UIManager.h"
#include "ui/UIToast.h"

#include <memory>
#include <string_view>
#include <vector>

using Velora::Data::StageData;
using Velora::Data::TrackData;

namespace {
constexpr std::string_view Tag = "GameUIManager";
constexpr float WalkToastSeconds = 3.0f;
constexpr float TrackToastSeconds = 10.0f;

// Only web addresses name a test list; "file" or a text holding "http" somewhere do not.
bool IsWebAddress(std::string_view text) { return text.starts_with("http://") || text.starts_with("https://"); }

bool HoldsHttp(const std::string& url) { return url.find("http") != std::string::npos; }
}  // namespace

// Fills the panel's fields from the live configuration and does nothing without one. The dropdown
// index is the enum's number, and it is set without notifying so that filling the panel does not
// run the handlers that write the configuration.
void GameUIManager::FillDeveloperPanel() {
    const ::GameConfig* config = DataManager::GameConfig();
    if (config == nullptr) return;
    if (engine::InputField* field = inputField.Get()) field->SetText(config->gameStageUrl);
    if (engine::Dropdown* flow = gameFlowModeDropdown.Get()) flow->SetValueWithoutNotify(static_cast<int>(config->gameFlow()));
    if (engine::Dropdown* levelMode = gameShowLevelModeDropdown.Get())
        levelMode->SetValueWithoutNotify(static_cast<int>(config->gameShowLevelMode()));
}

// Three outcomes by address: a text that is not a web address gets an error toast, an empty one
// (or no field at all) a popup that offers to quit, and a web address a question before anything
// changes. The empty case is tested apart because IsWebAddress is false for it too.
void GameUIManager::ReLoadStageData(const engine::InputField* urlInput) {
    const std::string address = urlInput != nullptr ? urlInput->text() : std::string();
    ::GameConfig* config = DataManager::GameConfig();
    if (!address.empty() && !IsWebAddress(address)) {
        UIToast::ShowError("Invalid URL");
        return;
    }
    if (address.empty()) {
        PopupMes::Show("ERROR!",
                       "gameStageUrl is NULL or EMPTY\nMay be the game COULD NOT get REMOTE list and reload BUILD-IN list",
                       "Quit Game", [] { engine::Application::Instance().RequestQuit(); }, "Later", nullptr, true);
        return;
    }
    if (config == nullptr) return;
    // The address becomes the configuration's only when the player goes ahead.
    const engine::Handle<GameUIManager> self(this);
    PopupMes::Show(
        "Update stage", "\nAre you sure to update TEST stage list\n" + address, "Yeah!",
        [self, address] {
            // The button is pressed some time later, so the manager is reached through its handle
            // and the configuration is fetched again; if either is gone, nothing happens.
            GameUIManager* me = self.Get();
            ::GameConfig* live = DataManager::GameConfig();
            if (me == nullptr || live == nullptr) return;
            live->gameStageUrl = address;
            me->StartRoutine(me->UpdateStageList(address));
        },
        "Cancel", nullptr, true);
}

// The song list is refilled after the unlock so that it shows the new state, and the save comes
// even when no list is present.
void GameUIManager::UnlockAllStages() {
    const std::shared_ptr<StageDatas> stages = DataManager::StageDatas();
    if (!stages) return;
    stages->UnlockAll();
    if (PopupStage* list = popupStages.Get()) list->FillData();
    DataManager::Save(true);
}

void GameUIManager::UnlockAllBalls() {
    const std::shared_ptr<BallDatas> balls = DataManager::BallDatas();
    if (!balls) return;
    balls->UnlockAll();
    DataManager::Save(true);
}

// The chosen index is cast straight to the enum, so the dropdown's options must stand in the order
// of its values.
void GameUIManager::SetShowLevelMode(const engine::Dropdown& dropdown) {
    if (::GameConfig* config = DataManager::GameConfig())
        config->SetGameShowLevelMode(static_cast<ShowGameLevelMode>(dropdown.value()));
}

void GameUIManager::SetGameFlowMode(const engine::Dropdown& dropdown) {
    if (::GameConfig* config = DataManager::GameConfig()) config->SetGameFlow(static_cast<GameMode>(dropdown.value()));
}

// Nothing is reset until the button is pressed. Then the steps are chained: the interface
// animations are reset first, and their callback wipes the user data, sets the test flag and
// quits, so the test begins at the next start. Without a configuration the title names StageList.
void GameUIManager::TestFTUE() {
    const ::GameConfig* config = DataManager::GameConfig();
    const std::string flow(ToString(config != nullptr ? config->gameFlow() : GameMode::StageList));
    PopupMes::Show(
        "FTUE - " + flow, "The game has been QUIT to test FTUE MODE?\n\nRe-Open game to start test FTUE MODE", "Test FTUE",
        [] {
            UIManager::ResetAllUIAnimaion([] {
                DataManager::ResetUserData(true);
                // Set after the reset, which deletes every preference.
                DataManager::SetIsTestFTUE(true);
                engine::Application::Instance().RequestQuit();
            });
        },
        "Later", nullptr, true);
}

// --- the content walk --------------------------------------------------------------

void GameUIManager::DownLoadAllGameContent() { StartRoutine(DODownLoadAllGameContent()); }

namespace {
// One failure of the walk: the developer-log line and the text shown at the end.
void Failed(std::string& stored, const std::string& log, const std::string& shown) {
    // A later failure replaces the stored text, so the popup shows the last one while the log gets
    // them all.
    DebugMode::LogError(log);
    stored = shown;
}

void ShowWalkError(const std::string& error) { PopupMes::Show("Error", error, "Ok", nullptr, "", nullptr, true); }

std::string StatusName(FileStatus status) { return std::string(ToString(status)); }
}  // namespace

// Goes through the tracks' music, notes and levels, one after the other. The two loops look at the
// error only before a stage or track, so a failing track still has its remaining files checked,
// and then the walk ends. The file-name failure is the exception: it leaves at once.
engine::Routine GameUIManager::DODownLoadAllGameContent() {
    std::string error;
    UIToast::ShowLoading("Download all contents for validate data...", WalkToastSeconds);
    const std::shared_ptr<StageDatas> catalogue = DataManager::StageDatas();
    // A copy of the list, since the walk waits over many frames and the catalogue's own list may
    // change meanwhile. Without a catalogue it is empty and the walk ends with no error.
    const StageDatas::List stages = catalogue ? catalogue->list : StageDatas::List{};
    for (const std::shared_ptr<StageData>& listed : stages) {
        if (!error.empty()) break;
        // The empty own-song entry has no content to fetch.
        if (!listed || listed->id.empty()) continue;
        for (const std::shared_ptr<TrackData>& track : listed->trackDatas) {
            if (!error.empty()) break;
            if (!track) continue;
            // A copy reads this track: the catalogue's current track stays the player's.
            auto stage = std::make_shared<StageData>(*listed);
            stage->SetLevelMode(track->levelMode());
            stage->SetTrack(track);
            const std::string trackId = stage->id + "_" + std::string(ToString(track->levelMode()));
            // The id begins the name of each cache file, such as the track id with .mp3 or .csv,
            // so it is checked before the first fetch.
            if (!StageData::IsSafeFileName(trackId)) {
                Failed(error, trackId + " is not a safe file name", trackId + " is not a safe file name");
                break;
            }
            UIToast::ShowLoading(trackId + " is checking...", TrackToastSeconds);
            DebugMode::Log(trackId + " is checking...");
            // Only web addresses are fetched; packaged names and local files are read where they are.
            if (HoldsHttp(track->urlMp3)) {
                DebugMode::Log("Checking: " + track->urlMp3);
                // Captures locals of this pass by reference, so it must not be called after the
                // awaited fetch has ended. Success without a clip counts as a failure too.
                const LoadCallback<AudioClipPtr> onClip = [&](AudioClipPtr clip, FileStatus status, const std::string& why) {
                    if (clip && status == FileStatus::Success) return;
                    const std::string text = trackId + " mp3 " + StatusName(status) + "\n" + track->urlMp3 + "\n" + why;
                    Failed(error, text, text);
                };
                co_await FileExtend::DOGet<AudioClipPtr>(onClip, track->urlMp3, trackId + ".mp3");
            }
            if (!track->urlMid.empty()) {
                DebugMode::Log("Checking: " + track->urlMid);
                const std::string cache = trackId + (stage->midiType == MidiType::Default ? ".mid.bytes" : ".bin.bytes");
                // Reports only a failed transfer; whether the bytes hold notes is left to LoadMidi
                // below, which also runs for addresses that are not fetched.
                const LoadCallback<FileBytes> onBytes = [&](FileBytes, FileStatus status,
                                                                           const std::string& why) {
                    if (status == FileStatus::Success) return;
                    Failed(error, trackId + " bin " + StatusName(status) + "\n" + track->urlMid + "\n" + why,
                           trackId + " bin or mid " + StatusName(status) + "\n" + track->urlMid);
                };
                if (HoldsHttp(track->urlMid)) co_await FileExtend::DOGet<FileBytes>(onBytes, track->urlMid, cache);
                // Shared with the callback, which may answer in a later frame, so both values live
                // as long as either side needs them. The empty optional means no answer yet.
                auto read = std::make_shared<std::optional<FileStatus>>();
                auto readError = std::make_shared<std::string>();
                // An empty note list with status Success is turned into Fail; any other status
                // passes as it is. The loop after it waits frame by frame, and not at all if the
                // answer came during the call.
                LoadGameContent::LoadMidi(*stage, [read, readError](NoteList notes, FileStatus status, std::string why) {
                    *read = notes.empty() && status == FileStatus::Success ? FileStatus::Fail : status;
                    *readError = std::move(why);
                });
                while (!read->has_value()) co_await engine::NextFrame();
                if (**read != FileStatus::Success)
                    Failed(error, trackId + " bin " + StatusName(**read) + "\n" + track->urlMid + "\n" + *readError,
                           trackId + " bin or mid " + StatusName(**read) + "\n" + track->urlMid);
            }
            if (!track->urlLevel.empty()) {
                DebugMode::Log("Checking: " + track->urlLevel);
                const LoadCallback<FileBytes> onBytes = [&](FileBytes, FileStatus status,
                                                                           const std::string& why) {
                    if (status == FileStatus::Success) return;
                    const std::string text = trackId + " csv " + StatusName(status) + "\n" + track->urlLevel + "\n" + why;
                    Failed(error, text, text);
                };
                if (HoldsHttp(track->urlLevel)) co_await FileExtend::DOGet<FileBytes>(onBytes, track->urlLevel, trackId + ".csv");
                // Without a generator only the fetch is checked. With one the level is built too,
                // and a map without road data counts as a failure.
                if (LevelGenerate* generator = LevelGenerate::instance()) {
                    const LevelGenerate::LevelCallback onLevel = [&](std::unique_ptr<LevelMap> map, std::string why) {
                        if (map && !map->roadDatas.empty()) return;
                        const std::string text = trackId + " levelMap Null\n" + why;
                        Failed(error, text, text);
                    };
                    co_await generator->LoadLevelPattern(*stage, false, false, onLevel);
                }
            }
        }
    }
    if (!error.empty()) ShowWalkError(error);
    else DebugMode::Log("All contents checked");
}

// --- the analysis dump -------------------------------------------------------------

void GameUIManager::CreateFullNotes() {
    const AudioClipPtr clip = MusicManager::AudioClip();
    if (!clip) {
        engine::Log::Warning(Tag, "CreateFullNotes: no music playing");
        return;
    }
    // Taken now because the analysis answers later, when another song may be playing.
    const std::string name = clip->name();
    StartRoutine(MidiCreator::DOCreatFeatureData(
        [name](std::shared_ptr<const engine::AudioAnalysisResult> result, FileStatus) {
            // The status is not looked at: a missing result alone ends the dump.
            if (!result) return;
            for (const std::string& line : FullNotes::Make(*result, name).lines) engine::Log::Info(Tag, line);
        },
        clip));
}
