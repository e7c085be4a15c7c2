#pragma once
#include "content/FileStatus.h"
#include "content/NoteData.h"
#include "content/SongAnalyzer.h"
#include "platform/audio/AudioClip.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/media/AudioAnalysisResult.h"
#include "platform/engine/StaticInstance.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class UISlider;
class UIToggle;

// Turns a player's own audio into a typed note list: the song analyser finds
// beats, onsets and chroma notes, and the chosen kinds become notes.
class MidiCreator : public engine::Component, public engine::StaticInstance<MidiCreator> {
public:
    using ProcessChangedDelegate = engine::Event<float>;
    using StatusChangedDelegate = engine::Event<std::string>;
    using ClipPtr = std::shared_ptr<engine::AudioClip>;
    using NotesCallback = std::function<void(NoteList notes, FileStatus status)>;
    using AnalysisCallback =
        std::function<void(std::shared_ptr<const engine::AudioAnalysisResult> result, FileStatus status)>;

    static constexpr std::string_view LogTag = "MidiCreator";
    static constexpr float InitialLength = 3.0f;
    // Seconds of unmoving progress after which an analysis counts as failed.
    static constexpr double StallLimit = 3.0;
    static constexpr int BeatKey = 12;
    static constexpr int OnsetKey = 13;
    // Analysed notes are named in this octave, so that C to E are main notes.
    static constexpr int NameOctave = 5;

    // Which features become notes, and their filters.
    struct Filters {
        bool getNoteByOnset = true;
        float onsetStrengthFilter = 0.85f;
        bool getNoteByChroma = false;
        float chromaLengthFilter = 0.85f;
        bool getNoteByBeat = false;
        float skipMinDelta = 0.15f;
    };

    // Replaced at creation by a platform analyser unless one was given.
    std::unique_ptr<SongAnalyzer> songAnalyzer;
    // What the developer panel's status label shows.
    std::string status;
    engine::Handle<UIToggle> toggleOnset, toggleChroma, toggleBeat;
    engine::Handle<UISlider> sliderOnset, sliderChroma;
    Filters filters;
    int indexNote = 0;
    int totalNote = 0;

    static NoteList NoteDatas;
    static int BPM;
    static bool IsDebugMode;
    static ProcessChangedDelegate OnProcessChanged;
    static StatusChangedDelegate OnStatusChanged;
    // The statuses it reports, in English.
    static constexpr std::string_view FailedText = "Creat notes falied...!";
    static constexpr std::string_view AlmostDoneText = "Almost done... let's play...";

    // Answers once, also when there is no instance or no clip.
    static engine::Routine DOCreatNotes(NotesCallback onDone, ClipPtr audioClip);
    static engine::Routine DOCreatFeatureData(AnalysisCallback onDone, ClipPtr audioClip);
    // Analyses the clip and writes its notes as the note file named after the
    // clip; answers the notes with Success, or none and the failure.
    void CreatMidiFile(NotesCallback result, ClipPtr audioClip, int minNotes);
    void Analyze(ClipPtr audioClip);
    static void DebugModeChanged(bool isOn) { IsDebugMode = isOn; }

    // The note list of an analysis: the placeholder first, then one instant
    // per accepted feature numbered from 1, typed. Empty when nothing passed.
    // bpm is the beat track's mean tempo, rounded down (0 without beats).
    static NoteList NotesFrom(const engine::AudioAnalysisResult& result, const Filters& filters, int& bpm);
    // Keeps notes at least skipMinDelta apart; sets each kept note's gap to the next.
    static NoteList RemoveTimeDelta(NoteList data, float skipMinDelta);
    // "C5", "C#5", ... for a pitch class counted from A.
    static std::string PitchClassName(int pitchClass);

    static void ResetStatics();

protected:
    void OnCreated() override;
    void OnFirstFrame() override;

private:
    enum class WaitEnd { Done, Stalled, Lost };

    // Polls the analyser once per frame until it is done or its progress stalls.
    static engine::Routine WaitForAnalysis(engine::Handle<MidiCreator> self, WaitEnd& end);
    static bool BeginAnalysis(const engine::Handle<MidiCreator>& self, const ClipPtr& clip);
    void BindDeveloperPanel();
    void ShowStatus(const std::string& text);

};
