// Level-design MIDI (pitches are lanes, shapes, heights and colours) and the
// simple single-line level.
#include "content/MidiHelper.h"
#include "core/GameConfig.h"
#include "level/LevelMap.h"
#include "level/LevelMaths.h"
#include "platform/engine/Log.h"

#include <cmath>
#include <stdexcept>

namespace {
enum class HeightMode { Down, Level, Up };

constexpr float HeightStep = 0.5f;
// A lane note of exactly this many ticks is a wide tile; longer ones run.
constexpr float WideTicks = 24.0f;
// Caps the rows of one run, so a long gap to the next note cannot make an unbounded number of
// pieces.
constexpr int MaxRunPieces = 4096;
}  // namespace

// Builds one segment from the lane notes of a group. The first note supplies the segment's own
// data; each note within the lanes then puts a tile in row 0, and a running one adds copies along
// the rows after it. An empty group gives null, which the caller tests.
std::unique_ptr<RoadSegmentData> LevelMap::CreateRoadSegmentDataFromMidi(const std::vector<const NoteData*>& noteDatas,
                                                                         float roadSpeed, int shape, float offsetY,
                                                                         int colorIndex, int vibration,
                                                                         bool& changeOffsetable) const {
    changeOffsetable = false;
    if (noteDatas.empty()) return nullptr;
    auto seg = std::make_unique<RoadSegmentData>(*noteDatas.front());
    seg->sourceNote = noteDatas.front();
    seg->segmentOffsetY = offsetY;
    seg->pieceDatas.push_back(std::make_unique<RoadPieceData>());
    seg->pieceDatas.front()->segmentIndex = seg->index;
    seg->colorIndex = colorIndex;
    seg->vibrations = vibration;
    // Rounded down: a gap of 0.5 at speed 7 gives 3.5, so 3 rows, row 0 included. A result of 0 or
    // less leaves just row 0, as the loop below starts at 1.
    const int n = std::min(MaxRunPieces, static_cast<int>(std::floor(seg->deltaTimeWithNext * roadSpeed)));
    for (const NoteData* note : noteDatas) {
        const int lane = NoteLinePosition(note->noteName) - rowOffset;
        if (lane < 0 || lane >= RoadPieceData::LaneCount) continue;
        const int size = note->duration == WideTicks ? 2 : 1;
        // Exactly 24 ticks jumps as a wide tile, while 25 runs at size 1. Notes of index 0 run
        // whatever their length.
        const MoveType move = note->duration > WideTicks || note->index == 0 ? MoveType::Run : MoveType::Jump;
        const TileType type =
            shape == 1 || note->duration == 1.0f ? TileType::Tile_MiL_N_MoL : TileType::Circle_MiL_N_MoL;
        TileData tile(lane, seg->index);
        tile.size = size;
        tile.moveType = move;
        tile.SetTileType(type);
        tile.element = NoteObjectType::X1L;
        seg->pieceDatas.front()->SetTile(std::move(tile));
        if (move == MoveType::Jump) changeOffsetable = true;
        if (move != MoveType::Run) continue;
        for (int j = 1; j < n; ++j) {
            // Rows are shared by the lanes of a group: the first running note creates them and the
            // others set their tiles in the same pieces.
            while (static_cast<int>(seg->pieceDatas.size()) <= j) {
                auto piece = std::make_unique<RoadPieceData>();
                piece->index = static_cast<int>(seg->pieceDatas.size());
                piece->segmentIndex = seg->index;
                seg->pieceDatas.push_back(std::move(piece));
            }
            TileData run(lane, seg->index);
            run.size = size;
            run.moveType = MoveType::Run;
            run.SetTileType(type);
            seg->pieceDatas[static_cast<std::size_t>(j)]->SetTile(std::move(run));
        }
    }
    return seg;
}

// Collects the lane notes of one index and closes the group when the index changes. Shape and
// height mode carry over to later groups, while colour falls back to -1. After a failure is
// reported, the segments already placed stay in roadDatas.
void LevelMap::CreateRoadFromMidiFormat(const NoteList& noteDatas, int defaultVibration) {
    try {
        std::vector<const NoteData*> collected;
        int colour = -1;
        int shape = 0;
        float offsetY = 0.0f;
        HeightMode heightMode = HeightMode::Level;
        int currentIndex = -1;
        MoveType prevMove = MoveType::Jump;
        const auto place = [&](std::unique_ptr<RoadSegmentData> seg) {
            seg->FindBoneTileIndex();
            const TileData* bone = seg->GetBoneTile();
            const MoveType m = bone ? bone->moveType : MoveType::None;
            // A run after anything else becomes Start, a segment that does not run becomes End,
            // and a run after a run keeps its position. prevMove begins as Jump, so a running
            // first segment becomes Start.
            if (m == MoveType::Run && prevMove != MoveType::Run) seg->segmentPosition = SegmentPosition::Start;
            else if (!(m == MoveType::Run && prevMove == MoveType::Run)) seg->segmentPosition = SegmentPosition::End;
            prevMove = m;
            if (!startPointSegment) startPointSegment = seg.get();
            roadDatas.push_back(std::move(seg));
        };
        for (std::size_t i = 0; i < noteDatas.size(); ++i) {
            const NoteData& note = *noteDatas[i];
            const int c = NoteLinePosition(note.noteName);
            // The group is closed before the current note is sorted: with indexes 0, 0, 1, 1, 2,
            // groups 0 and 1 are built at the third and fifth notes. The last note, if its index
            // is 1 or more, closes the group even when the index is unchanged, which leaves that
            // note alone for the end segment.
            if (note.index >= 1 && (note.index != currentIndex || i + 1 == noteDatas.size())) {
                // The step comes before the segment is built and repeats while the mode holds:
                // from height 0, Up held over three groups gives 0.5, 1.0 and 1.5.
                if (heightMode == HeightMode::Up) offsetY += HeightStep;
                if (heightMode == HeightMode::Down) offsetY -= HeightStep;
                bool changeOffsetable = false;
                if (auto seg = CreateRoadSegmentDataFromMidi(collected, speed, shape, offsetY, colour,
                                                             defaultVibration, changeOffsetable))
                    place(std::move(seg));
                collected.clear();
                colour = -1;
                currentIndex = note.index;
            }
            if (c == 0 || c == 1) shape = c;
            else if (c >= 2 && c <= 6) collected.push_back(&note);
            else if (c == 7) heightMode = HeightMode::Down;
            else if (c == 8) heightMode = HeightMode::Level;
            else if (c == 9) heightMode = HeightMode::Up;
            else if (c == 10) colour = randomRange(0, 5);
        }
        bool changeOffsetable = false;
        // Speed 0 makes n 0, so the end segment has a single row. The height is not stepped again,
        // so it stands level with the group closed before it.
        auto last =
            CreateRoadSegmentDataFromMidi(collected, 0.0f, shape, offsetY, colour, defaultVibration, changeOffsetable);
        // A closing control note can leave nothing collected, and null must not reach the calls
        // below. The throw ends in the catch, with no end point set here.
        if (!last) throw std::runtime_error("the last note is not a lane note");
        last->FindBoneTileIndex();
        last->segmentPosition = SegmentPosition::End;
        endPointSegment = last.get();
        if (!startPointSegment) startPointSegment = last.get();
        roadDatas.push_back(std::move(last));
    } catch (const std::exception& e) {
        Report("CreateRoadFromMidiFormat", e);
    }
}

void LevelMap::CutMultiLinePieces() {
    LinkSegment();
    for (std::size_t i = 0; i < roadDatas.size(); ++i) {
        Guard("CreateMultiLineData", [&] {
            RoadSegmentData& seg = *roadDatas[i];
            // A note longer than 24 ticks forces its own length, such as 0.6 * 10 = 6 at speed 10;
            // the first segment and shorter notes pass -1.
            const float forceLength = i > 0 && seg.duration > WideTicks ? seg.durationTime * speed : -1.0f;
            seg.SetPieces(speed, forceLength);
            const TileData* bone = seg.GetBoneTile();
            if (i == 0 || (bone && bone->moveType == MoveType::Run)) {
                seg.FillPiecesToNext(speed, -1.0f);
                // The copies stand where their source stood until placed again.
                seg.SetPieceOffset(speed, {0.0f, seg.segmentOffsetY, 0.0f});
            }
        });
    }
}

// Builds with the member speed, so SetupBase has to run first, as it does in CreateSimpleDataNow.
void LevelMap::CreateMultiLineDataNow(const NoteList& noteDatas, int defaultVibration) {
    EnsureNotes(noteDatas);
    CreateRoadFromMidiFormat(noteDatas, defaultVibration);
    CutMultiLinePieces();
}

engine::Routine LevelMap::CreateMultiLineData(const NoteList& noteDatas, int defaultVibration) {
    EnsureNotes(noteDatas);
    CreateRoadFromMidiFormat(noteDatas, defaultVibration);
    co_await engine::NextFrame{};
    CutMultiLinePieces();
}

void LevelMap::CreateSimpleRoadDatas(const NoteList& noteDatas, int defaultVibration) {
    for (const NoteDataPtr& note : noteDatas) {
        Guard("CreateSimpleRoadDatas", [&] {
            auto seg = std::make_unique<RoadSegmentData>(*note);
            seg->sourceNote = note.get();
            seg->vibrations = defaultVibration;
            seg->segmentOffsetY = 0.0f;
            seg->boneIndex = seg->mainTileIndex = 2;
            roadDatas.push_back(std::move(seg));
        });
    }
    // front and back need a road that is not empty; without segments the start and end pointers
    // stay as they were.
    if (roadDatas.empty()) return;
    startPointSegment = roadDatas.front().get();
    endPointSegment = roadDatas.back().get();
}

void LevelMap::CreateSingleLineDataNow(const NoteList& noteDatas, bool simpleHeight, int defaultVibration) {
    EnsureNotes(noteDatas);
    CreateSimpleRoadDatas(noteDatas, defaultVibration);
    LinkSegment();
    SetupRoadDatas(LevelMaths::configs.roadPieceScale, 0.0f, 2.0f, true, simpleHeight);
}

void LevelMap::CreateSimpleDataNow(const NoteList& noteDatas, bool simpleHeight, int defaultVibration) {
    EnsureNotes(noteDatas);
    GameConfig& config = LevelMaths::Config();
    SetupBase(noteDatas, config.gameSpeedMin(), config.gameSpeedMax(),
              LevelMaths::configs._minNoteSpaceWithMinDeltaTime);
    if (MidiHelper::CheckIsMultiNotes(noteDatas, MidiHelper::MultiNotesMinCount)) {
        engine::Log::Info("LevelMap", "MultiNotes");
        CreateMultiLineDataNow(noteDatas, defaultVibration);
    } else {
        CreateSingleLineDataNow(noteDatas, simpleHeight, defaultVibration);
    }
    SetupNote();
}

// Takes the same two branches as CreateSimpleDataNow, but writes out the single-line steps to wait
// between them, so a change to CreateSingleLineDataNow belongs here too. noteDatas is a reference,
// last read before the first frame wait.
engine::Routine LevelMap::CreateSimpleData(const NoteList& noteDatas, std::function<void()> OnDone, bool simpleHeight,
                                           int defaultVibration) {
    EnsureNotes(noteDatas);
    GameConfig& config = LevelMaths::Config();
    SetupBase(noteDatas, config.gameSpeedMin(), config.gameSpeedMax(),
              LevelMaths::configs._minNoteSpaceWithMinDeltaTime);
    if (MidiHelper::CheckIsMultiNotes(noteDatas, MidiHelper::MultiNotesMinCount)) {
        engine::Log::Info("LevelMap", "MultiNotes");
        co_await CreateMultiLineData(noteDatas, defaultVibration);
    } else {
        CreateSimpleRoadDatas(noteDatas, defaultVibration);
        co_await engine::NextFrame{};
        LinkSegment();
        co_await engine::NextFrame{};
        SetupRoadDatas(LevelMaths::configs.roadPieceScale, 0.0f, 2.0f, true, simpleHeight);
    }
    co_await engine::NextFrame{};
    SetupNote();
    co_await engine::NextFrame{};
    // Runs after the final wait, when SetupNote is done; an empty function is skipped, as calling
    // it would throw.
    if (OnDone) OnDone();
}

void LevelMap::SetupSimpleRoadDatas() {
    for (auto& seg : roadDatas) seg->SetSimplePieces(speed);
}
