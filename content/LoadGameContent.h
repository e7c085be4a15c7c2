#pragma once
// Makes one stage playable: stops the menu music, loads the stage's song
// (falling back to its Easy song), its notes (falling back to the packaged
// note file) and its level pattern, sets Init and waits for the level to be
// ready, driving the loading bar all the way. Also plays the menu preview
// and loads a stage's notes alone for the level tools.
#include "content/FileExtend.h"
#include "content/FileStatus.h"
#include "content/NoteData.h"
#include "core/StageData.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/RoutineHandle.h"
#include "platform/engine/StaticInstance.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class LoadGameContent : public engine::Component, public engine::StaticInstance<LoadGameContent> {
public:
    using StagePtr = std::shared_ptr<Velora::Data::StageData>;
    // Answered exactly once: (Success, "") when the stage is ready to play.
    using DoneCallback = std::function<void(FileStatus status, const std::string& message)>;
    using MidiResult = std::function<void(NoteList notes, FileStatus status, std::string error)>;

    static constexpr std::string_view LogTag = "LoadGameContent";
    static constexpr double AudioTimeOut = 10.0;
    static constexpr double MidiTimeOut = 5.0;
    static constexpr double LevelTimeOut = 5.0;
    static constexpr double InitTimeOut = 15.0;
    // The run goes on this long past its last note before it ends: the song
    // must still be heard then.
    static constexpr double SongEndMargin = 2.0;

    std::array<std::string, 3> tips = {
        "[TIP] More prefect combo, more fun!",
        "[TIP] Change your latency in game setting!",
        "[TIP] Feeling the beat, swide to dancing!",
    };
    // One of the tips, chosen uniformly at random.
    std::string randomTip() const;

    // The loaded stage's song; null from the start of a load until its audio succeeded.
    static AudioClipPtr audioClip;
    // The loaded stage's notes; cleared at the start of each load.
    static NoteList notes;
    static FileStatus loadAudioStatus;
    static FileStatus loadMidiStatus;
    static FileStatus loadLevelStatus;
    // The waiting clock of the current wait, in seconds.
    static float elapsedTime;
    // Whole seconds the last successful load took.
    static int loadGameIn;
    // The stage as the last load plays it: a copy of the catalogue's stage
    // whose mode may have fallen back to Easy for this run only, so that a
    // passing audio failure never becomes the player's saved choice.
    static StagePtr playStage;
    // The message of the last load that failed; cleared when a load starts.
    static inline std::string lastFailure;

    // Starts the load on the instance; a load still running is abandoned
    // (it never answers and never writes into the new load's state).
    static void PrepairDataToPlay(StagePtr stage, DoneCallback onDone);
    // Menu preview of a stage's song.
    static void PlayMusic(const Velora::Data::StageData& stage, bool downloadToPlay, bool showToast);
    // The stage's notes alone; result gets each loader's answer as it is.
    static void LoadMidi(const Velora::Data::StageData& stage, MidiResult result);

    static void ResetStatics();

protected:
    void OnCreated() override;

private:
    struct LoadState;
    using LoadPtr = std::shared_ptr<LoadState>;

    static engine::Routine DoPrepairDataToPlay(LoadPtr load);
    static engine::Routine LoadAudio(LoadPtr load);
    static engine::Routine LoadAudioTry(LoadPtr load, std::string fileId, std::string urlMp3, bool retry);
    static engine::Routine LoadNotes(LoadPtr load);
    static engine::Routine LoadPackagedNotes(LoadPtr load);
    static engine::Routine LoadLevel(LoadPtr load);
    // Why the loaded song cannot carry the notes to the level's end (a copy
    // cut short, a packaged file cut short), or "" when it can; a cut cached
    // copy is deleted.
    static std::string SongTooShort(const LoadState& load);
    static engine::Routine WaitForReady(LoadPtr load);
    // Waits while the step's status is Download or the bar is below its band's end.
    static engine::Routine WaitFor(LoadPtr load, FileStatus& status, float barEnd, double limit, std::string timeOutMes);
    static engine::Routine WaitingFrame();
    // Rolls the bar back, hides the toast and answers.
    static engine::Routine Fail(LoadPtr load, FileStatus status, std::string message);
    // Only the newest load may write the shared state.
    static bool IsCurrent(const LoadState& load);
    // False with the player-facing reason in refusal (also logged).
    static bool AddressAllowed(const Velora::Data::StageData& stage, const std::string& url, std::string_view what,
                               std::string& refusal);
    static void DeleteCached(const std::string& fileId, std::string_view extension, bool devLog);
    static void OnProcess(float process);

    static std::uint64_t activeToken;
    static engine::RoutineHandle loadRoutine;
    static engine::RoutineHandle previewRoutine;
    static std::uint64_t previewToken;
};
