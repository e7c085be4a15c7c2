/*
 * Runs a clip through the song analyser of the current instance over several frames and turns the
 * features it finds into a note list. DOCreatNotes and DOCreatFeatureData follow one path: begin
 * the analysis, poll it through WaitForAnalysis, then answer through an AnswerOnce wrapper.
 * NotesFrom does the conversion in a fixed order: collect features per track, thin them out, name,
 * number and finally type them. CreatMidiFile and Analyze are callers of DOCreatNotes that write a
 * file or keep counts. The last list and tempo, like the progress and status events, are static
 * and so shared by every run.
 */
#include "content/MidiCreator.h"

#include "content/AnswerOnce.h"
#include "content/MidiUtils.h"
#include "content/PlatformSongAnalyzer.h"
#include "content/StallClock.h"
#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"
#include "platform/engine/Time.h"
#include "ui/UISlider.h"
#include "ui/UIToggle.h"

#include <algorithm>
#include <array>
#include <cmath>

// Holds the list of the latest DOCreatNotes run, placeholder included. Answers hand out copies of
// the list, but the entries are shared pointers, so a change to a note shows in both.
NoteList MidiCreator::NoteDatas;
int MidiCreator::BPM = 0;
bool MidiCreator::IsDebugMode = false;
MidiCreator::ProcessChangedDelegate MidiCreator::OnProcessChanged;
MidiCreator::StatusChangedDelegate MidiCreator::OnStatusChanged;

namespace {
constexpr std::string_view kFailed = MidiCreator::FailedText;
constexpr std::string_view kAlmostDone = MidiCreator::AlmostDoneText;
// An onset or beat takes the pitch of a chroma note starting this close before it.
constexpr float kPitchLead = 0.05f;

const engine::StaticReset::Entry resetStatics{&MidiCreator::ResetStatics};

// Two decimals, zero-padded to five characters: 3.5 becomes "03.50", while 127 simply grows to
// "127.00".
std::string Fixed(float value) { return fmt::format("{:05.2f}", value); }

void Status(std::string_view text) { MidiCreator::OnStatusChanged.Invoke(std::string(text)); }

// The value argument picks which field of a feature is averaged. The sum is kept in double so that
// long tracks lose little precision, and an empty track gives 0 instead of a division by zero.
template <class Value>
float Average(const std::vector<engine::Feature>& features, Value value) {
    if (features.empty()) return 0.0f;
    double sum = 0.0;
    for (const engine::Feature& feature : features) sum += value(feature);
    return static_cast<float>(sum / static_cast<double>(features.size()));
}

void LogTrack(const engine::FeatureTrack& track, std::string_view label, float value) {
    const float first = track.features.empty() ? 0.0f : track.features.front().time;
    engine::Log::Info(MidiCreator::LogTag, fmt::format("{} {}: {} totalNotes {} firstNote: {}", track.name, label,
                                                       Fixed(value), track.features.size(), Fixed(first)));
}

// The index stays 0 and the name unset here; NumberWithPlaceholder and NameNotes fill them in once
// the surviving notes are known.
NoteDataPtr MakeNote(float time, int key, float length) {
    auto note = std::make_shared<NoteData>();
    note->index = 0;
    note->atTime = time;
    note->noteKey = key;
    note->duration = length;
    note->durationTime = length;
    return note;
}

// The pitch class sounding at time: the chroma note covering it, or one
// starting just after; -1 when none does.
int PitchClassAt(const std::vector<engine::Feature>& chroma, float time) {
    int found = -1;
    float bestStart = -1.0f;
    for (const engine::Feature& note : chroma) {
        // A note shorter than kPitchLead, even one of length 0, still counts as sounding for 0.05
        // s after its start.
        const bool covers = note.time <= time + kPitchLead && time < note.time + std::max(note.length, kPitchLead);
        // Of several covering notes the latest start wins. With notes at 1.00 and 1.20, each 0.50
        // long, a time of 1.18 takes the second one, because it starts within the 0.05 s lead.
        if (covers && note.time > bestStart) {
            bestStart = note.time;
            found = static_cast<int>(note.value);
        }
    }
    return found;
}

void AddTrackNotes(const engine::FeatureTrack& track, const MidiCreator::Filters& filters, NoteList& notes, int& bpm) {
    // One filter serves two purposes: here it drops features at or before that many seconds into
    // the song, and later RemoveTimeDelta uses it as the smallest gap between notes.
    const float skip = filters.skipMinDelta;
    switch (track.kind) {
        case engine::FeatureKind::Beat: {
            if (track.features.empty()) return;
            // The tempo is set before the getNoteByBeat test, so it is reported even when beats do
            // not become notes. A mean of 127.9 gives 127.
            bpm = static_cast<int>(std::floor(Average(track.features, [](const auto& f) { return f.value; })));
            if (!filters.getNoteByBeat) return;
            LogTrack(track, "BPM", static_cast<float>(bpm));
            for (const engine::Feature& beat : track.features) {
                if (beat.time > skip) notes.push_back(MakeNote(beat.time, MidiCreator::BeatKey, 0.0f));
            }
            return;
        }
        case engine::FeatureKind::Onset: {
            if (!filters.getNoteByOnset || track.features.empty()) return;
            const float average = Average(track.features, [](const auto& f) { return f.value; });
            LogTrack(track, "avgStrength", average);
            for (const engine::Feature& onset : track.features) {
                // The threshold is relative to this track's own mean, so quiet and loud songs are
                // filtered alike. With a mean strength of 0.4 and a filter of 0.85, an onset must
                // be stronger than 0.34.
                if (onset.time > skip && onset.value > filters.onsetStrengthFilter * average) {
                    notes.push_back(MakeNote(onset.time, MidiCreator::OnsetKey, 0.0f));
                }
            }
            return;
        }
        case engine::FeatureKind::Chroma: {
            if (!filters.getNoteByChroma || track.features.empty()) return;
            const float average = Average(track.features, [](const auto& f) { return f.length; });
            LogTrack(track, "avgLength", average);
            for (const engine::Feature& chroma : track.features) {
                if (chroma.time > skip && chroma.length > filters.chromaLengthFilter * average) {
                    // The feature's value becomes the key as a pitch class, which NameNotes later
                    // tells apart from BeatKey and OnsetKey. Only chroma notes carry a length;
                    // beats and onsets get 0.
                    notes.push_back(MakeNote(chroma.time, static_cast<int>(chroma.value), chroma.length));
                }
            }
            return;
        }
    }
}

const std::vector<engine::Feature>& ChromaOf(const std::vector<engine::FeatureTrack>& tracks) {
    // Static because the function returns a reference, which must stay valid after the call when
    // no chroma track exists. Otherwise the reference points into tracks, which has to outlive its
    // use.
    static const std::vector<engine::Feature> none;
    for (const engine::FeatureTrack& track : tracks) {
        if (track.kind == engine::FeatureKind::Chroma) return track.features;
    }
    return none;
}

// Names from the pitch (own, or the chroma sounding then), so that own songs
// have main notes; the first of C to E without any chroma.
void NameNotes(NoteList& notes, const std::vector<engine::Feature>& chroma) {
    for (const NoteDataPtr& note : notes) {
        // Keys 0 to 11 are pitch classes. BeatKey (12) and OnsetKey (13) only mark the source, so
        // those notes have to look their pitch up in the chroma track.
        const bool pitched = note->noteKey >= 0 && note->noteKey < MidiCreator::BeatKey;
        const int pitchClass = pitched ? note->noteKey : PitchClassAt(chroma, note->atTime);
        // Pitch classes count from A, so the fallback 3 is C and the name becomes "C5".
        note->noteName = MidiCreator::PitchClassName(pitchClass < 0 ? 3 : pitchClass);
    }
}

// Every kept note is an instant of its own, numbered from 1 behind the
// placeholder that every note list starts with.
NoteList NumberWithPlaceholder(const NoteList& notes) {
    NoteList list;
    list.reserve(notes.size() + 1);
    auto placeholder = std::make_shared<NoteData>();
    // Calling front() requires a non-empty list, which NotesFrom ensures by returning early. The
    // placeholder stands at time 0, so its gap to the next note is the first note's own time.
    placeholder->deltaTimeWithNext = notes.front()->atTime;
    list.push_back(placeholder);
    float previous = 0.0f;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        NoteData& note = *notes[i];
        note.index = static_cast<int>(i) + 1;
        // The first note is measured from 0. Notes at 1.0 and 1.5 get 1.0 and 0.5.
        note.deltaTimeWithPrev = note.atTime - previous;
        previous = note.atTime;
        list.push_back(notes[i]);
    }
    return list;
}

}  // namespace

// Clearing the events also drops the subscription made in OnCreated, so an instance's status label
// hears nothing more until a component is created again.
void MidiCreator::ResetStatics() {
    NoteDatas.clear();
    BPM = 0;
    IsDebugMode = false;
    OnProcessChanged.Clear();
    OnStatusChanged.Clear();
}

std::string MidiCreator::PitchClassName(int pitchClass) {
    static constexpr std::array<std::string_view, 12> kFromC = {"C",  "C#", "D",  "D#", "E",  "F",
                                                                "F#", "G",  "G#", "A",  "A#", "B"};
    // Shifts the count from A to an index from C, nine semitones on: 0 (A) gives 9, and 3 (C)
    // gives 0. The extra 12 keeps small negative input in range, so -1 gives 8, which is G#.
    const int fromC = ((pitchClass % 12) + 12 + 9) % 12;
    return std::string(kFromC[static_cast<std::size_t>(fromC)]) + std::to_string(NameOctave);
}

void MidiCreator::OnCreated() {
    SetInstance(this);
    NoteDatas.clear();
    // An analyser assigned before creation is kept, which lets a caller supply its own.
    if (!songAnalyzer) songAnalyzer = std::make_unique<PlatformSongAnalyzer>();
    OnStatusChanged.Add(*this, [this](const std::string& text) { ShowStatus(text); });
}

void MidiCreator::OnFirstFrame() { BindDeveloperPanel(); }

void MidiCreator::ShowStatus(const std::string& text) {
    // The event reaches its other listeners whatever the mode; only this stored text depends on
    // IsDebugMode, and it keeps its last value while the mode is off.
    if (IsDebugMode) status = text;
}

void MidiCreator::BindDeveloperPanel() {
    engine::Handle<MidiCreator> self = this;
    // The outer lambda may capture self by reference because it runs only inside this method. The
    // inner callback outlives the method, so it copies the handle and tests it before writing. The
    // flag is a pointer to member, letting one binder serve all three toggles.
    const auto bindToggle = [&self](UIToggle* toggle, bool Filters::*flag) {
        if (toggle == nullptr) return;
        toggle->SetIsOn(self->filters.*flag);
        toggle->OnChangedAction([self, flag](bool on) {
            if (self) self->filters.*flag = on;
        });
    };
    const auto bindSlider = [&self](UISlider* slider, float Filters::*filter) {
        if (slider == nullptr) return;
        // The control is set from the filter before the callback is attached, so the panel opens
        // showing the values in use.
        slider->SetScaleValue(self->filters.*filter);
        engine::Handle<UISlider> handle = slider;
        slider->OnChangedAction([self, handle, filter](float) {
            // The callback's own argument is ignored; the filter is stored in the slider's scaled
            // units, the same ones SetScaleValue was given.
            if (self && handle) self->filters.*filter = handle->ScaleValue();
        });
    };
    bindToggle(toggleOnset.Get(), &Filters::getNoteByOnset);
    bindToggle(toggleChroma.Get(), &Filters::getNoteByChroma);
    bindToggle(toggleBeat.Get(), &Filters::getNoteByBeat);
    bindSlider(sliderOnset.Get(), &Filters::onsetStrengthFilter);
    bindSlider(sliderChroma.Get(), &Filters::chromaLengthFilter);
}

// --- analysis ----------------------------------------------------------------

bool MidiCreator::BeginAnalysis(const engine::Handle<MidiCreator>& self, const ClipPtr& clip) {
    if (!self || !self->songAnalyzer) return false;
    return self->songAnalyzer->Start(*clip, InitialLength);
}

// The result goes into the caller's local variable, which stays alive because the caller's
// coroutine is suspended until this one ends.
engine::Routine MidiCreator::WaitForAnalysis(engine::Handle<MidiCreator> self, WaitEnd& end) {
    StallClock stall(StallLimit);
    while (true) {
        // Tested again on each pass, since the component can be destroyed while the routine waits
        // for the next frame.
        if (!self || !self->songAnalyzer) {
            end = WaitEnd::Lost;
            co_return;
        }
        // Completion is tested before the stall clock, so an analysis that has finished is never
        // reported as stalled.
        if (self->songAnalyzer->isDone()) {
            end = WaitEnd::Done;
            co_return;
        }
        const float progress = self->songAnalyzer->progress();
        if (stall.Step(progress, engine::Time::deltaTime())) {
            end = WaitEnd::Stalled;
            co_return;
        }
        OnProcessChanged.Invoke(progress);
        // Rounded down, so 0.427 shows as 42%.
        Status("Analyzing... " + std::to_string(static_cast<int>(std::floor(progress * 100.0f))) + "%");
        co_await engine::NextFrame();
    }
}

engine::Routine MidiCreator::DOCreatNotes(NotesCallback onDone, ClipPtr audioClip) {
    AnswerOnce<NoteList, FileStatus> answer(std::move(onDone));
    engine::Handle<MidiCreator> self = instance();
    if (!self || !audioClip) {
        engine::Log::Error(LogTag, "audioClip or instance is NULL");
        Status(kFailed);
        answer({}, FileStatus::Fail);
        co_return;
    }
    Status("Start analyzing... " + audioClip->name());
    // The instance may disappear during this wait, which is why the next steps take the handle and
    // test it themselves. The clip is a by-value parameter, so the coroutine keeps it alive
    // throughout.
    co_await engine::EndOfFrame();
    BeginAnalysis(self, audioClip);
    // Starting as Lost means that only an explicit Done leads on to the result.
    WaitEnd end = WaitEnd::Lost;
    co_await WaitForAnalysis(self, end);
    if (end != WaitEnd::Done) {
        Status(kFailed);
        answer({}, FileStatus::Fail);
        co_return;
    }
    // Using self without a test is fine here: Done was set after the handle was checked, and the
    // pointer is used before the routine suspends again.
    const engine::AudioAnalysisResult* result = self->songAnalyzer->result();
    NoteDatas.clear();
    if (result != nullptr) {
        Status("Analyzing done... " + audioClip->name());
        NoteDatas = NotesFrom(*result, self->filters, BPM);
    }
    // Entry 0 is the placeholder, so the first real note is at index 1. The logged total counts
    // the placeholder too.
    const float first = NoteDatas.size() > 1 ? NoteDatas[1]->atTime : 0.0f;
    engine::Log::Info(LogTag, fmt::format("{} BPM: {} totalNotes {} firstNote: {}", audioClip->name(),
                                          Fixed(static_cast<float>(BPM)), NoteDatas.size(), Fixed(first)));
    // Reached with an empty list both when the analyser gave no result and when no feature passed
    // the filters. A non-empty list has at least two entries.
    if (NoteDatas.empty()) {
        Status(kFailed);
        answer(NoteDatas, FileStatus::Fail);
        co_return;
    }
    Status(kAlmostDone);
    answer(NoteDatas, FileStatus::Success);
}

engine::Routine MidiCreator::DOCreatFeatureData(AnalysisCallback onDone, ClipPtr audioClip) {
    AnswerOnce<std::shared_ptr<const engine::AudioAnalysisResult>, FileStatus> answer(std::move(onDone));
    engine::Handle<MidiCreator> self = instance();
    if (!self || !audioClip) {
        Status(kFailed);
        answer(nullptr, FileStatus::Fail);
        co_return;
    }
    Status("Start analyzing... " + audioClip->name());
    co_await engine::EndOfFrame();
    BeginAnalysis(self, audioClip);
    WaitEnd end = WaitEnd::Lost;
    co_await WaitForAnalysis(self, end);
    // The analyser is touched only after Done, because self may be gone in the other cases.
    const engine::AudioAnalysisResult* result = end == WaitEnd::Done ? self->songAnalyzer->result() : nullptr;
    if (result == nullptr) {
        Status(kFailed);
        answer(nullptr, FileStatus::Fail);
        co_return;
    }
    Status(kAlmostDone);
    // The receiver gets its own copy, so it does not depend on how long the analyser keeps its
    // result. NoteDatas and BPM are left as they were.
    answer(std::make_shared<const engine::AudioAnalysisResult>(*result), FileStatus::Success);
}

void MidiCreator::CreatMidiFile(NotesCallback result, ClipPtr audioClip, int minNotes) {
    // The name is read before the clip is moved into the routine below. A null clip is still
    // passed on, and DOCreatNotes answers it with a failure.
    const std::string fileName = (audioClip ? audioClip->name() : std::string()) + ".mid";
    StartRoutine(DOCreatNotes(
        [result = std::move(result), fileName, minNotes](NoteList notes, FileStatus) {
            // The placeholder is not a note of the song.
            const int count = notes.empty() ? 0 : static_cast<int>(notes.size()) - 1;
            // The comparison is strict: with minNotes 30, a song needs 31 notes, that is 32 list
            // entries.
            if (count > minNotes) {
                MidiUtils::ConvertToFileMidi(notes, fileName, [&result, &notes](const std::string&, FileStatus written) {
                    // A failed write passes on its own status with an empty list, so notes are
                    // handed over only together with Success.
                    if (result) result(written == FileStatus::Success ? notes : NoteList{}, written);
                });
                return;
            }
            const std::string text =
                "Notes is NULL or EMPTY or LOWER than " + std::to_string(minNotes) + " notes require";
            engine::Log::Error(LogTag, text);
            Status(text);
            if (result) result({}, FileStatus::Fail);
        },
        std::move(audioClip)));
}

void MidiCreator::Analyze(ClipPtr audioClip) {
    MidiCreator* self = instance();
    if (self == nullptr || !audioClip) {
        engine::Log::Error(LogTag, "audioClip or instance is NULL");
        return;
    }
    engine::Handle<MidiCreator> handle = self;
    self->StartRoutine(DOCreatNotes(
        [handle](NoteList notes, FileStatus) {
            // The answer comes frames later, when the component may already be destroyed.
            if (!handle) return;
            handle->indexNote = 0;
            handle->totalNote = static_cast<int>(notes.size());
        },
        std::move(audioClip)));
}

// --- notes -----------------------------------------------------------------------

NoteList MidiCreator::RemoveTimeDelta(NoteList data, float skipMinDelta) {
    NoteList accepted;
    // Tracks were appended one after another, so their times interleave. The stable sort keeps
    // track order for equal times, so the note of the earlier track is met first.
    std::stable_sort(data.begin(), data.end(),
                     [](const NoteDataPtr& a, const NoteDataPtr& b) { return a->atTime < b->atTime; });
    int skipped = 0;
    for (const NoteDataPtr& note : data) {
        if (accepted.empty()) {
            accepted.push_back(note);
            continue;
        }
        NoteData& last = *accepted.back();
        // The gap is measured from the last accepted note, not the last one seen. With a minimum
        // of 0.15 and times 1.00, 1.10 and 1.20, the second is dropped and the third kept, being
        // 0.20 after the first.
        const float gap = note->atTime - last.atTime;
        // Written for each candidate, so when one is accepted the value left behind is the gap to
        // it.
        last.deltaTimeWithNext = gap;
        if (gap >= skipMinDelta) {
            // Rejected notes within 0.01 s of the kept one, such as a beat and an onset at the
            // same instant, are dropped without being logged or counted.
            accepted.push_back(note);
        } else if (gap > 0.01f) {
            ++skipped;
            engine::Log::Warning(LogTag, fmt::format("Skip note index: {} atTime: {} delta: {}", note->index,
                                                     note->atTime, gap));
        }
    }
    engine::Log::Info(LogTag, "Skip totalNotes: " + std::to_string(skipped));
    return accepted;
}

NoteList MidiCreator::NotesFrom(const engine::AudioAnalysisResult& result, const Filters& filters, int& bpm) {
    bpm = 0;
    const std::vector<engine::FeatureTrack> tracks = result.Tracks();
    NoteList notes;
    for (const engine::FeatureTrack& track : tracks) AddTrackNotes(track, filters, notes, bpm);
    // Thinning comes before naming and numbering so that indices run without holes and the stored
    // gaps refer to notes that remain.
    notes = RemoveTimeDelta(std::move(notes), filters.skipMinDelta);
    if (notes.empty()) return {};
    // The chroma track is used for names even when getNoteByChroma is off, so onsets and beats
    // still get the pitch sounding at their time.
    NameNotes(notes, ChromaOf(tracks));
    NoteList list = NumberWithPlaceholder(notes);
    MidiUtils::UpdateNoteType(list);
    return list;
}
