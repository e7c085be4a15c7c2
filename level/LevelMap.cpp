/*
 * Turns the notes of a song into the segments of a level's road. A generation settles the note
 * list and its combos, derives the speed from the shortest gap, and then builds either one segment
 * per note, linked by time, or a road of several lines for songs that pass the multi-note check.
 * The bonus road, start road, move types and notes follow. These steps share the speed and the
 * segment list, so their order matters. The map borrows the note list, which must stay alive while
 * the map uses it.
 */
#include "level/LevelMap.h"

#include "content/MidiHelper.h"
#include "content/MidiUtils.h"
#include "core/GameConfig.h"
#include "core/GameStateManager.h"
#include "devtools/DebugMode.h"
#include "level/LevelMaths.h"
#include "platform/engine/Log.h"
#include "ui/PopupMes.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <string>

namespace {
// The line of a note name, read from its letter, sharp and octave instead of
// compared with every name in turn: every note of a song asks it.
constexpr int LineOf(std::string_view name) {
    if (name.size() < 2 || name.size() > 3) return -1;
    const bool sharp = name.size() == 3;
    if (sharp && name[1] != '#') return -1;
    const char letter = name[0];
    switch (name.back()) {
    case '4': return letter == 'C' ? (sharp ? 1 : 0) : -1;
    case '5':
        if (letter == 'C') return sharp ? 3 : 2;
        if (letter == 'D') return sharp ? 5 : 4;
        return letter == 'E' && !sharp ? 6 : -1;
    case '6':
        if (letter == 'C') return sharp ? 8 : 7;
        return letter == 'D' && !sharp ? 9 : -1;
    case '7': return letter == 'C' && !sharp ? 10 : -1;
    default: return -1;
    }
}

constexpr bool LinesAgree() {
    for (std::size_t i = 0; i < LevelMap::noteLines.size(); ++i) {
        if (LineOf(LevelMap::noteLines[i]) != static_cast<int>(i)) return false;
    }
    return true;
}
// Ties the switch to the name table at compile time: changing a line in one without the other
// stops the build.
static_assert(LinesAgree(), "the letters must give every line of the name table");
}  // namespace

int LevelMap::NoteLinePosition(std::string_view noteName) { return LineOf(noteName); }

bool LevelMap::IsMainNote(const NoteData& note) {
    const int position = NoteLinePosition(note.noteName);
    return position >= 2 && position <= 6;
}

LevelMap::LevelMap() { SetRandomSeed(0); }

void LevelMap::SetRandomSeed(std::uint32_t seed) {
    randomRange = [generator = std::mt19937(seed)](int min, int maxExclusive) mutable {
        // An empty range gives min, which spares the modulo by zero and draws nothing from the
        // generator. Other calls advance it, so an added call shifts the draws that follow. The
        // bounds 2 and 5 give 2, 3 or 4.
        if (maxExclusive <= min) return min;
        return min + static_cast<int>(generator() % static_cast<std::uint32_t>(maxExclusive - min));
    };
}

void LevelMap::SetNotes(const NoteList& noteList, std::vector<NoteComboData> comboList) {
    // The list is kept by pointer and must stay alive, while the combos are moved in and owned.
    // The places are worked out after the move, from ownedCombos as it now stands.
    notes = &noteList;
    ownedCombos = std::move(comboList);
    combos = &ownedCombos;
    ownedPlaces = MidiHelper::ComboPlaces(noteList, ownedCombos);
    comboPlaces = &ownedPlaces;
    combosIndexed = false;
}

void LevelMap::IndexCombos() const {
    comboByNote.clear();
    lastCombo = 0;
    combosIndexed = true;
    if (!combos) return;
    // Groups and runs in order: the first run holding a note answers for it.
    for (const NoteComboData& group : *combos) {
        for (const NoteList& run : group.combos) {
            for (const NoteDataPtr& member : run) comboByNote.push_back({member.get(), &run, ToInt(group.noteType)});
        }
    }
    const auto byNote = [](const ComboEntry& a, const ComboEntry& b) { return std::less<>{}(a.note, b.note); };
    // Sorted by address for the halving in ComboOf; std::less orders unrelated pointers, which the
    // plain operator does not promise. The sort must be stable, because unique keeps the first of
    // equal entries.
    std::stable_sort(comboByNote.begin(), comboByNote.end(), byNote);
    const auto same = [](const ComboEntry& a, const ComboEntry& b) { return a.note == b.note; };
    comboByNote.erase(std::unique(comboByNote.begin(), comboByNote.end(), same), comboByNote.end());
}

const NoteData* LevelMap::GetNoteDataByIndex(int index) const {
    if (!notes || index < 0) return nullptr;
    // Chords share an index, so the list position is not the index.
    const auto it = std::lower_bound(notes->begin(), notes->end(), index,
                                     [](const NoteDataPtr& note, int wanted) { return note->index < wanted; });
    // A missing index makes the search stop at a larger one, so the result must be compared. With
    // indexes 0, 1, 1, 2 a question for 1 gives the first note of the chord.
    if (it == notes->end() || (*it)->index != index) return nullptr;
    return it->get();
}

RoadSegmentData* LevelMap::SegmentByIndex(int index) const {
    const int position = PositionOfIndex(index);
    return position < 0 ? nullptr : roadDatas[static_cast<std::size_t>(position)].get();
}

int LevelMap::PositionOfIndex(int index) const {
    // Segments follow the notes, so indexes do not fall; check and fall back
    // to a scan for maps that break the order.
    const auto it = std::lower_bound(roadDatas.begin(), roadDatas.end(), index,
                                     [](const auto& segment, int wanted) { return segment->index < wanted; });
    if (it != roadDatas.end() && (*it)->index == index) return static_cast<int>(it - roadDatas.begin());
    for (std::size_t i = 0; i < roadDatas.size(); ++i) {
        if (roadDatas[i]->index == index) return static_cast<int>(i);
    }
    return -1;
}

int LevelMap::PositionOf(const RoadSegmentData* segment) const {
    for (std::size_t i = 0; i < roadDatas.size(); ++i) {
        if (roadDatas[i].get() == segment) return static_cast<int>(i);
    }
    return -1;
}

std::vector<float> LevelMap::GetProcessStars(float timeStart, float timeLength) const {
    std::vector<float> stars;
    for (const TileData* tile : starTiles) {
        // A star at 17 in a level from 2 with a length of 60 stands at 0.25. The results keep the
        // order of starTiles, which lets LevelManager use the position as the star's index.
        stars.push_back(timeLength != 0.0f ? (tile->attime - timeStart) / timeLength : 0.0f);
    }
    return stars;
}

std::unique_ptr<LevelMap> LevelMap::Copy() const {
    auto copy = std::make_unique<LevelMap>();
    // The copy takes over the segments and the two values below. Notes, combos, the star list and
    // the start, end and checkpoint marks are not set here.
    for (const auto& segment : roadDatas) copy->roadDatas.push_back(segment->Copy());
    copy->minNoteSpace = minNoteSpace;
    copy->enviromentFXID = enviromentFXID;
    return copy;
}

void LevelMap::Report(std::string_view where, const std::exception& error) {
    const std::string message = std::string(where) + ": " + error.what();
    engine::Log::Error("LevelMap", message);
    GameStateManager::Idle();
    if (DebugMode::isDebugMode) PopupMes::Show(error.what(), message, "Ok");
}

void LevelMap::ReplaceSegment(std::size_t position, std::unique_ptr<RoadSegmentData> segment) {
    RoadSegmentData* old = roadDatas[position].get();
    // The neighbours' links and the three marks are moved to the new segment first, because the
    // assignment at the end releases the old one and would leave them pointing at nothing.
    segment->preSegment = old->preSegment;
    segment->nextSegment = old->nextSegment;
    if (old->preSegment) old->preSegment->nextSegment = segment.get();
    if (old->nextSegment) old->nextSegment->preSegment = segment.get();
    for (RoadSegmentData** mark : {&checkPointSegment, &startPointSegment, &endPointSegment}) {
        if (*mark == old) *mark = segment.get();
    }
    roadDatas[position] = std::move(segment);
}

void LevelMap::EnsureNotes(const NoteList& noteDatas) {
    // Combos already given for this list, by SetNotes or an earlier call, are kept. The lists are
    // compared by address, not by content.
    if (notes == &noteDatas && combos) return;
    notes = &noteDatas;
    // MidiHelper already holds combos and places for its own list, so these are borrowed; for
    // another list the map works them out and owns them.
    if (MidiHelper::instance() && &noteDatas == &MidiHelper::NoteDatas()) {
        combos = &MidiHelper::NoteComboDatas();
        comboPlaces = &MidiHelper::NoteComboPlaces();
    } else {
        ownedCombos = MidiUtils::GetGroupComboData(noteDatas);
        combos = &ownedCombos;
        ownedPlaces = MidiHelper::ComboPlaces(noteDatas, ownedCombos);
        comboPlaces = &ownedPlaces;
    }
    combosIndexed = false;
}

const NoteList* LevelMap::ComboAt(int place, const NoteData* note, int& noteType) const {
    const auto at = static_cast<std::size_t>(place);
    // The stored place is used when it can be checked: the table must match the list in size and
    // the note at that position must be this very object. Otherwise the search by note answers.
    if (place < 0 || !notes || !comboPlaces || comboPlaces->size() != notes->size() || at >= notes->size() ||
        (*notes)[at].get() != note)
        return ComboOf(note, noteType);
    const NoteComboPlace& found = (*comboPlaces)[at];
    noteType = found.run ? found.noteType : -1;
    return found.run;
}

const NoteList* LevelMap::ComboOf(const NoteData* note, int& noteType) const {
    noteType = -1;
    if (!note) return nullptr;
    if (!combosIndexed) IndexCombos();
    // The layout asks in song order, and notes made one after another lie in
    // that order: the entry after the last one found is tried before halving.
    // Each note has one entry, so one that matches is the one halving finds.
    const std::size_t count = comboByNote.size();
    // Tries up to three entries from the last one found: after a hit at 10, these are 10, 11 and
    // 12. A hit moves lastCombo, so questions in order can go on without the halving.
    for (std::size_t k = lastCombo; k < count && k < lastCombo + 3; ++k) {
        if (comboByNote[k].note != note) continue;
        lastCombo = k;
        noteType = comboByNote[k].noteType;
        return comboByNote[k].run;
    }
    // Needs the same std::less order as the sort in IndexCombos.
    const auto it = std::lower_bound(comboByNote.begin(), comboByNote.end(), note,
                                     [](const ComboEntry& entry, const NoteData* wanted) {
                                         return std::less<>{}(entry.note, wanted);
                                     });
    if (it == comboByNote.end() || it->note != note) return nullptr;
    lastCombo = static_cast<std::size_t>(it - comboByNote.begin());
    noteType = it->noteType;
    return it->run;
}

// --- generation: base, segments and links -----------------------------------

engine::Routine LevelMap::MidiAutoGenerateSetup(const NoteList& noteDatas, float difficult, float minSpeed,
                                                float maxSpeed, float minNoteSpaceValue, float roadPieceScale,
                                                float startTime) {
    // A negative start counts as 0. The note list is held by reference across the waits, so the
    // caller must keep it alive until the routine ends.
    startTime = std::max(0.0f, startTime);
    EnsureNotes(noteDatas);
    SetupBase(noteDatas, minSpeed, maxSpeed, minNoteSpaceValue);
    if (MidiHelper::CheckIsMultiNotes(noteDatas, MidiHelper::MultiNotesMinCount)) {
        co_await CreateMultiLineData(noteDatas, 1);
        FindCheckPoint(startTime);
        const RoadSegmentData* last = SegmentByIndex(levelLastIndex());
        const TileData* bone = last ? last->GetBoneTile() : nullptr;
        // Without a last segment or bone tile the end falls back to lane 2, and without the
        // segment to height 0; the depth comes from the end time in either case.
        endPosition = {LevelMaths::GetLocalPositionX(static_cast<float>(bone ? bone->lane() : 2)),
                       last ? last->segmentOffsetY : 0.0f, LevelMaths::GetPositionAttime(levelTimeEnd()).z};
        SetupBonusRoadDatas(speed);
        co_await engine::NextFrame{};
    } else {
        CreateRoadDatas(noteDatas);
        LinkSegment();
        // Gives the frame back between the heavy steps, so the generation is spread over several
        // frames.
        co_await engine::NextFrame{};
        SetupRoadDatas(roadPieceScale, startTime, difficult, false, false);
        SetupBonusRoadDatas(speed);
        co_await engine::NextFrame{};
    }
    SetupStartRoadData(startTime);
    co_await engine::NextFrame{};
    SetupMoveType(LevelMaths::Config().gameVisualVibration);
    SetupNote();
}

// Does the steps of MidiAutoGenerateSetup in one call without waiting for frames. A change of
// order in one belongs in the other too, or the two would build different roads.
void LevelMap::MidiAutoGenerate(const NoteList& noteDatas, float difficult, float minSpeed, float maxSpeed,
                                float minNoteSpaceValue, float roadPieceScale, float startTime) {
    startTime = std::max(0.0f, startTime);
    EnsureNotes(noteDatas);
    SetupBase(noteDatas, minSpeed, maxSpeed, minNoteSpaceValue);
    if (MidiHelper::CheckIsMultiNotes(noteDatas, MidiHelper::MultiNotesMinCount)) {
        CreateMultiLineDataNow(noteDatas, 1);
        FindCheckPoint(startTime);
        const RoadSegmentData* last = SegmentByIndex(levelLastIndex());
        const TileData* bone = last ? last->GetBoneTile() : nullptr;
        endPosition = {LevelMaths::GetLocalPositionX(static_cast<float>(bone ? bone->lane() : 2)),
                       last ? last->segmentOffsetY : 0.0f, LevelMaths::GetPositionAttime(levelTimeEnd()).z};
        SetupBonusRoadDatas(speed);
    } else {
        CreateRoadDatas(noteDatas);
        LinkSegment();
        SetupRoadDatas(roadPieceScale, startTime, difficult, false, false);
        SetupBonusRoadDatas(speed);
    }
    SetupStartRoadData(startTime);
    SetupMoveType(LevelMaths::Config().gameVisualVibration);
    SetupNote();
}

void LevelMap::SetupBase(const NoteList& noteDatas, float minSpeed, float maxSpeed, float minNoteSpaceValue) {
    MinNoteDeltaTime = 100.0f;
    MaxNoteDeltaTime = 0.0f;
    // A song without main notes lets every note set the speed.
    bool anyMain = false;
    for (std::size_t i = 1; i < noteDatas.size(); ++i) anyMain = anyMain || IsMainNote(*noteDatas[i]);
    for (std::size_t i = 1; i < noteDatas.size(); ++i) {
        Guard("SetupBase", [&] {
            const NoteData& note = *noteDatas[i];
            if (anyMain && !IsMainNote(note)) return;
            const float d = note.deltaTimeWithNext;
            // Written this way round it also turns away a gap that is not a number, and it keeps
            // zero out of the division that gives the speed.
            if (!(d > 0.0f)) return;
            if (d < MinNoteDeltaTime) {
                MinNoteDeltaTime = d;
                minNoteType = note.noteType;
            }
            MaxNoteDeltaTime = std::max(MaxNoteDeltaTime, d);
        });
    }
    const int plain = LevelMaths::ToComboType(ToInt(minNoteType));
    minNoteType = plain < 0 ? NoteType::X1 : ToNoteType(plain);
    // A spacing of 5 over a shortest gap of 0.25 gives 20. If the limit is 16, the spacing is
    // worked out again below as 16 * 0.25 = 4, so that it fits the limited speed. With no usable
    // gap the divisor stays at 100.
    speed = minNoteSpaceValue / MinNoteDeltaTime;
    if (!LevelMaths::removeMaxSpeed) speed = LevelMaths::Clamp(speed, minSpeed, maxSpeed);
    minNoteSpace = speed * MinNoteDeltaTime;
}

void LevelMap::CreateRoadDatas(const NoteList& noteDatas) {
    if (noteDatas.empty()) return;
    // The notes, the bonus segment and the start road's segments.
    roadDatas.reserve(roadDatas.size() + noteDatas.size() + 4);
    segmentPool.Reserve(noteDatas.size() + 4);
    const float total = noteDatas.back()->atTime;
    float threshold = 0.0f;
    int colour = 0;
    for (const NoteDataPtr& note : noteDatas) {
        Guard("CreateRoadDatas", [&] {
            auto segment = segmentPool.Make(*note);
            segment->sourceNote = note.get();
            const float progress = total > 0.0f ? note->atTime / total : 0.0f;
            // The threshold goes 0, 0.34, 0.68, 1.02, so in a list ordered by time at most three
            // segments get a colour here: the first, and those that first reach about a third and
            // two thirds of the song.
            if (progress >= threshold) {
                segment->colorIndex = colour++;
                threshold += 0.34f;
            }
            roadDatas.push_back(std::move(segment));
        });
    }
    if (roadDatas.empty()) return;
    startPointSegment = roadDatas.front().get();
    endPointSegment = roadDatas.back().get();
}

void LevelMap::LinkSegment() {
    DebugMode::Log("LinkSegment");
    if (roadDatas.empty()) return;
    roadDatas.back()->length = 1.0f;
    // Testing before the decrement keeps the unsigned k from wrapping below 0, and with one
    // segment the body does not run.
    for (std::size_t k = roadDatas.size() - 1; k-- > 0;) {
        Guard("LinkSegment", [&] {
            RoadSegmentData& segment = *roadDatas[k];
            RoadSegmentData& next = *roadDatas[k + 1];
            // Length is time times speed: notes at 2.0 and 2.5 at speed 16 lie 8 apart, and notes
            // at the same time give 0.
            segment.length = (next.atTime - segment.atTime) * speed;
            next.preSegment = &segment;
            segment.nextSegment = &next;
            segment.endTime = next.atTime;
            segment.noteNextType = next.noteType;
            segment.deltaTimeWithNext = next.atTime - segment.atTime;
            next.deltaTimeWithPrev = segment.deltaTimeWithNext;
        });
    }
}

void LevelMap::InitMap(const NoteList& /*noteDatas*/) {
    enviromentFXID = -1;
    engine::Log::Info("LevelMap", "LevelMap -> InitMap");
    MinNoteDeltaTime = 100.0f;
    MaxNoteDeltaTime = 0.0f;
}
