/*
 * Gives the notes of a song their types from the gaps between them, gathers typed runs into combos
 * and writes note lists as MIDI files. ToNoteData and ConvertNotesTo build a list behind a
 * placeholder note, fill in the gaps and finish with UpdateNoteType. GetGroupComboData relies on
 * those types, so it must come after them; on its way CloseCombo cuts long runs and changes the
 * types of the shared notes at the cuts. The thresholds for typing and cutting come from
 * MidiHelper's static settings. ConvertToFileMidi stands apart: it checks the name, builds the
 * bytes in memory and then writes them.
 */
#include "content/MidiUtils.h"

#include "content/AnswerOnce.h"
#include "content/FileExtend.h"
#include "content/FileUtils.h"
#include "content/MidiHelper.h"
#include "platform/engine/Log.h"
#include "platform/media/MidiNoteName.h"
#include "platform/media/MidiWriter.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/FileSystem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <filesystem>
#include <limits>
#include <optional>
#include <stdexcept>

namespace {

// Shortest gaps first. A pass takes only notes that are still untyped, so a note between an X1 gap
// and an X2 gap goes to the X1 run.
constexpr std::array<NoteType, 5> kTypingOrder = {NoteType::X1, NoteType::X2, NoteType::X4, NoteType::X8,
                                                  NoteType::X16};

// Whole hundredths of a second, halves to even, from exact microseconds.
std::int64_t ToCentiseconds(std::int64_t microseconds) {
    // 125000 gives 12 with a rest of 5000 and stays 12, which is even, while 135000 goes from 13
    // to 14. Integer division cuts toward zero, so a negative rest is first shifted into 0 to 9999
    // and whole is lowered to match.
    std::int64_t whole = microseconds / 10000;
    std::int64_t rest = microseconds % 10000;
    if (rest < 0) {
        rest += 10000;
        --whole;
    }
    if (rest > 5000 || (rest == 5000 && whole % 2 != 0)) ++whole;
    return whole;
}

float CentisecondsToTime(std::int64_t centiseconds) { return static_cast<float>(centiseconds) / 100.0f; }

// An accepted note with its exact time, so that gaps never pick up float error.
struct TimedNote {
    NoteDataPtr note;
    std::int64_t centiseconds = 0;
};

// Gives the indexes in list order, such as 3-4-5. The notes must not be null.
std::string JoinIndexes(const NoteList& notes) {
    std::string text;
    for (const NoteDataPtr& note : notes) {
        if (!text.empty()) text += "-";
        text += std::to_string(note->index);
    }
    return text;
}

// Removes each capital S wherever it stands, not only a final one: X4S becomes X4.
std::string WithoutS(std::string_view name) {
    std::string text(name);
    std::erase(text, 'S');
    return text;
}

// Note files: 120 beats a minute at 500 ticks a beat makes a tick one
// millisecond, so every time in hundredths of a second is a whole tick count.
constexpr int kNoteFileDivision = 500;
// 500000 microseconds a beat divided by 500 ticks makes 1000 microseconds a tick, the value
// kTicksPerSecond relies on. Change the three constants together.
constexpr std::uint32_t kNoteFileTempo = 500000;
constexpr double kTicksPerSecond = 1000.0;
// Later than any song; keeps tick counts far inside what the file can hold.
constexpr double kMaxNoteSeconds = 4 * 3600.0;
constexpr int kFallbackKey = 72;  // C5, a main note
constexpr int kNoteVelocity = 100;
constexpr std::string_view kNoteFileExtension = ".mid";
constexpr std::string_view kWriterTag = "MidiUtils";

struct WrittenNote {
    std::int64_t start = 0;
    std::int64_t length = 0;
    int key = kFallbackKey;
};

// std::llround has no defined result for NaN, infinity or values out of range, so times must pass
// this check before ToTicks.
bool IsUsableTime(float seconds) { return std::isfinite(seconds) && seconds >= 0 && seconds <= kMaxNoteSeconds; }

// Rounding matters because the times are floats: 0.29 is stored slightly below its value, and
// cutting would give 289 ticks where 290 is meant.
std::int64_t ToTicks(double seconds) { return std::llround(seconds * kTicksPerSecond); }

// An index below 1 marks the placeholder, which must not reach the file. A note with an unusable
// start is dropped too, but an unusable duration only shrinks to one tick and an unknown name
// falls back to kFallbackKey. The key is taken from noteName, not from noteKey.
std::optional<WrittenNote> ToWritten(const NoteDataPtr& note) {
    if (!note || note->index < 1 || !IsUsableTime(note->atTime)) return std::nullopt;
    const int named = engine::MidiKeyFromName(note->noteName);
    const double length = IsUsableTime(note->durationTime) ? note->durationTime : 0.0;
    return WrittenNote{ToTicks(note->atTime), std::max<std::int64_t>(1, ToTicks(length)),
                       named < 0 ? kFallbackKey : named};
}

// FNV-1a: a short mark that keeps two names apart once both were made safe.
std::uint32_t NameMark(std::string_view text) {
    // The arithmetic is unsigned, so overflow wraps as the hash expects. The cast below gives
    // bytes above 127 the same mark whether or not char is signed.
    std::uint32_t hash = 2166136261u;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

}  // namespace

// Measures dt in units of min, the song's shortest unit: up to 1 is X1, 2 is X2, 3 and 4 are X4, 5
// to 8 are X8, and more is X16. A NaN ratio, as from 0 / 0, counts as X1.
NoteType MidiUtils::GetNoteTypeByDeltaTime(float dt, float min) {
    const float ratio = dt / min;
    if (std::isnan(ratio)) return NoteType::X1;
    float units = std::floor(ratio);
    // Rounds up once the fraction exceeds the offset, not at one half. With the default 0.3 and a
    // min of 0.25, a gap of 0.57 is 2.28 units and stays X2, while 0.58 is 2.32 units, becomes 3
    // and so X4.
    if (ratio - units > MidiHelper::RoundingOffset()) units += 1;
    // Compared as floats: a huge ratio must not overflow an int.
    if (units < 2) return NoteType::X1;
    if (units == 2) return NoteType::X2;
    if (units <= 4) return NoteType::X4;
    if (units <= 8) return NoteType::X8;
    return NoteType::X16;
}

// Expects fresh notes of type START with their gaps filled in. Both checks come before the first
// change, so a list that is refused is logged and returned as it was.
NoteList& MidiUtils::UpdateNoteType(NoteList& data) {
    try {
        if (std::any_of(data.begin(), data.end(), [](const NoteDataPtr& note) { return !note; })) {
            throw std::invalid_argument("the list holds a null note");
        }
        float md = std::numeric_limits<float>::infinity();
        for (const NoteDataPtr& note : data) {
            if (note->deltaTimeWithNext > 0) md = std::min(md, note->deltaTimeWithNext);
        }
        // An empty list ends here as well, which is what makes the data.back() calls below valid.
        if (std::isinf(md)) throw std::invalid_argument("no note has a gap to the next one");
        const float setting = MidiHelper::MinDeltaTimeX1();
        const float limit = setting > 0 && setting <= 0.75f ? setting : 0.35f;
        // A song whose shortest gap is long should not have it typed as X1. Halving the unit moves
        // it to X2: with a limit of 0.3, a shortest gap of 0.4 makes md 0.2, and 0.4 is then 2
        // units.
        if (md > limit) md /= 2;
        for (const NoteType type : kTypingOrder) UpdateForNoteType(data, md, type);
        for (const NoteDataPtr& note : data) {
            if (note->index < 1 || note->noteType != NoteType::START) continue;
            // A note that no run took gets the start value of its class, one below the plain
            // value. It then looks like a run that never ends, and GetComboData can sort it out as
            // a single.
            note->noteType = ToNoteType(ToInt(GetNoteTypeByDeltaTime(note->deltaTimeWithNext, md)) - 1);
        }
        // The next types are linked before the last note becomes END, so the note before it keeps
        // the class that the last one had until then.
        for (std::size_t i = 0; i + 1 < data.size(); ++i) data[i]->noteNextType = data[i + 1]->noteType;
        data.back()->noteType = NoteType::END;
        data.back()->noteNextType = NoteType::END;
    } catch (const std::exception& e) {
        engine::Log::Error("", std::string("UpdateNoteType: ") + e.what());
    }
    return data;
}

// One pass for one class: collects the untyped notes that touch a gap of this class, then cuts
// them into runs. It relies on the order of NoteType, where the start value is one below the plain
// value and the end value two above it.
void MidiUtils::UpdateForNoteType(NoteList& data, float md, NoteType nt) {
    const int plain = ToInt(nt);
    const auto classOf = [md](float gap) { return ToInt(GetNoteTypeByDeltaTime(gap, md)); };
    NoteList candidates;
    for (const NoteDataPtr& note : data) {
        if (!note || note->index < 1 || note->noteType != NoteType::START) continue;
        // One side is enough, because the first note of a run has the matching gap only after it
        // and the last note only before it.
        if (classOf(note->deltaTimeWithNext) == plain || classOf(note->deltaTimeWithPrev) == plain) {
            candidates.push_back(note);
        }
    }
    NoteData* previous = nullptr;
    int runLength = 0;
    // A lone start goes back untyped so that a later pass can take it.
    const auto closeRun = [&] {
        if (runLength >= 2) previous->noteType = ToNoteType(plain + 2);
        else if (runLength == 1) previous->noteType = NoteType::START;
    };
    const auto startRun = [&](NoteData& note) {
        note.noteType = ToNoteType(plain - 1);
        runLength = 1;
    };
    // Take md 0.25 and notes 1 to 4, each 0.25 apart and followed by a gap of 1.0. In the X1 pass
    // note 1 becomes the start and notes 2 and 3 plain; note 4 is also set plain at first and
    // turns into the end when the run is closed.
    for (const NoteDataPtr& candidate : candidates) {
        if (previous == nullptr) {
            startRun(*candidate);
        } else if (candidate->index != previous->index + 1) {
            // The index does not follow on when a note in between was no candidate, or when the
            // candidate shares its instant, and so its index, with the previous one.
            closeRun();
            startRun(*candidate);
        } else if (classOf(candidate->deltaTimeWithNext) < classOf(candidate->deltaTimeWithPrev)) {
            // The gap after this note is of a faster class than the one before, so the note opens
            // the faster stretch rather than ending the slower one.
            closeRun();
            startRun(*candidate);
        } else {
            candidate->noteType = nt;
            ++runLength;
        }
        previous = candidate.get();
    }
    // closeRun works only when another run follows, so the last run gets its end here. A run of
    // one keeps its start type at this point.
    if (runLength >= 2 && previous->noteType == nt) previous->noteType = ToNoteType(plain + 2);
}

// Walks the typed notes with at most one open run: a start opens it, plain notes of its class
// extend it and an end closes it. Notes of other types in between are left out without ending the
// run.
std::vector<NoteComboDataTemp> MidiUtils::GetComboData(const NoteList& data, NoteList& singles) {
    std::vector<NoteComboDataTemp> result;
    std::optional<NoteComboDataTemp> open;
    std::optional<NoteType> expected;
    for (const NoteDataPtr& note : data) {
        if (!note) continue;
        try {
            const NoteType type = note->noteType;
            if (IsRunStart(type)) {
                const bool ended = open && std::any_of(open->notes.begin(), open->notes.end(),
                                                       [](const NoteDataPtr& n) { return IsRunEnd(n->noteType); });
                if (open && !open->notes.empty() && !ended) {
                    // A new start while a run is still open means that the open one found no end,
                    // so its notes are singles.
                    singles.insert(singles.end(), open->notes.begin(), open->notes.end());
                }
                open.emplace(type);
                open->first = note;
                open->notes.push_back(note);
                expected = ToNoteType(ToInt(type) + 1);
                continue;
            }
            if (open && !open->notes.empty() && expected == type) open->notes.push_back(note);
            if (IsRunEnd(type) && open) {
                open->notes.push_back(note);
                CloseCombo(*open, note, result);
                // CloseCombo may have moved the run's content away, so it must not be used again.
                open.reset();
                expected.reset();
            }
        } catch (const std::exception& e) {
            engine::Log::Error("", "GetComboData: " + std::string(ToString(note->noteType)) + " " +
                                       std::to_string(note->index) + " " + e.what());
        }
    }
    return result;
}

// Stores a finished run, cut into pieces of at most cap notes if it is longer. It changes note
// types only up to the end note, which GetComboData has already passed, so the walk there is not
// disturbed.
void MidiUtils::CloseCombo(NoteComboDataTemp& run, const NoteDataPtr& endNote,
                           std::vector<NoteComboDataTemp>& result) {
    const int end = ToInt(endNote->noteType);
    const float setting = end <= ToInt(NoteType::X1E)   ? MidiHelper::MaxLengthOfComboX1()
                          : end <= ToInt(NoteType::X2E) ? MidiHelper::MaxLengthOfComboX2()
                                                        : 5.0f;
    // A single-note piece joins the piece before it, so a cap needs room for two.
    const std::size_t cap = static_cast<std::size_t>(std::clamp(setting, 2.0f, 1e6f));
    const NoteList notes = run.notes;
    if (notes.size() <= cap) {
        run.last = endNote;
        result.push_back(std::move(run));
        return;
    }
    // With a cap of 15, a run of 33 notes becomes 15, 15 and 3. A run of 31 would leave a single
    // note, which joins the second piece, giving 15 and 16.
    for (std::size_t begin = 0; begin < notes.size(); begin += cap) {
        const std::size_t stop = std::min(notes.size(), begin + cap);
        if (stop - begin >= 2) {
            NoteComboDataTemp piece(ToNoteType(end - 3));
            piece.notes.assign(notes.begin() + static_cast<std::ptrdiff_t>(begin),
                               notes.begin() + static_cast<std::ptrdiff_t>(stop));
            piece.first = piece.notes.front();
            piece.last = piece.notes.back();
            // The cut falls between plain notes, so both edges of the piece need start and end
            // types of their own. These are changes to the shared notes and show in the song's
            // list too.
            piece.first->noteType = ToNoteType(end - 3);
            piece.last->noteType = ToNoteType(end);
            result.push_back(std::move(piece));
            continue;
        }
        // There is a piece to join: the run is longer than cap and cap is at least 2, so the first
        // round has added one. Its old end note goes back to plain, and the single note becomes
        // the new end.
        NoteComboDataTemp& before = result.back();
        before.last->noteType = ToNoteType(ToInt(before.last->noteType) - 2);
        notes[begin]->noteType = ToNoteType(end);
        before.notes.push_back(notes[begin]);
        before.last = notes[begin];
    }
}

// Groups are keyed by the plain class, one above the start value a run carries. The groups come
// out in class order, and within a group the runs keep their song order. The singles are collected
// but belong to no group.
std::vector<NoteComboData> MidiUtils::GetGroupComboData(const NoteList& data) {
    std::vector<NoteComboData> groups;
    if (data.empty()) return groups;
    NoteList singles;
    for (const NoteComboDataTemp& run : GetComboData(data, singles)) {
        const NoteType plain = ToNoteType(ToInt(run.noteType) + 1);
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [plain](const NoteComboData& g) { return g.noteType == plain; });
        if (group == groups.end()) {
            groups.emplace_back(plain);
            group = std::prev(groups.end());
            group->name = WithoutS(ToString(run.noteType));
        }
        group->combos.push_back(run.notes);
        group->comboDataStrings.push_back(JoinIndexes(run.notes));
    }
    std::stable_sort(groups.begin(), groups.end(), [](const NoteComboData& a, const NoteComboData& b) {
        return ToInt(a.noteType) < ToInt(b.noteType);
    });
    return groups;
}

float MidiUtils::MicrosecondsToTime(std::int64_t microseconds) {
    return CentisecondsToTime(ToCentiseconds(microseconds));
}

// Reads only the first track with more than MinNotesPerTrack notes; without one the list is empty.
// Times and gaps are worked out in whole hundredths of a second and become floats at the end, so
// equal distances in the song give equal gaps.
NoteList MidiUtils::ToNoteData(const engine::MidiFile& midiFile, float skipMinDeltaTime, float skipStartTime) {
    NoteList list;
    const auto track = std::find_if(midiFile.tracks.begin(), midiFile.tracks.end(), [](const engine::MidiTrack& t) {
        return t.notes.size() > static_cast<std::size_t>(MinNotesPerTrack);
    });
    if (track == midiFile.tracks.end()) return list;
    // A setting of 0 would let every repeat pass; one hundredth is the smallest gap the rounded
    // times can show.
    const float minGap = skipMinDeltaTime == 0 ? 0.01f : skipMinDeltaTime;
    int skipped = 0;
    try {
        auto placeholder = std::make_shared<NoteData>();
        // The placeholder gives the first real note something to measure its gap and index from.
        // It stays in the result as element 0.
        list.push_back(placeholder);
        TimedNote previous{placeholder, 0};
        std::vector<TimedNote> group{previous};
        for (const engine::MidiNote& midiNote : track->notes) {
            const std::int64_t at = ToCentiseconds(midiNote.startUs);
            const float time = CentisecondsToTime(at);
            NoteData& last = *previous.note;
            // The placeholder takes the key of the first note, so the key test below holds for
            // that note and it can be skipped when it comes before skipStartTime.
            if (last.noteKey == 0) {
                last.noteKey = midiNote.key;
                last.noteName = midiNote.Name();
            }
            // Notes of one instant form a chord: they share the index and the gap to the previous
            // instant.
            const bool sameStart = at == previous.centiseconds;
            const int index = sameStart ? last.index : last.index + 1;
            const float gapToPrevious = sameStart ? last.deltaTimeWithPrev : CentisecondsToTime(at - previous.centiseconds);
            const float testGap = sameStart ? last.deltaTimeWithNext : gapToPrevious;
            // Only a repeated key is skipped. With a minGap of 0.125, after key 60 at 3.00 the
            // same key at 3.10 is dropped, but key 62 at 3.10 stays. A skipped note does not
            // become previous, so key 60 at 3.20 is measured from 3.00 and kept.
            if ((time < skipStartTime || testGap < minGap) && midiNote.key == last.noteKey) {
                ++skipped;
                engine::Log::Warning("", fmt::format("Skip note index: {} delta: {}", last.ToString(), testGap));
                continue;
            }
            auto note = std::make_shared<NoteData>();
            note->index = index;
            note->atTime = time;
            note->deltaTimeWithPrev = gapToPrevious;
            note->durationTime = MicrosecondsToTime(midiNote.lengthUs);
            note->duration = static_cast<float>(midiNote.lengthTicks);
            note->noteKey = midiNote.key;
            note->noteName = midiNote.Name();
            list.push_back(note);
            // The gap to the next instant is known only now, so every note of the chord just
            // finished gets it together.
            if (index != group.front().note->index) {
                for (const TimedNote& member : group) {
                    member.note->deltaTimeWithNext = CentisecondsToTime(at - member.centiseconds);
                }
                group.clear();
            }
            group.push_back({note, at});
            previous = {note, at};
        }
    } catch (const std::exception& e) {
        engine::Log::Error("", std::string("ToNoteData: ") + e.what());
        return list;
    }
    UpdateNoteType(list);
    engine::Log::Info("", "Skip totalNotes: " + std::to_string(skipped));
    return list;
}

// Unlike ToNoteData this ignores keys: a note needs beginTime and minGap, measured from the last
// kept note. The input has to be in time order, since a note lying before the last kept one gives
// a negative gap.
NoteList MidiUtils::ConvertNotesTo(const std::vector<engine::ChartNote>& list) {
    NoteList notes;
    notes.push_back(std::make_shared<NoteData>());
    NoteData* previous = notes.back().get();
    const float beginTime = MidiHelper::GameBeginTime();
    const float minGap = MidiHelper::DeltaTimeSkip();
    int skipped = 0;
    for (const engine::ChartNote& chartNote : list) {
        const float gap = chartNote.time - previous->atTime;
        // With a beginTime of 3 and a minGap of 0.125, notes at 3.0, 3.1 and 3.25 leave 3.0 and
        // 3.25, the latter with a gap of 0.25.
        if (chartNote.time >= beginTime && gap >= minGap) {
            previous->deltaTimeWithNext = gap;
            auto note = std::make_shared<NoteData>();
            note->atTime = chartNote.time;
            note->deltaTimeWithPrev = gap;
            note->index = previous->index + 1;
            note->noteKey = chartNote.nodeId;
            notes.push_back(note);
            previous = note.get();
        } else if (gap > 0.01f) {
            // Further notes within a hundredth of a second of the last kept one are dropped
            // without being counted or logged.
            ++skipped;
            engine::Log::Warning("", fmt::format("Skip note index: {} delta: {}", chartNote.index, gap));
        }
    }
    UpdateNoteType(notes);
    engine::Log::Info("", "Skip totalNotes: " + std::to_string(skipped));
    return notes;
}

// written counts the notes that passed ToWritten, not the size of data, and the caller uses it to
// judge whether the file is worth keeping.
std::vector<std::uint8_t> MidiUtils::ToFileMidi(const NoteList& data, int& written) {
    std::vector<WrittenNote> notes;
    notes.reserve(data.size());
    for (const NoteDataPtr& note : data) {
        if (const std::optional<WrittenNote> kept = ToWritten(note)) notes.push_back(*kept);
    }
    std::stable_sort(notes.begin(), notes.end(),
                     [](const WrittenNote& a, const WrittenNote& b) { return a.start < b.start; });
    // A note ends by the next instant, so that two notes of one key never overlap.
    std::size_t next = 0;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        // next is the first note that starts later than note i. The starts are sorted, so it never
        // has to go back. Two notes at 1000 with length 800 and a note at 1500 are both cut to
        // 500.
        next = std::max(next, i + 1);
        while (next < notes.size() && notes[next].start == notes[i].start) ++next;
        if (next < notes.size()) notes[i].length = std::min(notes[i].length, notes[next].start - notes[i].start);
    }
    engine::MidiWriter writer(engine::MidiWriterOptions{.format = 1, .division = kNoteFileDivision});
    writer.AddTempo(0, kNoteFileTempo);
    const int track = writer.AddTrack("Notes");
    for (const WrittenNote& note : notes) writer.AddNote(track, 0, note.key, kNoteVelocity, note.start, note.length);
    written = static_cast<int>(notes.size());
    return writer.Build();
}

// Returns an empty name unless there is text before a lower-case .mid ending.
std::string MidiUtils::NoteFileName(const std::string& fileName) {
    if (fileName.size() <= kNoteFileExtension.size() || !fileName.ends_with(kNoteFileExtension)) return {};
    const std::string_view base(fileName.data(), fileName.size() - kNoteFileExtension.size());
    std::string safe = FileUtils::PlainName(base);
    // Two different names can turn into the same plain name. The mark is taken from the name as
    // given and keeps their files apart, while a name that needed no change gets no mark.
    if (safe != base) safe += fmt::format("-{:08x}", NameMark(base));
    return safe + std::string(kNoteFileExtension);
}

// Answers with the absolute path on Success and with an empty one otherwise. location is set only
// after the write has succeeded, so a failure does not hand out a path.
void MidiUtils::ConvertToFileMidi(const NoteList& data, const std::string& fileName, const FileMidiCallback& result) {
    AnswerOnce<const std::string&, FileStatus> answer(result);
    const std::string name = NoteFileName(fileName);
    const std::string path = name.empty() ? std::string() : FileExtend::DataFileToPath(name);
    if (path.empty()) {
        engine::Log::Error(kWriterTag, "ConvertToFileMidi: not a note file name: " + fileName);
        answer({}, FileStatus::Fail);
        return;
    }
    std::string location;
    FileStatus status = FileStatus::Fail;
    try {
        int written = 0;
        const std::vector<std::uint8_t> bytes = ToFileMidi(data, written);
        const std::string absolute = std::filesystem::absolute(path).string();
        std::string error;
        // ToNoteData passes over tracks with this many notes or fewer, so such a file could not be
        // read back and is not written.
        if (written <= MinNotesPerTrack) {
            engine::Log::ErrorF(kWriterTag, "ConvertToFileMidi {}: {} notes, a note file needs more than {}", name,
                                written, MinNotesPerTrack);
        } else if (!engine::FileSystem::CreateDirectories(std::filesystem::path(absolute).parent_path().string()) ||
                   !engine::AtomicFile::Write(absolute, std::string_view(reinterpret_cast<const char*>(bytes.data()),
                                                                         bytes.size()),
                                              &error)) {
            engine::Log::ErrorF(kWriterTag, "ConvertToFileMidi {}: not written: {}", absolute,
                                error.empty() ? "cannot make the data folder" : error);
        } else {
            engine::Log::InfoF(kWriterTag, "ConvertToFileMidi: {} notes written to {}", written, absolute);
            location = absolute;
            status = FileStatus::Success;
        }
    } catch (const std::exception& e) {
        engine::Log::Error(kWriterTag, "ConvertToFileMidi " + name + ": " + e.what());
        status = FileStatus::Exception;
    }
    // Stands outside the try, so an exception from the callback is not mistaken for a failed
    // write.
    answer(location, status);
}
