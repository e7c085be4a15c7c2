/*
 * Loads what one run of a stage needs, the song, the notes and the level map, and answers the
 * caller with the outcome. PrepairDataToPlay starts a routine that goes through audio, notes, a
 * length check, the level and the wait for the game state in that order; a step that fails leads
 * to Fail, which takes the loading screen down before answering. Results and statuses live in
 * statics shared by all loads, so each load carries a token, and its loader callbacks drop their
 * result once activeToken has moved on. The run works on playStage, a copy of the caller's stage.
 * LoadMidi and PlayMusic stand apart from this path: one fetches notes for its caller, the other
 * starts a preview under its own token.
 */
#include "content/LoadGameContent.h"

#include "content/AnswerOnce.h"
#include "content/MidiHelper.h"
#include "content/MusicManager.h"
#include "content/SongLength.h"
#include "content/StageAddress.h"
#include "core/DataManager.h"
#include "core/GameConfig.h"
#include "core/GameStateManager.h"
#include "core/TrackData.h"
#include "devtools/DebugMode.h"
#include "level/LevelManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"
#include "platform/engine/Time.h"
#include "services/AnalyticsManager.h"
#include "services/LocalizedManager.h"
#include "ui/UILoadGame.h"
#include "ui/UIToast.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <system_error>

using Velora::Data::StageData;
using Velora::Data::TrackData;

AudioClipPtr LoadGameContent::audioClip;
NoteList LoadGameContent::notes;
// Fail is the resting value of the three statuses. Download marks a step under way, and OnProcess
// and the waiting loops rely on that meaning.
FileStatus LoadGameContent::loadAudioStatus = FileStatus::Fail;
FileStatus LoadGameContent::loadMidiStatus = FileStatus::Fail;
FileStatus LoadGameContent::loadLevelStatus = FileStatus::Fail;
// Seconds waited in the current step, shared by all steps. Audio, notes and level each set it back
// to 0; WaitForReady doesn't.
float LoadGameContent::elapsedTime = 0.0f;
int LoadGameContent::loadGameIn = 0;
LoadGameContent::StagePtr LoadGameContent::playStage;
// Raised for each new load and by ResetStatics, never lowered, so a token handed out earlier can't
// become current again.
std::uint64_t LoadGameContent::activeToken = 0;
engine::RoutineHandle LoadGameContent::loadRoutine;
engine::RoutineHandle LoadGameContent::previewRoutine;
std::uint64_t LoadGameContent::previewToken = 0;

// What belongs to one load alone. Callbacks share its ownership, so one that fires after the
// routine was stopped can still compare the token.
struct LoadGameContent::LoadState {
    LoadState(std::uint64_t token, StagePtr stage, DoneCallback onDone)
        : token(token), stage(std::move(stage)), answer(std::move(onDone)) {}

    std::uint64_t token;
    StagePtr stage;
    AnswerOnce<FileStatus, const std::string&> answer;
    // Each loader callback of the load overwrites this, so a step with a fallback has to save the
    // first reason beforehand.
    std::string errorMes;
    double startTime = 0.0;
    // The track whose address the failure messages name.
    std::shared_ptr<TrackData> track;
    // Where the song that loaded came from, to drop a cut cached copy.
    std::string audioFileId;
    std::string audioUrl;
};

namespace {
constexpr float AudioBarStart = 0.1f;
constexpr float AudioBarEnd = 0.7f;
constexpr float MidiBarEnd = 0.8f;
constexpr float StopFade = 0.125f;
constexpr float ToastSeconds = 3.0f;
constexpr float PreviewToastSeconds = 3.0f;
// A roll-back whose screen never reports its hide must not hold the answer for long.
constexpr double HideWaitLimit = 1.0;

const engine::StaticReset::Entry resetStatics{&LoadGameContent::ResetStatics};

// Matches anywhere in the address, so "https" counts as well.
bool HoldsHttp(const std::string& url) { return url.find("http") != std::string::npos; }

// Without a "/" the search gives npos, and npos + 1 wraps to 0, so the whole text comes back.
std::string LastPart(const std::string& url) { return url.substr(url.find_last_of('/') + 1); }

// A fallback's failure must not hide why the first try failed: the player
// sees both causes.
std::string BothCauses(const std::string& first, const std::string& fallback, std::string_view what) {
    // The same cause is told once. With "not found" first, an empty fallback and "Easy audio", the
    // text is "not found; Easy audio: failed".
    if (first.empty() || first == fallback) return fallback;
    return first + "; " + std::string(what) + ": " + (fallback.empty() ? std::string("failed") : fallback);
}

}  // namespace

void LoadGameContent::ResetStatics() {
    audioClip.reset();
    notes.clear();
    loadAudioStatus = FileStatus::Fail;
    loadMidiStatus = FileStatus::Fail;
    loadLevelStatus = FileStatus::Fail;
    elapsedTime = 0.0f;
    loadGameIn = 0;
    playStage.reset();
    lastFailure.clear();
    // The tokens go up rather than back to 0: a callback from before the reset would otherwise
    // match a later load that got the same number.
    ++activeToken;
    loadRoutine = {};
    previewRoutine = {};
    ++previewToken;
}

void LoadGameContent::OnCreated() {
    SetInstance(this);
    notes.clear();
    // The event carries a progress value but not whose download it is; OnProcess works that out
    // from the statuses.
    FileExtend::OnProcessChanged.Add(*this, [](float process) { OnProcess(process); });
}

std::string LoadGameContent::randomTip() const {
    static std::mt19937 random{std::random_device{}()};
    // Both ends are included, hence the - 1. tips must hold at least one entry, since 0 - 1 wraps
    // to the largest size and the index would be out of range.
    std::uniform_int_distribution<std::size_t> pick(0, tips.size() - 1);
    return tips[pick(random)];
}

void LoadGameContent::OnProcess(float process) {
    // Progress outside a running load, such as that of a preview, must not move the loading bar.
    if (process <= 0.0f || process >= 1.0f || !loadRoutine.IsRunning()) return;
    if (loadAudioStatus == FileStatus::Download) {
        UILoadGame::Process(AudioBarStart, AudioBarEnd, process, "");
    } else if (loadMidiStatus == FileStatus::Download) {
        UILoadGame::Process(AudioBarEnd, MidiBarEnd, process, "");
    }
}

bool LoadGameContent::IsCurrent(const LoadState& load) { return load.token == activeToken; }

bool LoadGameContent::AddressAllowed(const StageData& stage, const std::string& url, std::string_view what,
                                     std::string& refusal) {
    // An own song plays only the copies its import made in the data folder.
    std::string why;
    const bool allowed = stage.unlockType == UnlockType::Local ? StageAddress::IsOwnSongFile(url, why)
                                                               : StageAddress::IsAllowed(url, why);
    if (allowed) return true;
    // The log line carries the address; refusal holds the reason alone, since DoPrepairDataToPlay
    // adds the address to its failure messages itself.
    engine::Log::ErrorF(LogTag, "Refused {} address of {}: {} ({})", what, stage.id, url, why);
    refusal = "Address refused: " + why;
    return false;
}

void LoadGameContent::DeleteCached(const std::string& fileId, std::string_view extension, bool devLog) {
    const std::string name = fileId + std::string(extension);
    const std::string path = FileExtend::FileNameToPath(name);
    if (path.empty()) return;
    std::error_code code;
    // Asked before the delete, so that the log names only a file that was there. The error_code
    // form doesn't throw; an error merely leaves the log line out.
    const bool existed = std::filesystem::exists(path, code);
    FileExtend::Delete(path);
    if (existed && devLog) DebugMode::Log("Delete file " + name);
}

// --- the load -------------------------------------------------------------------

void LoadGameContent::PrepairDataToPlay(StagePtr stage, DoneCallback onDone) {
    LoadGameContent* self = instance();
    if (self == nullptr || !stage) {
        engine::Log::Error(LogTag, self == nullptr ? "PrepairDataToPlay: LoadGameContent NULL"
                                                   : "PrepairDataToPlay: stage NULL");
        // No LoadState exists yet, so onDone is called directly. A load already running is left
        // alone, as it is stopped only further down.
        if (onDone) onDone(FileStatus::Fail, self == nullptr ? "LoadGameContent NULL" : "Stage NULL");
        return;
    }
    // The abandoned load never answers; its late callbacks see a stale token.
    if (loadRoutine.IsRunning()) self->StopRoutine(loadRoutine);
    // Raising the token here is what makes the callbacks of the previous load stale, so it has to
    // come before the new routine starts.
    auto load = std::make_shared<LoadState>(++activeToken, std::move(stage), std::move(onDone));
    loadRoutine = self->StartRoutine(DoPrepairDataToPlay(std::move(load)));
}

engine::Routine LoadGameContent::DoPrepairDataToPlay(LoadPtr load) {
    load->startTime = engine::Time::unscaledTime();
    lastFailure.clear();
    UIToast::ShowLoading("", ToastSeconds);
    // Cleared before the first wait, so that the later checks for a missing clip or empty notes
    // can't pass on what the last run left.
    audioClip.reset();
    notes.clear();
    playStage = std::make_shared<StageData>(*load->stage);
    UILoadGame::Init(true, {});
    load->errorMes.clear();
    co_await MusicManager::DOStop(StopFade);
    const std::string loading = LocalizedManager::Key("base_Loading") + LocalizedManager::Key("base_PleaseWait");
    // Brings the bar to the start of the audio part, which OnProcess then fills from AudioBarStart
    // on.
    while (UILoadGame::currentProcess < AudioBarStart) {
        UILoadGame::Process(0.0f, 1.0f, -1.0f, loading);
        co_await engine::NextFrame();
    }
    load->track = playStage->track();
    if (!load->track) {
        co_await Fail(load, FileStatus::NotFound, load->stage->name + "/nTrack not found");
        co_return;
    }
    co_await LoadAudio(load);
    // The step's status is passed on unchanged, so the caller can tell a timeout from a file not
    // found.
    if (loadAudioStatus != FileStatus::Success) {
        co_await Fail(load, loadAudioStatus, load->errorMes + "\n" + load->track->urlMp3);
        co_return;
    }
    co_await LoadNotes(load);
    if (loadMidiStatus != FileStatus::Success || notes.empty()) {
        co_await Fail(load, loadMidiStatus, load->errorMes + "\n" + load->track->urlMid);
        co_return;
    }
    // A loader may report Success with a null clip, which LoadAudio lets through. The test must
    // stay ahead of SongTooShort, which dereferences audioClip.
    if (!audioClip) {
        co_await Fail(load, FileStatus::Fail, "Music or Note is NULL or EMPTY");
        co_return;
    }
    if (const std::string tooShort = SongTooShort(*load); !tooShort.empty()) {
        co_await Fail(load, FileStatus::Fail, tooShort);
        co_return;
    }
    co_await LoadLevel(load);
    if (loadLevelStatus != FileStatus::Success) {
        co_await Fail(load, loadLevelStatus, load->errorMes + "\n" + load->track->urlMid);
        co_return;
    }
    co_await WaitForReady(load);
}

// Moves the bar and the clock by one frame. elapsedTime grows only here and in LoadLevel's loop,
// so time spent awaiting a loader's own routine doesn't count towards a step's limit.
engine::Routine LoadGameContent::WaitingFrame() {
    UILoadGame::Process(0.0f, 1.0f, -1.0f, "");
    co_await engine::NextFrame();
    // Real time: a load also ends while the game is paused at time scale 0.
    elapsedTime += engine::Time::unscaledDeltaTime();
}

// Waits for the loader's answer and also for the bar to reach barEnd, so a step that already has
// its answer can still end as TimeOut. status is held by reference across frames and must outlive
// the routine; the callers pass statics of the class.
engine::Routine LoadGameContent::WaitFor(LoadPtr load, FileStatus& status, float barEnd, double limit,
                                         std::string timeOutMes) {
    while (status == FileStatus::Download || UILoadGame::currentProcess < barEnd) {
        // Going back to the menu ends the wait in the same way as running out of time.
        if (GameStateManager::CurrentState() == GameState::Idle || elapsedTime >= limit) {
            status = FileStatus::TimeOut;
            // A reason the loader has given says more than the timeout text, so it is kept.
            if (load->errorMes.empty()) load->errorMes = timeOutMes;
            co_return;
        }
        co_await WaitingFrame();
    }
}

engine::Routine LoadGameContent::Fail(LoadPtr load, FileStatus status, std::string message) {
    // Shared with the callback because the wait below can give up first; a late hide then writes
    // to a flag that still exists.
    auto hidden = std::make_shared<bool>(false);
    const UILoadGame::Callback onHidden = [hidden] { *hidden = true; };
    co_await UILoadGame::DoRollBack(onHidden, true, "");
    const double hideStart = engine::Time::unscaledTime();
    // The instance is asked for again on each pass, as the screen may go away between frames. With
    // no screen or no anim there is no hide to wait for.
    while (!*hidden && UILoadGame::instance() != nullptr && UILoadGame::instance()->anim &&
           engine::Time::unscaledTime() - hideStart < HideWaitLimit) {
        co_await engine::NextFrame();
    }
    UIToast::Hide();
    engine::Log::WarningF(LogTag, "Load failed: {} {}", ToString(status), message);
    // Set before the answer, so that a caller who reads it in the callback finds this load's
    // message.
    lastFailure = message;
    load->answer(status, message);
}

// --- audio -----------------------------------------------------------------------

engine::Routine LoadGameContent::LoadAudio(LoadPtr load) {
    StageData& stage = *playStage;
    if (DebugMode::isDebugMode && stage.unlockType != UnlockType::Local) {
        // The clip in memory goes too, as it could serve the load without a fetch.
        MusicManager::RemoveClip();
        // Developer runs always fetch the stage's files afresh.
        const std::string fileId = stage.fileNameById();
        if (HoldsHttp(load->track->urlMp3)) DeleteCached(fileId, ".mp3", true);
        if (HoldsHttp(load->track->urlMid)) {
            DeleteCached(fileId, ".mid", true);
            DeleteCached(fileId, ".bin", true);
        }
        if (HoldsHttp(load->track->urlLevel)) DeleteCached(fileId, ".csv", true);
    }
    elapsedTime = 0.0f;
    // Set before the loader starts: a refused address answers at once, and setting Download
    // afterwards would wipe out that answer.
    loadAudioStatus = FileStatus::Download;
    co_await LoadAudioTry(load, stage.fileNameById(), load->track->urlMp3, false);
    if (loadAudioStatus != FileStatus::Success) {
        const std::shared_ptr<TrackData> easy = stage.getTrack(LevelMode::Easy);
        if (easy) {
            // The Easy try writes its own reason into errorMes, so the first one is saved for
            // BothCauses.
            const std::string first = load->errorMes;
            // The load moves to the Easy track as a whole: LoadNotes takes its address from here,
            // and failure messages name it.
            load->track = easy;
            co_await LoadAudioTry(load, stage.id + "_Easy", easy->urlMp3, true);
            if (loadAudioStatus != FileStatus::Success) load->errorMes = BothCauses(first, load->errorMes, "Easy audio");
        }
    }
    co_await WaitFor(load, loadAudioStatus, AudioBarEnd, AudioTimeOut, "Load music content timeout");
}

engine::Routine LoadGameContent::LoadAudioTry(LoadPtr load, std::string fileId, std::string urlMp3, bool retry) {
    // The run's copy, so that the catalogue's stage keeps the player's mode.
    const StagePtr stage = playStage;
    // Everything is captured by value, since the answer may come after this routine was stopped.
    const LoadCallback<AudioClipPtr> onAudio = [load, stage, fileId, urlMp3, retry](
                                                   AudioClipPtr clip, FileStatus status, const std::string& error) {
        if (!IsCurrent(*load)) return;
        if (clip && status == FileStatus::Success) {
            audioClip = std::move(clip);
            // Noted only for the song that loaded. After a fallback these are the Easy track's, so
            // SongTooShort drops the copy really in use.
            load->audioFileId = fileId;
            load->audioUrl = urlMp3;
        } else {
            AnalyticsManager::LogLoadGameContentFail(stage->fileNameById(), urlMp3, error);
            if (!retry) {
                // Deleting the cached copy keeps a broken file from being served to the next load.
                // The mode changes on the first failure only; the retry is the Easy track already.
                if (HoldsHttp(urlMp3)) DeleteCached(fileId, ".mp3", true);
                stage->SetLevelMode(LevelMode::Easy);
            }
        }
        loadAudioStatus = status;
        load->errorMes = error;
    };
    if (std::string refusal; !AddressAllowed(*stage, urlMp3, "audio", refusal)) {
        // A refusal takes the same way as a failed download, so it is logged for analytics and the
        // Easy track still gets its turn.
        onAudio(nullptr, FileStatus::Fail, refusal);
        co_return;
    }
    co_await MusicManager::Load(onAudio, fileId, urlMp3, false, true);
}

// --- notes -----------------------------------------------------------------------

engine::Routine LoadGameContent::LoadNotes(LoadPtr load) {
    const StagePtr stage = playStage;
    const std::string urlMid = load->track->urlMid;
    const std::string fileId = stage->fileNameById();
    const MidiType midiType = stage->midiType;
    elapsedTime = 0.0f;
    loadMidiStatus = FileStatus::Download;
    const MidiHelper::NotesCallback onNotes = [load, fileId, urlMid](const NoteList& list, FileStatus status,
                                                                     const std::string& error) {
        if (!IsCurrent(*load)) return;
        // Success with an empty list leaves notes empty, which the end of this method treats as a
        // failed try.
        if (status == FileStatus::Success && !list.empty()) notes = list;
        if (status != FileStatus::Success) {
            AnalyticsManager::LogLoadGameContentFail(fileId, urlMid, error);
            if (HoldsHttp(urlMid)) {
                DeleteCached(fileId, ".mid", false);
                DeleteCached(fileId, ".bin", false);
            }
        }
        loadMidiStatus = status;
        load->errorMes = error;
    };
    if (std::string refusal; !AddressAllowed(*stage, urlMid, "notes", refusal)) {
        onNotes({}, FileStatus::Fail, refusal);
    } else if (urlMid.empty() || urlMid.find('/') == std::string::npos) {
        // An address without a "/" is taken as the id of a packaged file: "intro" is used as it
        // stands, and an empty address on a stage "demo" gives "demo_Easy".
        const std::string resourceId = urlMid.empty() ? stage->id + "_Easy" : urlMid;
        const MidiHelper::NotesCallback onResource = [load, resourceId, onNotes](
                                                         const NoteList& list, FileStatus status,
                                                         const std::string& error) {
            if (!IsCurrent(*load)) return;
            if (status != FileStatus::Success) {
                AnalyticsManager::LogLoadGameContentFail(resourceId, "tracks/" + resourceId, error);
            }
            // Nothing cached to delete for a packaged file.
            if (status == FileStatus::Success && !list.empty()) notes = list;
            loadMidiStatus = status;
            load->errorMes = error;
        };
        co_await MidiHelper::DoLoadMidiResource(onResource, resourceId, midiType);
    } else if (HoldsHttp(urlMid)) {
        co_await MidiHelper::DoLoadMidiOnline(onNotes, fileId, urlMid, midiType);
    } else {
        // What is left has a "/" but no "http", so it is read as a path on the device.
        co_await MidiHelper::DoLoadMidiLocal(onNotes, urlMid, fileId, midiType);
    }
    co_await WaitFor(load, loadMidiStatus, MidiBarEnd, MidiTimeOut, "Load midi content timeout");
    // A player back in the menu wants the load over, not a second try.
    if (GameStateManager::CurrentState() == GameState::Idle) co_return;
    if (loadMidiStatus == FileStatus::Success && !notes.empty()) co_return;
    // An empty list reported as Success brings no reason of its own, so the message needs one put
    // in.
    const std::string first = load->errorMes.empty() && loadMidiStatus == FileStatus::Success ? "No notes" : load->errorMes;
    co_await LoadPackagedNotes(load);
    // Both reasons are joined only when the fallback failed as well.
    if (loadMidiStatus != FileStatus::Success || notes.empty())
        load->errorMes = BothCauses(first, load->errorMes, "packaged notes");
}

engine::Routine LoadGameContent::LoadPackagedNotes(LoadPtr load) {
    engine::Log::Warning(LogTag, "Try loadMidi resource file -------->");
    const StagePtr stage = playStage;
    const std::string fileId = stage->fileNameById();
    const std::string urlMid = load->track->urlMid;
    const MidiHelper::NotesCallback onPackaged = [load, fileId, urlMid](const NoteList& list, FileStatus status,
                                                                        const std::string& error) {
        if (!IsCurrent(*load)) return;
        if (status == FileStatus::Success && !list.empty()) notes = list;
        if (status != FileStatus::Success) AnalyticsManager::LogLoadGameContentFail(fileId, urlMid, error);
        loadMidiStatus = status;
        load->errorMes = error;
    };
    // loadMidiStatus is not set to Download first: until the loader answers, the outcome of the
    // first try stands, and a loader that gave no answer would leave the load failed.
    co_await MidiHelper::DoLoadMidiResource(onPackaged, stage->id, stage->midiType);
}

// --- level and set-up ------------------------------------------------------------

std::string LoadGameContent::SongTooShort(const LoadState& load) {
    // A body sent without a length ends where the connection closed, and a
    // packaged file cut short may keep the header of the whole one: only the
    // notes tell how long the song must be.
    const std::string tooShort = SongLength::Check(*audioClip, load.audioFileId, load.audioUrl, notes);
    if (tooShort.empty()) return {};
    // Only a song from the network has a cached copy to drop; an own or packaged file stays.
    // Without this the next load would find the same cut song.
    if (HoldsHttp(load.audioUrl)) DeleteCached(load.audioFileId, ".mp3", false);
    // Nor may the clip in memory serve the next load of the stage.
    MusicManager::RemoveClip();
    return tooShort;
}

engine::Routine LoadGameContent::LoadLevel(LoadPtr load) {
    GameConfig* config = DataManager::GameConfig();
    // Keeps the loading screen up for a least time, counted from the start of the load: with 3 s
    // set, a load that has taken 2 s waits 1 s more, and one that has taken 5 s goes straight on.
    // Without a config there is no wait.
    const double minimum = config ? config->gameShowTutorialOnLoading() : 0.0;
    while (engine::Time::unscaledTime() - load->startTime < minimum) co_await engine::NextFrame();
    // Reset after the wait above, so that it doesn't use up the level's time limit.
    elapsedTime = 0.0f;
    loadLevelStatus = FileStatus::Download;
    const LevelManager::LevelResult onLevel = [load](LevelMap* map, const std::string& error) {
        if (!IsCurrent(*load)) return;
        // A map is playable if it is generated as an auto level or brings road data. One with
        // neither is refused even when the level manager gave no error text.
        const bool usable = map != nullptr && (map->autoLevel || !map->roadDatas.empty());
        loadLevelStatus = usable ? FileStatus::Success : FileStatus::Exception;
        if (!usable) load->errorMes = error;
    };
    LevelManager* level = LevelManager::Instance();
    if (level == nullptr) {
        engine::Log::Error(LogTag, "LoadLevel: LevelManager NULL");
        loadLevelStatus = FileStatus::Exception;
        load->errorMes = "LevelManager NULL";
        co_return;
    }
    // The routine holds the run's stage alive for as long as the level reads it.
    const StagePtr stage = playStage;
    co_await level->LoadLevelPattern(*stage, onLevel);
    // Unlike WaitFor, this loop neither waits for the bar nor looks for a return to the menu;
    // WaitForReady does both afterwards.
    while (loadLevelStatus == FileStatus::Download) {
        if (elapsedTime >= LevelTimeOut) {
            loadLevelStatus = FileStatus::TimeOut;
            if (load->errorMes.empty()) load->errorMes = "Load level content timeout";
            co_return;
        }
        co_await engine::NextFrame();
        elapsedTime += engine::Time::unscaledDeltaTime();
    }
}

engine::Routine LoadGameContent::WaitForReady(LoadPtr load) {
    // A player already in the menu must not be pulled into a run, so Init is left out and the loop
    // below fails the load if the bar is not yet full.
    if (GameStateManager::CurrentState() != GameState::Idle) GameStateManager::Init();
    while (GameStateManager::CurrentState() == GameState::Init || UILoadGame::currentProcess < 1.0f) {
        // elapsedTime runs on from LoadLevel, so InitTimeOut covers the wait for the level and
        // this one together.
        if (GameStateManager::CurrentState() == GameState::Idle || elapsedTime >= InitTimeOut) {
            co_await Fail(load, FileStatus::TimeOut, "Init game time out");
            co_return;
        }
        co_await WaitingFrame();
    }
    // The cast cuts the fraction: 7.9 s is reported as 7, in the log and to analytics alike.
    loadGameIn = static_cast<int>(engine::Time::unscaledTime() - load->startTime);
    DebugMode::Log("Load Content Game In: " + std::to_string(loadGameIn) + "s");
    AnalyticsManager::LogLoadTime("loadInToGame", static_cast<float>(loadGameIn));
    load->answer(FileStatus::Success, "");
    UIToast::Hide();
}

// --- notes only and the menu preview ---------------------------------------------

void LoadGameContent::LoadMidi(const StageData& stage, MidiResult result) {
    LoadGameContent* self = instance();
    // The wrapper lets callers pass an empty result, so that no branch below needs to test for it.
    const MidiHelper::NotesCallback answer = [result](const NoteList& list, FileStatus status,
                                                      const std::string& error) {
        if (result) result(list, status, error);
    };
    if (self == nullptr) {
        engine::Log::Error(LogTag, "LoadMidi: LoadGameContent NULL");
        answer({}, FileStatus::Fail, "LoadGameContent NULL");
        return;
    }
    const std::shared_ptr<TrackData> track = stage.track();
    const std::string urlMid = track ? track->urlMid : "";
    if (std::string refusal; !AddressAllowed(stage, urlMid, "notes", refusal)) {
        answer({}, FileStatus::Fail, refusal);
        return;
    }
    // The same choice of source as in LoadNotes, but with no packaged fallback, no cache clean-up
    // and no change to the class's notes or loadMidiStatus. The list goes to the caller alone.
    if (urlMid.empty() || urlMid.find('/') == std::string::npos) {
        const std::string fileId = urlMid.empty() ? stage.id + "_Easy" : urlMid;
        engine::Log::InfoF(LogTag, "DoLoadMidiResource {} fileName {} {}", urlMid, fileId, ToString(stage.midiType));
        self->StartRoutine(MidiHelper::DoLoadMidiResource(answer, fileId, stage.midiType));
    } else if (HoldsHttp(urlMid)) {
        engine::Log::Info(LogTag, "DoLoadMidiOnline " + urlMid + " fileName " + stage.fileNameById());
        self->StartRoutine(MidiHelper::DoLoadMidiOnline(answer, stage.fileNameById(), urlMid, stage.midiType));
    } else {
        // A device file is named by its last part, extension included: "songs/a.mid" gives
        // "a.mid".
        const std::string fileName = LastPart(urlMid);
        engine::Log::Info(LogTag, "DoLoadMidiLocal " + urlMid + " fileName " + fileName);
        self->StartRoutine(MidiHelper::DoLoadMidiLocal(answer, urlMid, fileName, stage.midiType));
    }
}

void LoadGameContent::PlayMusic(const StageData& stage, bool downloadToPlay, bool showToast) {
    LoadGameContent* self = instance();
    if (self == nullptr) {
        engine::Log::Error(LogTag, "PlayMusic: LoadGameContent NULL");
        return;
    }
    if (previewRoutine.IsRunning()) self->StopRoutine(previewRoutine);
    // Counted apart from activeToken, so that starting a preview doesn't make a running load
    // stale, nor the other way round.
    const std::uint64_t token = ++previewToken;
    const std::shared_ptr<TrackData> track = stage.track();
    const std::string urlMp3 = track ? track->urlMp3 : "";
    // Comes after the old preview was stopped, so a refused address ends that one as well and
    // shows no toast.
    if (std::string refusal; !AddressAllowed(stage, urlMp3, "audio", refusal)) return;
    if (showToast) UIToast::ShowLoading(LocalizedManager::Key("base_CheckingMusic"), PreviewToastSeconds);
    const LoadCallback<AudioClipPtr> onDone = [token](AudioClipPtr, FileStatus status, const std::string&) {
        // Download is not a final answer, so the toast and the handle stay. A stale token means a
        // newer preview owns both by now.
        if (status == FileStatus::Download || token != previewToken) return;
        UIToast::Hide();
        previewRoutine = {};
    };
    previewRoutine = self->StartRoutine(MusicManager::Load(onDone, stage.fileNameById(), urlMp3, true, downloadToPlay));
}
