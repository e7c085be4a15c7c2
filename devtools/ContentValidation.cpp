/*
 * Loads the catalogue's content piece by piece and reports the first failure through a callback.
 * Start admits one check at a time and creates the Run, a shared state that the routines and load
 * callbacks write into. In the full check each track goes through audio, notes, song length and
 * level, in that order, since the length test needs both the clip and the notes. Routines return
 * no result: a step that fails calls Fail, and its caller must test hasError after each co_await.
 * Both walks end in Finish, which frees the running flag and answers the caller.
 */
#include "devtools/ContentValidation.h"

#include "content/LoadGameContent.h"
#include "content/MidiHelper.h"
#include "content/MusicManager.h"
#include "content/SongLength.h"
#include "content/StageAddress.h"
#include "core/DataManager.h"
#include "core/EnumText.h"
#include "core/GameStateManager.h"
#include "core/StageData.h"
#include "core/StageDatas.h"
#include "core/TrackData.h"
#include "devtools/DebugMode.h"
#include "level/LevelManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"
#include "platform/engine/Time.h"
#include "services/AnalyticsManager.h"
#include "ui/UIToast.h"

#include <fmt/format.h>

#include <filesystem>
#include <system_error>

using Velora::Data::StageData;
using Velora::Data::TrackData;

// The state of one check; never shared with another check or a play.
struct ContentValidation::Run {
    // The load callbacks hold the Run by shared pointer, so an answer that arrives after a
    // time-out still has a valid place to write.
    explicit Run(Done onDone) : onDone(std::move(onDone)) {}

    Done onDone;
    // Set only by Fail and never cleared, so one failure ends the whole check.
    bool hasError = false;
    int checked = 0;
    // The last "Checking ..." text and, once failed, why.
    std::string where;
    std::string failure;
    // The stage copy and track of this turn and the copy's file name.
    StagePtr stage;
    TrackPtr track;
    std::string fileName;
    double startLoadTime = 0.0;
    AudioClipPtr audioClip;
    // Where the clip that loaded came from, for its length check.
    std::string audioFileId;
    std::string audioUrl;
    NoteList notes;
    // Download stands for "no answer yet" in these three: it is set before a load starts, and
    // WaitFor polls until it changes.
    FileStatus loadAudioStatus = FileStatus::Download;
    FileStatus loadMidiStatus = FileStatus::Download;
    FileStatus loadLevelStatus = FileStatus::Download;
    std::string error;
    // Seconds spent in WaitFor. Each new wait must set it back to 0 first, or it inherits the time
    // of the one before.
    float elapsedTime = 0.0f;
    int loadGameIn = 0;
};

namespace {
constexpr std::string_view Tag = "ContentValidation";
constexpr float StopFade = 0.125f;

const engine::StaticReset::Entry resetStatics{&ContentValidation::ResetStatics};

// Matches "http" anywhere in the text, so https counts too. It decides which files may be dropped
// as cached downloads and which notes are loaded online.
bool HoldsHttp(const std::string& url) { return url.find("http") != std::string::npos; }

// A play started from the menu shares the music and the level: a check stops there.
bool InMenu() { return GameStateManager::CurrentState() == GameState::Idle; }

std::string ModeName(LevelMode mode) { return std::string(ToString(mode)); }

std::string StatusText(FileStatus status, const std::string& error) {
    const std::string name(ToString(status));
    return error.empty() ? name : name + ": " + error;
}

// An empty answer means the address may be loaded. Local stages are held to the own-song rule, all
// others to the general one.
std::string Refusal(const StageData& stage, const std::string& url) {
    std::string why;
    const bool allowed = stage.unlockType == UnlockType::Local ? StageAddress::IsOwnSongFile(url, why)
                                                               : StageAddress::IsAllowed(url, why);
    return allowed ? std::string() : "Address refused: " + why;
}
}  // namespace

void ContentValidation::ResetStatics() { running = false; }

void ContentValidation::OnCreated() { SetInstance(this); }

void ContentValidation::OnDestroyed() {
    // A second component that is not the registered instance must not release a check that runs on
    // the real one.
    if (instance() == this) running = false;
    ClearInstance(this);
}

// onDone comes by reference because it is moved into the Run only on success; a refusal still
// calls it here. The flag is set before the routine starts, so a second request is refused at
// once.
bool ContentValidation::Start(Done& onDone, RunPtr& run) {
    std::string refused;
    if (instance() == nullptr) refused = "no content validation in the scene";
    else if (running) refused = "a content check is already running";
    else if (!InMenu()) refused = "content checks run in the menu only, not over a play";
    if (!refused.empty()) {
        engine::Log::Warning(Tag, "Refused: " + refused);
        UIToast::ShowError(refused);
        if (onDone) onDone(Outcome{false, 0, refused});
        return false;
    }
    running = true;
    run = std::make_shared<Run>(std::move(onDone));
    return true;
}

// True means only that the check has started; its result comes later through onDone.
bool ContentValidation::ValidateAll(Done onDone) {
    RunPtr run;
    if (!Start(onDone, run)) return false;
    instance()->StartRoutine(DoValidateAll(std::move(run)));
    return true;
}

bool ContentValidation::ValidateMidiList(Done onDone) {
    RunPtr run;
    if (!Start(onDone, run)) return false;
    instance()->StartRoutine(DoValidateMidiList(std::move(run)));
    return true;
}

void ContentValidation::Show(Run& run, const std::string& text) {
    run.where = text;
    UIToast::ShowLoading(text, ToastSeconds);
}

// The last text shown is put in front of the reason: with where "Checking MID a b" and why "MID no
// notes", the failure reads "Checking MID a b: MID no notes".
void ContentValidation::Fail(Run& run, const std::string& why) {
    run.hasError = true;
    run.failure = run.where.empty() ? why : run.where + ": " + why;
    DebugMode::LogError(run.failure);
}

void ContentValidation::Finish(const RunPtr& run) {
    // Cleared before onDone is called, so the callback can start the next check itself.
    running = false;
    const Outcome outcome{!run->hasError, run->checked, run->failure};
    if (outcome.passed) DebugMode::Log(fmt::format("Content check passed: {} checked", outcome.checked));
    else engine::Log::Error(Tag, "Content check failed: " + outcome.failure);
    if (run->onDone) run->onDone(outcome);
}

// --- the full check ----------------------------------------------------------------

engine::Routine ContentValidation::DoValidateAll(RunPtr run) {
    // The checks load their clips through the same MusicManager, so the music is faded out first.
    co_await MusicManager::DOStop(StopFade);
    const std::shared_ptr<StageDatas> catalogue = DataManager::StageDatas();
    // Held by value: the catalogue may be replaced while this waits.
    const StageDatas::List stages = catalogue ? catalogue->list : StageDatas::List{};
    for (const StagePtr& stage : stages) {
        // The empty own-song entry has no content to check.
        if (!stage || stage->id.empty()) continue;
        for (const TrackPtr& track : stage->trackDatas) {
            if (!track) continue;
            co_await CheckTrack(run, stage, track);
            // The walk stops here, but through Finish: leaving without it would keep the running
            // flag set and onDone unanswered.
            if (run->hasError) {
                Finish(run);
                co_return;
            }
        }
    }
    Finish(run);
}

engine::Routine ContentValidation::CheckTrack(RunPtr run, StagePtr stage, TrackPtr track) {
    // A copy per turn: the fallback to Easy and the track choice never reach the catalogue.
    run->stage = std::make_shared<StageData>(*stage);
    run->stage->SetLevelMode(track->levelMode());
    run->stage->SetTrack(track);
    run->track = track;
    // Fixed for the whole turn: a later fallback to Easy does not change it, while LoadNotes asks
    // the stage for its name again.
    run->fileName = run->stage->fileNameById();
    run->startLoadTime = engine::Time::unscaledTime();
    Show(*run, fmt::format("Checking {} {} {} {}", stage->index, stage->id, ModeName(stage->levelMode()),
                           ModeName(track->levelMode())));
    if (!InMenu()) {
        Fail(*run, "stopped: the game left the menu");
        co_return;
    }
    // The Run is reused for each track. Without this reset, a clip or notes from the track before
    // could pass for this one's.
    run->audioClip.reset();
    run->audioFileId.clear();
    run->audioUrl.clear();
    run->notes.clear();
    // In debug mode the cached downloads are dropped, so that the web addresses themselves are
    // tested and not old copies. Local stages keep their files.
    if (DebugMode::isDebugMode && stage->unlockType != UnlockType::Local) {
        MusicManager::RemoveClip();
        DeleteCachedCopies(*run);
    }
    co_await CheckAudio(run);
    if (run->hasError) co_return;
    co_await CheckNotes(run);
    if (run->hasError) co_return;
    // The length check below dereferences the clip, so a missing one has to end the track here.
    if (!run->audioClip) {
        Fail(*run, "Music is NULL");
        co_return;
    }
    // The check a play makes before its level: a song cut short passes no check.
    Show(*run, "Checking MP3 " + run->stage->id + " " + ModeName(run->stage->levelMode()));
    if (const std::string tooShort = SongLength::Check(*run->audioClip, run->audioFileId, run->audioUrl, run->notes);
        !tooShort.empty()) {
        MusicManager::RemoveClip();
        Fail(*run, tooShort);
        co_return;
    }
    // Only the answer matters from here: the clip itself is the music's now.
    run->audioClip.reset();
    co_await CheckLevel(run);
    if (run->hasError) co_return;
    // The cast drops the fraction: 2.9 seconds are logged as 2.
    run->loadGameIn = static_cast<int>(engine::Time::unscaledTime() - run->startLoadTime);
    DebugMode::Log("Load Content Game In: " + std::to_string(run->loadGameIn) + "s");
    engine::Log::Info(Tag, "Passed " + run->fileName);
    ++run->checked;
}

void ContentValidation::DeleteCached(const std::string& name) {
    const std::string path = FileExtend::FileNameToPath(name);
    std::error_code code;
    // The error_code overload keeps a file system error from throwing; it then counts as a file
    // that is not there.
    if (path.empty() || !std::filesystem::exists(path, code)) return;
    FileExtend::Delete(path);
    DebugMode::Log("Delete file " + name);
}

void ContentValidation::DeleteCachedCopies(const Run& run) {
    // An id from a list names files only when it is a safe file name.
    if (!StageData::IsSafeFileName(run.fileName)) {
        engine::Log::Warning(Tag, "Not a safe file name, nothing deleted: " + run.fileName);
        return;
    }
    // Only content with a web address is deleted, because only that can be downloaded again.
    if (HoldsHttp(run.track->urlMp3)) DeleteCached(run.fileName + ".mp3");
    if (HoldsHttp(run.track->urlMid)) {
        DeleteCached(run.fileName + ".mid");
        DeleteCached(run.fileName + ".bin");
    }
    if (HoldsHttp(run.track->urlLevel)) DeleteCached(run.fileName + ".csv");
}

// The status is a reference into the Run, which the run parameter keeps alive during the wait. If
// the load has already answered, this returns without waiting a frame. With a limit of 5 and
// frames of 0.5 seconds, it fails after ten frames.
engine::Routine ContentValidation::WaitFor(RunPtr run, FileStatus& status, double limit, std::string timeOutMes) {
    while (status == FileStatus::Download) {
        if (!InMenu()) {
            Fail(*run, "stopped: the game left the menu");
            co_return;
        }
        if (run->elapsedTime >= limit) {
            status = FileStatus::TimeOut;
            Fail(*run, timeOutMes);
            co_return;
        }
        co_await engine::NextFrame();
        run->elapsedTime += engine::Time::unscaledDeltaTime();
    }
}

engine::Routine ContentValidation::CheckAudio(RunPtr run) {
    const std::string mode = ModeName(run->track->levelMode());
    Show(*run, "Checking MP3 " + run->stage->id + " " + mode);
    run->elapsedTime = 0.0f;
    run->loadAudioStatus = FileStatus::Download;
    const std::string url = run->track->urlMp3;
    const LoadCallback<AudioClipPtr> onAudio = [run, url](AudioClipPtr clip, FileStatus status, const std::string& error) {
        if (clip && status == FileStatus::Success) {
            run->audioClip = std::move(clip);
            run->audioFileId = run->fileName;
            run->audioUrl = url;
        } else {
            AnalyticsManager::LogLoadGameContentFail(run->fileName, url, error);
            // Drops whatever a failed download left under this name, so a later load does not pick
            // it up from the cache.
            if (HoldsHttp(url) && StageData::IsSafeFileName(run->fileName)) DeleteCached(run->fileName + ".mp3");
            // Prepares the second attempt: the fallback below takes its address from the stage's
            // track, which is now the Easy one.
            run->stage->SetLevelMode(LevelMode::Easy);
        }
        // The status is what ends the wait, so it is set after the clip and its origin are stored.
        run->loadAudioStatus = status;
        run->error = error;
    };
    // A refused address goes through the same callback as a failed load, so it is logged alike and
    // also leads to the Easy fallback.
    if (const std::string refusal = Refusal(*run->stage, url); !refusal.empty()) onAudio(nullptr, FileStatus::Fail, refusal);
    else co_await MusicManager::Load(onAudio, run->fileName, url, false, true);
    // Falls back only after a definite failure; a load without an answer yet goes on to WaitFor.
    if (run->loadAudioStatus != FileStatus::Success && run->loadAudioStatus != FileStatus::Download) {
        const TrackPtr easy = run->stage->track();
        const std::string easyUrl = easy ? easy->urlMp3 : std::string();
        const LoadCallback<AudioClipPtr> onFallback = [run, easyUrl](AudioClipPtr clip, FileStatus status,
                                                                     const std::string& error) {
            if (clip && status == FileStatus::Success) {
                run->audioClip = std::move(clip);
                // The length check must be given the name this clip was loaded under, not the one
                // that failed.
                run->audioFileId = run->stage->id + "_Easy";
                run->audioUrl = easyUrl;
            } else {
                AnalyticsManager::LogLoadGameContentFail(run->fileName, easyUrl, error);
            }
            run->loadAudioStatus = status;
            // A second failure without a text keeps the first one's text for the report.
            if (!error.empty()) run->error = error;
        };
        if (const std::string refusal = Refusal(*run->stage, easyUrl); !refusal.empty())
            onFallback(nullptr, FileStatus::Fail, refusal);
        else co_await MusicManager::Load(onFallback, run->stage->id + "_Easy", easyUrl, false, true);
    }
    co_await WaitFor(run, run->loadAudioStatus, AudioTimeOut, "Load music content timeout");
    if (run->hasError) co_return;
    if (run->loadAudioStatus != FileStatus::Success) Fail(*run, "MP3 " + StatusText(run->loadAudioStatus, run->error));
}

// --- notes and level ---------------------------------------------------------------

engine::Routine ContentValidation::LoadNotes(RunPtr run, std::string urlMid, bool packaged) {
    const StagePtr stage = run->stage;
    const std::string fileName = stage->fileNameById();
    const MidiType midiType = stage->midiType;
    const auto answer = [run](const NoteList& list, FileStatus status, const std::string& error) {
        // An empty list is not stored even on success, which is why CheckNotes tests both the
        // status and the notes.
        if (status == FileStatus::Success && !list.empty()) run->notes = list;
        run->loadMidiStatus = status;
        run->error = error;
    };
    // The failure event always carries (file, address, error) in that order.
    const auto onNotes = [run, answer, fileName, urlMid](const NoteList& list, FileStatus status, const std::string& error) {
        if (status != FileStatus::Success) {
            AnalyticsManager::LogLoadGameContentFail(fileName, urlMid, error);
            if (HoldsHttp(urlMid) && StageData::IsSafeFileName(fileName)) {
                DeleteCached(fileName + ".mid");
                DeleteCached(fileName + ".bin");
            }
        }
        answer(list, status, error);
    };
    const bool resource = packaged || urlMid.empty() || urlMid.find('/') == std::string::npos;
    const std::string resourceId = packaged ? stage->id : urlMid.empty() ? stage->id + "_Easy" : urlMid;
    const auto onResource = [answer, resourceId](const NoteList& list, FileStatus status, const std::string& error) {
        if (status != FileStatus::Success)
            AnalyticsManager::LogLoadGameContentFail(resourceId, "tracks/" + resourceId, error);
        answer(list, status, error);
    };
    // Resources are not put through Refusal; only real addresses are. A refusal is reported
    // through onNotes, like a failed load.
    if (resource) co_await MidiHelper::DoLoadMidiResource(onResource, resourceId, midiType);
    else if (const std::string refusal = Refusal(*stage, urlMid); !refusal.empty()) onNotes({}, FileStatus::Fail, refusal);
    else if (HoldsHttp(urlMid)) co_await MidiHelper::DoLoadMidiOnline(onNotes, fileName, urlMid, midiType);
    else co_await MidiHelper::DoLoadMidiLocal(onNotes, urlMid, fileName, midiType);
}

// Tries the track's own address first and then the packaged resource. The second try follows a
// load that failed or gave no notes, not a time-out, which has already failed the run.
engine::Routine ContentValidation::CheckNotes(RunPtr run) {
    // After an audio fallback the stage's current track is the Easy one.
    const TrackPtr track = run->stage->track() ? run->stage->track() : run->track;
    const std::string mode = ModeName(run->stage->levelMode());
    Show(*run, "Checking MID " + run->stage->id + " " + mode);
    // No captures: the routine outlives nothing it borrows.
    const auto tryLoad = [](RunPtr run, std::string url, bool packaged) -> engine::Routine {
        // Each try starts with a full time limit and a pending status. With the first try's status
        // left in place, WaitFor would return at once.
        run->elapsedTime = 0.0f;
        run->loadMidiStatus = FileStatus::Download;
        co_await LoadNotes(run, std::move(url), packaged);
        co_await WaitFor(run, run->loadMidiStatus, MidiTimeOut, "Load midi content timeout");
    };
    co_await tryLoad(run, track->urlMid, false);
    if (run->hasError) co_return;
    if (run->loadMidiStatus == FileStatus::Success && !run->notes.empty()) co_return;
    engine::Log::Warning(Tag, "Try loadMidi resource file -------->");
    co_await tryLoad(run, "", true);
    if (run->hasError) co_return;
    if (run->loadMidiStatus == FileStatus::Success && !run->notes.empty()) co_return;
    // Success with notes has returned above, so success at this point can only mean an empty list.
    const std::string why = run->loadMidiStatus == FileStatus::Success ? "no notes" : StatusText(run->loadMidiStatus, run->error);
    Fail(*run, "MID " + why);
}

engine::Routine ContentValidation::CheckLevel(RunPtr run) {
    const std::string mode = ModeName(run->stage->levelMode());
    Show(*run, "Checking CSV " + run->stage->id + " " + mode);
    run->elapsedTime = 0.0f;
    run->loadLevelStatus = FileStatus::Download;
    LevelManager* level = LevelManager::Instance();
    // The pattern is loaded by the LevelManager instance itself, so without one there is nothing
    // to test with.
    if (level == nullptr) {
        Fail(*run, "CSV: no running level to load it");
        co_return;
    }
    const LevelManager::LevelResult onLevel = [run](LevelMap* map, const std::string& error) {
        // An automatic level passes without road segments; any other map needs at least one.
        const bool usable = map != nullptr && (map->autoLevel || !map->roadDatas.empty());
        run->loadLevelStatus = usable ? FileStatus::Success : FileStatus::Exception;
        if (!usable) run->error = error.empty() ? std::string("the level has no road segment") : error;
    };
    // Keeps the stage alive across the wait, since the loader is given a plain reference to it.
    const StagePtr stage = run->stage;
    co_await level->LoadLevelPattern(*stage, onLevel);
    co_await WaitFor(run, run->loadLevelStatus, LevelTimeOut, "Load level content timeout");
    if (run->hasError) co_return;
    if (run->loadLevelStatus != FileStatus::Success) Fail(*run, "CSV " + StatusText(run->loadLevelStatus, run->error));
}

// --- the note check ----------------------------------------------------------------

engine::Routine ContentValidation::DoValidateMidiList(RunPtr run) {
    const std::shared_ptr<StageDatas> catalogue = DataManager::StageDatas();
    const StageDatas::List stages = catalogue ? catalogue->list : StageDatas::List{};
    for (const StagePtr& stage : stages) {
        if (!stage || stage->id.empty()) continue;
        run->stage = stage;
        // Written directly and not through Show, so failures still name the stage but no toast
        // appears for each one.
        run->where = "Checking notes " + stage->fileNameById();
        run->elapsedTime = 0.0f;
        run->loadMidiStatus = FileStatus::Download;
        // This call is not awaited: the answer comes through the callback, and WaitFor below does
        // the waiting.
        LoadGameContent::LoadMidi(*stage, [run](NoteList notes, FileStatus status, std::string error) {
            run->notes = std::move(notes);
            run->error = std::move(error);
            // Set last, because WaitFor takes the change as the sign that notes and error are
            // ready.
            run->loadMidiStatus = status;
        });
        co_await WaitFor(run, run->loadMidiStatus, MidiTimeOut, "Load midi content timeout");
        // A time-out or a left menu has already failed the run; testing hasError first keeps that
        // reason from being overwritten.
        if (!run->hasError && run->loadMidiStatus != FileStatus::Success) {
            engine::Log::Error(Tag, "DoLoadMidi " + stage->fileNameById() + " error " + run->error);
            // A failure stops the walk whether or not it came with a text.
            Fail(*run, StatusText(run->loadMidiStatus, run->error));
        }
        // Leaves the loop and not the routine, so that Finish runs after a failure as well.
        if (run->hasError) break;
        ++run->checked;
    }
    Finish(run);
}
