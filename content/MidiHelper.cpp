/*
 * Turns a track's note file into the typed notes, combos, tempo and chord flag that the static
 * getters hand out. Load starts one of three routines, and each waits for its bytes and passes
 * them through AnswerFromFile to GetNotesFromBytes, which picks GetNotes for MIDI or GetNotesByCor
 * for charts. Both readers store their result on the single instance before they answer Success,
 * so a callback can use the getters at once. The difficulty analysis takes the same load path
 * stage by stage, so it replaces the current song's state as it runs, while its records go to the
 * static MidiLevelDatas.
 */
#include "content/MidiHelper.h"

#include "content/AnswerOnce.h"
#include "content/FileExtend.h"
#include "content/MidiCreator.h"
#include "content/MidiUtils.h"
#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"
#include "platform/media/ChartReader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <exception>
#include <functional>
#include <limits>
#include <utility>

std::vector<MidiData> MidiHelper::MidiLevelDatas;

namespace {
// MidiLevelDatas is static and outlives the instance, so its cleanup is registered here. A new
// static that has to start empty needs a line in ResetStatics as well.
const engine::StaticReset::Entry resetStatics{&MidiHelper::ResetStatics};

constexpr std::string_view kTag = "MidiHelper";

using Answer = AnswerOnce<const NoteList&, FileStatus, const std::string&>;

// Class weights of the developer difficulty analysis, by plain class value.
struct ComboWeight {
    NoteType type;
    float weight;
};
constexpr std::array<ComboWeight, 5> kComboWeights = {{
    {NoteType::X1, 6.4f}, {NoteType::X2, 3.2f}, {NoteType::X4, 1.6f}, {NoteType::X8, 0.8f}, {NoteType::X16, 0.4f},
}};

// Expects a plain class: a start or end value, or a class outside the table, weighs 0. In
// ScoreNotes a weight of 0 removes the two weighted terms of a group, but its fixed
// pointTotalCombos share stays.
float ComboWeightOf(NoteType type) {
    for (const ComboWeight& entry : kComboWeights) {
        if (entry.type == type) return entry.weight;
    }
    return 0;
}

// Tests a numeric range, so it rests on the order of MidiType: a new chart difficulty declared
// outside SupperEasy to Expert would be refused by GetNotesFromBytes as unknown.
bool IsChartTab(MidiType type) {
    const auto value = static_cast<int>(type);
    return value >= static_cast<int>(MidiType::SupperEasy) && value <= static_cast<int>(MidiType::Expert);
}

// The first tempo, whole beats per minute; 120 for a file without one.
float FirstTempo(const engine::MidiFile& file) {
    // Only the first change with a positive tempo counts, and its fraction is cut, not rounded: a
    // song that starts at 127.9 and later drops to 90 gives 127.
    for (const engine::MidiTempo& change : file.tempoMap.Changes()) {
        if (change.Bpm() > 0) return static_cast<float>(std::trunc(change.Bpm()));
    }
    return 120.0f;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    // std::tolower is undefined for negative values, and a plain char can be negative for bytes
    // above 127, hence the unsigned char parameter.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// Collects one loader answer; shared so that a late answer never writes
// into a routine that has ended.
struct LoadResult {
    NoteList notes;
    bool answered = false;
};

// The analysis weights of the instance, or their defaults.
struct Weights {
    float totalPointScale = 0.1f;
    float comboPointScale = 0.05f;
    float pointMindelta = 50.0f;
    float pointAVGNotePerLength = 20.0f;
    float pointTotalNotes = 10.0f;
    float pointTotalCombos = 10.0f;
};

Weights WeightsOf(const MidiHelper* self) {
    if (self == nullptr) return {};
    // Filled by position, so the order must match the fields of Weights. All of them are floats,
    // so a swapped pair would compile and quietly change the scores.
    return {self->totalPointScale, self->comboPointScale,        self->pointMindelta,
            self->pointAVGNotePerLength, self->pointTotalNotes, self->pointTotalCombos};
}

void RefuseWithoutInstance(std::string_view what) {
    engine::Log::Error(kTag, std::string(what) + ": MidiHelper NULL");
}

}  // namespace

void MidiHelper::ResetStatics() {
    MidiLevelDatas.clear();
}

// Until this has run, the getters return defaults or empty lists, the setters drop their value and
// Load answers Fail.
void MidiHelper::OnCreated() { SetInstance(this); }

float MidiHelper::DeltaTimeSkip() { return instance() ? instance()->minDeltaTimeToSkip : DefaultDeltaTimeSkip; }
float MidiHelper::GameBeginTime() { return instance() ? instance()->gameBeginTime : DefaultGameBeginTime; }
float MidiHelper::MaxLengthOfComboX1() {
    return instance() ? instance()->maxLengthOfComboX1 : DefaultMaxLengthOfCombo;
}
float MidiHelper::MaxLengthOfComboX2() {
    return instance() ? instance()->maxLengthOfComboX2 : DefaultMaxLengthOfCombo;
}
float MidiHelper::RoundingOffset() { return instance() ? instance()->roundingOffset : DefaultRoundingOffset; }
float MidiHelper::MinDeltaTimeX1() { return instance() ? instance()->minDeltaTimeX1 : DefaultMinDeltaTimeX1; }

// UpdateNoteType reads this setting while it types a list, so a new value affects lists read
// afterwards and not the one already held.
void MidiHelper::SetMinDeltaTimeX1(float value) {
    if (instance() == nullptr) return RefuseWithoutInstance("MinDeltaTimeX1");
    instance()->minDeltaTimeX1 = value;
}

float MidiHelper::BPM() { return instance() ? instance()->bpm : 0.0f; }

void MidiHelper::SetBPM(float value) {
    if (instance() == nullptr) return RefuseWithoutInstance("BPM");
    instance()->bpm = value;
}

bool MidiHelper::IsMultiNotes() { return instance() ? instance()->isMultiNotes : false; }

// Without an instance the flag is dropped and nothing is logged; CheckIsMultiNotes still returns
// its result in that case.
void MidiHelper::SetIsMultiNotes(bool value) {
    if (instance() != nullptr) instance()->isMultiNotes = value;
}

// The reference leads into the instance, or to a static empty list when there is none. The next
// SetNoteDatas replaces what is behind it, so copy the list if it has to last longer.
const NoteList& MidiHelper::NoteDatas() {
    static const NoteList none;
    return instance() ? instance()->noteDatas : none;
}

// The order matters. The combos are built before the list is moved away, and the places come last
// because they hold addresses of runs inside noteComboDatas. Changing noteComboDatas without
// rebuilding noteComboPlaces would leave those addresses dangling. Building the combos can also
// retype notes, and a caller's copy of the list sees that, because the copies share the notes.
void MidiHelper::SetNoteDatas(NoteList list) {
    if (instance() == nullptr) return RefuseWithoutInstance("NoteDatas");
    MidiHelper& self = *instance();
    self.noteComboDatas = MidiUtils::GetGroupComboData(list);
    self.noteDatas = std::move(list);
    self.noteComboPlaces = ComboPlaces(self.noteDatas, self.noteComboDatas);
}

const std::vector<NoteComboData>& MidiHelper::NoteComboDatas() {
    static const std::vector<NoteComboData> none;
    return instance() ? instance()->noteComboDatas : none;
}

const std::vector<NoteComboPlace>& MidiHelper::NoteComboPlaces() {
    static const std::vector<NoteComboPlace> none;
    return instance() ? instance()->noteComboPlaces : none;
}

// Sorts the notes by address and finds each run member by binary search, which avoids a scan of
// the whole list per member. A note that is in no run keeps a place without a run. The result
// points into combos, so combos must outlive it unchanged.
std::vector<NoteComboPlace> MidiHelper::ComboPlaces(const NoteList& notes, const std::vector<NoteComboData>& combos) {
    // The list's places by note address: a run names its notes, not their places.
    std::vector<std::pair<const NoteData*, std::size_t>> byNote;
    byNote.reserve(notes.size());
    for (std::size_t p = 0; p < notes.size(); ++p) byNote.emplace_back(notes[p].get(), p);
    // std::less orders unrelated pointers consistently, which the plain < operator does not
    // promise.
    const auto before = [](const auto& a, const auto& b) { return std::less<>{}(a.first, b.first); };
    std::sort(byNote.begin(), byNote.end(), before);
    std::vector<NoteComboPlace> places(notes.size());
    for (const NoteComboData& group : combos) {
        for (const NoteList& run : group.combos) {
            for (const NoteDataPtr& member : run) {
                const std::pair<const NoteData*, std::size_t> wanted{member.get(), 0};
                // A note that is listed twice has two neighbouring entries with one address, and
                // the loop fills the place of both. The 0 in wanted is only filler, as the
                // comparison looks at the address alone.
                for (auto it = std::lower_bound(byNote.begin(), byNote.end(), wanted, before);
                     it != byNote.end() && it->first == member.get(); ++it) {
                    NoteComboPlace& place = places[it->second];
                    if (!place.run) place = {&run, ToInt(group.noteType)};
                }
            }
        }
    }
    return places;
}

// The chart difficulties share one .bin name per fileId; which of them is read is settled later by
// the midiType given to ChartReader::Read.
std::string MidiHelper::NoteFileExtension(MidiType midiType) {
    return midiType == MidiType::Default ? ".mid" : ".bin";
}

// The answer can come before Load returns, as it does without an instance, or some frames later. A
// caller must therefore have the state its callback writes to ready before the call.
void MidiHelper::Load(NotesCallback onDone, const std::string& fileUrl, const std::string& fileId,
                      MidiType midiType) {
    MidiHelper* self = instance();
    if (self == nullptr) {
        RefuseWithoutInstance("Load");
        if (onDone) onDone({}, FileStatus::Fail, "MidiHelper NULL");
        return;
    }
    if (fileUrl.empty()) {
        self->StartRoutine(DoLoadMidiResource(std::move(onDone), fileId, midiType));
    } else if (fileUrl.find("http") != std::string::npos) {
        self->StartRoutine(DoLoadMidiOnline(std::move(onDone), fileId, fileUrl, midiType));
    } else {
        // This routine takes the url before the id, while the online one takes the id before the
        // url. Both are strings, so a swap would still compile.
        self->StartRoutine(DoLoadMidiLocal(std::move(onDone), fileUrl, fileId, midiType));
    }
}

// Success without bytes, as a null asset would give, becomes NotFound, so neither parser is handed
// an empty span from here. Other failures keep their own status and message.
void MidiHelper::AnswerFromFile(const NotesCallback& onLoad, const std::vector<std::uint8_t>& bytes,
                                FileStatus status, const std::string& error, MidiType midiType) {
    if (status == FileStatus::Success && !bytes.empty()) {
        GetNotesFromBytes(onLoad, bytes, midiType);
        return;
    }
    const FileStatus failure = status == FileStatus::Success ? FileStatus::NotFound : status;
    if (onLoad) onLoad({}, failure, error);
}

// The parameters are taken by value because the routine goes on after its caller has returned,
// when references would dangle. The lambda may write to the locals by reference, since they live
// in the routine's frame while it waits. The two other loaders follow the same pattern.
engine::Routine MidiHelper::DoLoadMidiResource(NotesCallback onLoad, std::string fileId, MidiType midiType) {
    FileBytes bytes;
    FileStatus status = FileStatus::Fail;
    std::string error;
    co_await FileExtend::DOLoadRes<TextAssetPtr>(
        [&](TextAssetPtr asset, FileStatus result, const std::string& message) {
            if (asset) bytes = asset->bytes;
            status = result;
            error = message;
        },
        "tracks/" + fileId + NoteFileExtension(midiType));
    AnswerFromFile(onLoad, bytes, status, error, midiType);
}

engine::Routine MidiHelper::DoLoadMidiOnline(NotesCallback onLoad, std::string fileId, std::string fileUrl,
                                             MidiType midiType) {
    FileBytes bytes;
    FileStatus status = FileStatus::Fail;
    std::string error;
    co_await FileExtend::DOGet<FileBytes>(
        [&](FileBytes value, FileStatus result, const std::string& message) {
            bytes = std::move(value);
            status = result;
            error = message;
        },
        fileUrl, fileId + NoteFileExtension(midiType));
    AnswerFromFile(onLoad, bytes, status, error, midiType);
}

engine::Routine MidiHelper::DoLoadMidiLocal(NotesCallback onLoad, std::string urlMidi, std::string fileName,
                                            MidiType midiType) {
    FileBytes bytes;
    FileStatus status = FileStatus::Fail;
    std::string error;
    co_await FileExtend::DOLoad<FileBytes>(
        [&](FileBytes value, FileStatus result, const std::string& message) {
            bytes = std::move(value);
            status = result;
            error = message;
        },
        urlMidi, fileName, FileExtend::GetTimeOut, true);
    AnswerFromFile(onLoad, bytes, status, error, midiType);
}

void MidiHelper::GetNotesFromBytes(const NotesCallback& onLoad, std::span<const std::uint8_t> bytes,
                                   MidiType midiType) {
    if (midiType == MidiType::Default || midiType == MidiType::Local) {
        GetNotes(onLoad, midiType, bytes);
    } else if (IsChartTab(midiType)) {
        GetNotesByCor(onLoad, midiType, bytes);
    } else {
        const std::string message = fmt::format("Unknown midiType {}", static_cast<int>(midiType));
        engine::Log::Error(kTag, "GetNotesFromBytes: " + message);
        if (onLoad) onLoad({}, FileStatus::Fail, message);
    }
}

// bpm is cleared first, so a failed read leaves no tempo of the previous song. The notes, combos
// and chord flag of that song stay until a new list has been converted.
void MidiHelper::GetNotes(const NotesCallback& onDone, MidiType midiType, std::span<const std::uint8_t> data) {
    Answer answer(onDone);
    try {
        if (instance() != nullptr) instance()->bpm = 0;
        const engine::MidiParseResult parsed = engine::MidiFile::Parse(data);
        if (!parsed.Ok()) {
            engine::Log::Warning(kTag, "GetNotes: " + parsed.error);
            // The reader's reason reaches the player's message, not only the log.
            answer({}, FileStatus::Exception, "MidiFile: Null (" + parsed.error + ")");
            return;
        }
        NoteList list = MidiUtils::ToNoteData(*parsed.file, DeltaTimeSkip(), GameBeginTime());
        // ToNoteData puts a placeholder in front of the notes of the track it picks, so an empty
        // list means that no track had more than MinNotesPerTrack notes.
        if (list.empty()) {
            const std::string message = fmt::format("Total: {} midiType: {}", list.size(), ToString(midiType));
            engine::Log::Error("", "[GetNotes]: " + message);
            answer({}, FileStatus::Exception, message);
            return;
        }
        // The list is copied, not moved, because the chord check and the answer below still need
        // it.
        SetNoteDatas(list);
        CheckIsMultiNotes(list, MultiNotesMinCount);
        SetBPM(FirstTempo(*parsed.file));
        answer(list, FileStatus::Success, {});
    } catch (const std::exception& e) {
        // An exception thrown by the callback itself also lands here and leads to a second call of
        // answer. The callback must therefore be reached only through answer and not be called
        // directly.
        engine::Log::Error(kTag, std::string("GetNotes: ") + e.what());
        answer({}, FileStatus::Exception, e.what());
    }
}

// Both lambdas use locals of this call by reference, so they are valid only while Read is running.
// Unlike GetNotes, this leaves bpm alone until a chart with notes has been converted, and a chart
// without notes answers Fail, not Exception.
void MidiHelper::GetNotesByCor(const NotesCallback& onDone, MidiType midiType, std::span<const std::uint8_t> data) {
    Answer answer(onDone);
    const std::string name(ToString(midiType));
    const auto onNotes = [&](const engine::ChartNotes& chart) {
        const std::size_t total = chart.notes.size();
        if (total == 0) {
            const std::string message = fmt::format("Total: {} Difficulty: {}", total, name);
            engine::Log::Error("", "[GetNotesByCor]: " + message);
            answer({}, FileStatus::Fail, message);
            return;
        }
        // total counts the notes of the file, whereas ConvertNotesTo drops those that come too
        // early or too close together, so the list can be shorter than the logged total.
        NoteList list = MidiUtils::ConvertNotesTo(chart.notes);
        SetNoteDatas(list);
        SetBPM(chart.bpm);
        // Recomputed so that the chord flag of the previous song never carries over.
        CheckIsMultiNotes(list, MultiNotesMinCount);
        answer(list, FileStatus::Success, {});
        const auto multi = std::count_if(chart.notes.begin(), chart.notes.end(),
                                         [](const engine::ChartNote& note) { return note.kind == 1; });
        engine::Log::Info("", fmt::format("[GetNotesByCor]: Total: {} Difficulty: {} MultiCount: {}", total, name,
                                          multi));
    };
    const auto onError = [&](const std::string& text) {
        engine::Log::Error("", "[GetNotesByCor] Ex: " + text);
        answer({}, FileStatus::Fail, text);
    };
    try {
        engine::ChartReader::Read(data, static_cast<int>(midiType), onNotes, onError);
    } catch (const std::exception& e) {
        engine::Log::Error(kTag, std::string("GetNotesByCor: ") + e.what());
        answer({}, FileStatus::Exception, e.what());
    }
}

// Notes belong to one instant only if their times are exactly equal. That holds for lists from
// ToNoteData, where each time is a whole number of hundredths divided by 100: two notes at 325
// hundredths give the same float. Times made in another way must match to the last bit.
bool MidiHelper::CheckIsMultiNotes(const NoteList& notes, int minCount) {
    // Instants with more than one note, counted over the sorted times: one
    // allocation instead of a tree node per note.
    std::vector<float> times;
    times.reserve(notes.size());
    for (const NoteDataPtr& note : notes) {
        // NaN has no place in an order, and std::sort needs a valid one, so such times are left
        // out.
        if (note && !std::isnan(note->atTime)) times.push_back(note->atTime);
    }
    // Songs come in time order: the sort is only for lists that do not.
    if (!std::is_sorted(times.begin(), times.end())) std::sort(times.begin(), times.end());
    std::ptrdiff_t chords = 0;
    // Steps from one block of equal times to the next: 3, 3, 4, 5, 5, 5 gives blocks of 2, 1 and 3
    // notes, so chords ends at 2.
    for (std::size_t i = 0; i < times.size();) {
        std::size_t end = i + 1;
        while (end < times.size() && times[end] == times[i]) ++end;
        if (end - i > 1) ++chords;
        i = end;
    }
    // The limit itself is not enough: with MultiNotesMinCount, 9 chords give false and 10 give
    // true.
    const bool flag = chords > minCount;
    engine::Log::Info("", fmt::format("IsMultiNotes: {} Count: {} noteDatas Count: {}", flag ? "True" : "False",
                                      chords, notes.size()));
    SetIsMultiNotes(flag);
    return flag;
}

// The file handed to onDone is a local of this call, so the pointer is valid only during the
// callback. Nothing is stored on the instance.
void MidiHelper::Read(const MidiFileCallback& onDone, std::span<const std::uint8_t> data) {
    try {
        const engine::MidiParseResult parsed = engine::MidiFile::Parse(data);
        if (!parsed.Ok()) {
            engine::Log::Error("", "[GetMidiFile] Ex: MidiFile Null");
            if (onDone) onDone(nullptr, "midiFile Null");
            return;
        }
        if (onDone) onDone(&*parsed.file, {});
    } catch (const std::exception& e) {
        engine::Log::Error("", std::string("[GetMidiFile] Ex: ") + e.what());
        if (onDone) onDone(nullptr, e.what());
    }
}

// The notes go to the callback alone; this method does not store them as the current song.
void MidiHelper::GetNotesByClip(ClipNotesCallback onDone, std::shared_ptr<engine::AudioClip> clip) {
    MidiHelper* self = instance();
    if (self == nullptr) {
        RefuseWithoutInstance("GetNotesByClip");
        if (onDone) onDone({}, FileStatus::Fail);
        return;
    }
    self->StartRoutine(MidiCreator::DOCreatNotes(std::move(onDone), std::move(clip)));
}

void MidiHelper::AnalysicMidi(StageList stages) {
    MidiHelper* self = instance();
    if (self == nullptr) return;
    self->StartRoutine(DoAnalysicMidi(std::move(stages)));
}

// Each stage is awaited before the next one starts, because all loads write to the same instance.
// Null stages and stages without an id are passed over, and a stage whose notes cannot be read
// adds no record.
engine::Routine MidiHelper::DoAnalysicMidi(StageList stages) {
    MidiLevelDatas.clear();
    for (const auto& stage : stages) {
        if (!stage || stage->id.empty()) continue;
        co_await CaculateMidiData(stage, [](const MidiData& data) { MidiLevelDatas.push_back(data); });
    }
    std::stable_sort(MidiLevelDatas.begin(), MidiLevelDatas.end(),
                     [](const MidiData& a, const MidiData& b) { return a.totalPoint < b.totalPoint; });
    // level counts from 0 for the lowest totalPoint. The sort is stable, so stages with equal
    // points keep the order in which they were given.
    for (std::size_t i = 0; i < MidiLevelDatas.size(); ++i) MidiLevelDatas[i].level = static_cast<int>(i);
    engine::Log::Info("", AnalysisTable(MidiLevelDatas));
}

// The track's mode and url win over the stage. Without a track the url is empty, which makes Load
// read the packaged file.
engine::Routine MidiHelper::CaculateMidiData(std::shared_ptr<Velora::Data::StageData> stage,
                                             MidiDataCallback result) {
    const auto track = stage->track();
    const LevelMode mode = track ? track->levelMode() : stage->levelMode();
    const std::string fileId = stage->id + "_" + Lower(ToString(mode));
    auto load = std::make_shared<LoadResult>();
    Load(
        [load](const NoteList& notes, FileStatus, const std::string&) {
            // The list has to be copied, as the reference may lead to a local of the reader that
            // is gone after the callback.
            load->notes = notes;
            load->answered = true;
        },
        track ? track->urlMid : std::string(), fileId, stage->midiType);
    while (!load->answered) co_await engine::NextFrame();
    co_await engine::EndOfFrame();
    if (load->notes.empty()) {
        engine::Log::Error("", stage->id + " notes NULL or EMPTY");
        co_return;
    }
    if (result) result(ScoreNotes(*stage, load->notes));
}

// Accepts an empty list but no null notes, since each note is dereferenced. The record shares its
// notes with the list passed in.
MidiData MidiHelper::ScoreNotes(const Velora::Data::StageData& stage, const NoteList& notes) {
    const Weights weights = WeightsOf(instance());
    MidiData data;
    data.id = stage.id;
    data.index = stage.index;
    data.noteDatas = notes;
    data.totalNote = static_cast<float>(notes.size());
    data.totalTime = notes.empty() ? 0.0f : notes.back()->atTime;
    data.minDeltaTime = notes.empty() ? 0.0f : std::numeric_limits<float>::max();
    for (const NoteDataPtr& note : notes) data.minDeltaTime = std::min(data.minDeltaTime, note->deltaTimeWithNext);
    // p grows as the smallest gap shrinks. The clamp keeps the difference between 0.05 and 0.5, so
    // p runs from 1 to 100: a minDeltaTime of 0.25 gives 5 squared, 25, and 0.45 or more gives 1.
    const float p = std::pow(std::clamp(0.5f - data.minDeltaTime, 0.05f, 0.5f) * 20.0f, 2.0f);
    data.minDeltaTimePoint = p;
    const float density = data.totalTime > 0 ? data.avgNotePerLength() : 0.0f;
    // p is a factor of every term, so the smallest gap weighs on the whole score. With default
    // weights, p 1, 100 notes and 50 seconds, density is 2 and the sum is 50 + 1000 + 50 + 80 =
    // 1180.
    float point = p * weights.pointMindelta + p * data.totalNote * weights.pointTotalNotes + p * data.totalTime +
                  p * p * density * density * weights.pointAVGNotePerLength;
    data.noteComboDatas = MidiUtils::GetGroupComboData(notes);
    std::string groups;
    for (const NoteComboData& group : data.noteComboDatas) {
        const float w = ComboWeightOf(group.noteType);
        const auto runs = static_cast<float>(group.combos.size());
        // The number of runs counts squared, their lengths only linearly. With default weights and
        // p 1, three X1 runs of four notes add 10 + 0.05 * 6.4 * 9 = 12.88 here and 1.28 per run
        // below, 16.72 in all.
        point += p * weights.pointTotalCombos + weights.comboPointScale * w * p * runs * runs;
        for (const NoteList& run : group.combos) {
            point += w * p * static_cast<float>(run.size()) * weights.comboPointScale;
        }
        groups += fmt::format("{}:\t{} combos\n", group.name, group.combos.size());
    }
    // The log text takes the points before this scale: 1180 points there are a totalPoint of 118
    // with the default 0.1.
    data.totalPoint = point * weights.totalPointScale;
    data.log = fmt::format("Points:\t{:.0f}\nNotes:\t{} notes\nMinDelta:\t{:.0f} ms\n{}Duration:\t{:.0f} s\n"
                           "NotePerLength:\t{:.1f} notes/s\n",
                           point, notes.size(), data.minDeltaTime * 1000.0f, groups, data.totalTime, density);
    return data;
}

// Prints the levels as they stand in the records, so it must run after DoAnalysicMidi has assigned
// them. Short numbers are padded with zeros to the given width, so 7.5 appears as 07.5.
std::string MidiHelper::AnalysisTable(const std::vector<MidiData>& records) {
    std::string table = "Index\tLevel\tDeltaTime\tDeltaPoint\tPoint\tTime\tNotes\tavgNote\tId";
    for (const MidiData& record : records) {
        const float density = record.totalTime > 0 ? record.avgNotePerLength() : 0.0f;
        table += fmt::format("\n{:02}\t{:02}\t{:.3f}\t{:04.1f}\t{:04.1f}\t{:03.0f}\t{:03.0f}\t{:.3f}\t{}", record.index,
                             record.level, record.minDeltaTime, record.minDeltaTimePoint, record.totalPoint,
                             record.totalTime, record.totalNote, density, record.id);
    }
    return table;
}
