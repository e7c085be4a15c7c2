#pragma once
// The content checks of the developer panel: walk the whole stage catalogue
// and load every track's audio, notes and level as a play would (the full
// check), or only every stage's notes (the note check), and stop at the
// first failure. They run in the menu only, each over a load state of its
// own and over copies of the stages, so the catalogue stays as it was.
#include "content/FileExtend.h"
#include "content/FileStatus.h"
#include "content/NoteData.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/engine/StaticInstance.h"

#include <functional>
#include <memory>
#include <string>

namespace Velora::Data {
struct StageData;
struct TrackData;
}  // namespace Velora::Data

class ContentValidation : public engine::Component, public engine::StaticInstance<ContentValidation> {
public:
    struct Outcome {
        bool passed = false;
        // Tracks (or stages, for the note check) that passed.
        int checked = 0;
        // The last check shown and why it failed; empty when passed.
        std::string failure;
    };
    using Done = std::function<void(const Outcome&)>;
    using StagePtr = std::shared_ptr<Velora::Data::StageData>;
    using TrackPtr = std::shared_ptr<Velora::Data::TrackData>;

    static constexpr double AudioTimeOut = 10.0;
    static constexpr double MidiTimeOut = 5.0;
    static constexpr double LevelTimeOut = 5.0;
    static constexpr float ToastSeconds = 3.0f;

    // Both answer false (and onDone a failed outcome) when refused: outside
    // the menu, without the component or while a check runs.
    static bool ValidateAll(Done onDone = {});
    static bool ValidateMidiList(Done onDone = {});
    static bool IsRunning() { return running; }

    static void ResetStatics();

protected:
    void OnCreated() override;
    void OnDestroyed() override;

private:
    struct Run;
    using RunPtr = std::shared_ptr<Run>;

    static bool Start(Done& onDone, RunPtr& run);
    static engine::Routine DoValidateAll(RunPtr run);
    static engine::Routine DoValidateMidiList(RunPtr run);
    static engine::Routine CheckTrack(RunPtr run, StagePtr stage, TrackPtr track);
    static engine::Routine CheckAudio(RunPtr run);
    static engine::Routine CheckNotes(RunPtr run);
    static engine::Routine LoadNotes(RunPtr run, std::string urlMid, bool packaged);
    static engine::Routine CheckLevel(RunPtr run);
    // Polls while the status is Download; a time-out or leaving the menu fails the run.
    static engine::Routine WaitFor(RunPtr run, FileStatus& status, double limit, std::string timeOutMes);
    static void DeleteCachedCopies(const Run& run);
    static void DeleteCached(const std::string& name);
    static void Show(Run& run, const std::string& text);
    static void Fail(Run& run, const std::string& why);
    static void Finish(const RunPtr& run);

    static inline bool running = false;
};
