#pragma once
#include "content/NoteComboData.h"
#include "content/NoteData.h"
#include "content/NoteType.h"
#include "level/GameplayConfigs.h"
#include "level/JumpData.h"
#include "level/MoveTypePointData.h"
#include "level/RoadSegmentData.h"
#include "platform/engine/Routine.h"

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

// The level of one song: one segment per note and the bonus segment last.
// The builders read the notes and combos handed to them (the game hands the
// current song's); the level maths read the working map (LevelMaths).
class LevelMap {
    // Room of the segments the map makes; before the list, so that it goes
    // after the segments in it.
    SegmentRoom segmentPool;

public:
    using SegmentList = std::vector<std::unique_ptr<RoadSegmentData>>;
    using PointArray = std::array<MoveTypePointData*, 5>;

    // Note names that carry meaning in level-design MIDI; 2..6 are the lanes
    // and the song's main notes.
    static constexpr std::array<std::string_view, 11> noteLines{"C4", "C#4", "C5", "C#5", "D5", "D#5",
                                                                "E5", "C6",  "C#6", "D6", "C7"};
    static int NoteLinePosition(std::string_view noteName);
    static bool IsMainNote(const NoteData& note);

    LevelMap();
    // Points into itself (combos, marks); copies are made with Copy().
    LevelMap(const LevelMap&) = delete;
    LevelMap& operator=(const LevelMap&) = delete;

    bool autoLevel = false;
    // The generated layout never asks a dodge past an obstacle sooner than
    // the tuning's fairDodge timing allows; set for the modes it names.
    bool fairDodges = false;
    SegmentList roadDatas;
    float speed = 0.0f;
    float minNoteSpace = -1.0f;
    float MinNoteDeltaTime = 100.0f;
    float MaxNoteDeltaTime = 0.0f;
    NoteType minNoteType = NoteType::X1S;
    int noteCount = 0;
    float lastOffsetY = 0.0f;
    int lastIndexX = 0;
    glm::vec3 endPosition{0.0f};
    glm::vec3 bonusStartPosition{0.0f};
    glm::vec3 bonusEndPosition{0.0f};
    int bonusSegmentIndex = 0;
    int enviromentFXID = -1;
    float lastEnviFxValue = -1.0f;
    // Segments of this map; not owned.
    RoadSegmentData* checkPointSegment = nullptr;
    RoadSegmentData* startPointSegment = nullptr;
    RoadSegmentData* endPointSegment = nullptr;
    // Tiles owned by this map's pieces.
    std::vector<TileData*> starTiles;
    std::vector<int> colectedStarIndex;
    int rowOffset = 2;
    JumpData jumpDataTmp;

    float levelTimeStart() const { return startPointSegment ? startPointSegment->atTime : 0.0f; }
    float levelTimeEnd() const { return endPointSegment ? endPointSegment->atTime : 0.0f; }
    float levelTimeLength() const { return levelTimeEnd() - levelTimeStart(); }
    int levelLastIndex() const { return endPointSegment ? endPointSegment->index : 0; }

    // The one random draw of level building (the colour pitch); seeded so a
    // stage always looks the same. Answers [min, maxExclusive).
    void SetRandomSeed(std::uint32_t seed);
    void SetRandom(std::function<int(int, int)> range) { randomRange = std::move(range); }

    // The notes and combos the builders read; the note list must outlive the build.
    void SetNotes(const NoteList& notes, std::vector<NoteComboData> combos);
    // The first note with that index; nothing when none has it.
    const NoteData* GetNoteDataByIndex(int index) const;
    // The first segment made from a note of that index; nothing when none.
    RoadSegmentData* SegmentByIndex(int index) const;
    // The list position of a segment; -1 when it is not in this map.
    int PositionOf(const RoadSegmentData* segment) const;
    std::vector<float> GetProcessStars(float levelTimeStart, float levelTimeLength) const;
    std::unique_ptr<LevelMap> Copy() const;

    // Generation from the notes.
    engine::Routine MidiAutoGenerateSetup(const NoteList& noteDatas, float difficult, float minSpeed, float maxSpeed,
                                          float minNoteSpace, float roadPieceScale, float startTime);
    // The same steps at once, for tools and tests.
    void MidiAutoGenerate(const NoteList& noteDatas, float difficult, float minSpeed, float maxSpeed,
                          float minNoteSpace, float roadPieceScale, float startTime);
    void SetupBase(const NoteList& noteDatas, float minSpeed, float maxSpeed, float minNoteSpace);
    void CreateRoadDatas(const NoteList& noteDatas);
    void LinkSegment();
    void SetupNote() { noteCount = static_cast<int>(roadDatas.size()); }
    void InitMap(const NoteList& noteDatas);

    // Road layout.
    void SetupRoadDatas(float roadPieceScale, float startTime, float levelDifficult, bool isSimpleSegment,
                        bool isSimpleHeight);
    const NoteList* GetNoteDataCombo(const RoadSegmentData& segmentData, int& noteType) const;
    void SetDiamondPattern(const std::vector<RoadSegmentData*>& diamondSegment);

    // Bonus and start road.
    void SetupBonusRoadDatas(float speed);
    void SetupStartRoadData(float startTime);
    void FindCheckPoint(float startTime);
    RoadSegmentData* FindClosetRoad(float attime) const;
    RoadSegmentData* FindStayableSegment(float rebornTime, bool greatorequal) const;

    // Move points and jump heights.
    void SetupMoveType(int visualVibration);
    RoadPieceData* GetNextPiece(const RoadPieceData& pieceData) const;
    static void CreatePieceMoveTypePointData(const TileData& startTileData, MoveType type, PointArray& array,
                                             const RoadPieceData& tiles, RoadSegmentData& owner);
    static std::unique_ptr<MoveTypePointData> CreateMoveTypePointData(TileData& tileData, MoveType type);
    static bool IsEmptyJumpPoint(const PointArray& moveTypePoints);
    static void FillEndDataToJumpPoint(MoveTypePointData& jumpPointData, float attime, const TileData& tileData);
    // The landing segment's list position, when the caller knows it; below 0 it is looked up.
    bool FillEndDataToArrayJumpPoint(PointArray& array, const RoadPieceData& pieceData, const TileData* tileData,
                                     int landingPosition = -1);
    void SetTileHeightOnJump(const MoveTypePointData& jumpData, const RoadPieceData& pieceData,
                             const TileData& tileData, int overideX);

    // Level-design MIDI, simple and single-line levels.
    engine::Routine CreateMultiLineData(const NoteList& noteDatas, int defaultVibration);
    void CreateMultiLineDataNow(const NoteList& noteDatas, int defaultVibration);
    void CreateRoadFromMidiFormat(const NoteList& noteDatas, int defaultVibration);
    std::unique_ptr<RoadSegmentData> CreateRoadSegmentDataFromMidi(const std::vector<const NoteData*>& noteDatas,
                                                                   float speed, int shape, float offsetY,
                                                                   int colorIndex, int vibration,
                                                                   bool& changeOffsetable) const;
    engine::Routine CreateSimpleData(const NoteList& noteDatas, std::function<void()> OnDone, bool simpleHeight,
                                     int defaultVibration);
    void CreateSimpleDataNow(const NoteList& noteDatas, bool simpleHeight, int defaultVibration);
    void CreateSingleLineDataNow(const NoteList& noteDatas, bool simpleHeight, int defaultVibration);
    void CreateSimpleRoadDatas(const NoteList& noteDatas, int defaultVibration);
    void SetupSimpleRoadDatas();

    // Set-up of a map read from a level file.
    engine::Routine LevelLoadedSetup(const NoteList& noteDatas, float minSpeed, float maxSpeed, float minNoteSpace,
                                     float roadPieceScale, float startTime);
    void LevelLoadedSetupNow(const NoteList& noteDatas, float minSpeed, float maxSpeed, float minNoteSpace,
                             float roadPieceScale, float startTime);
    void TilesSetup(float speed, float startTime);
    void Reset();
    void SetNoteTime(const NoteList& noteDatas);
    void SetupSegment();

private:
    // Runs one item's work; a failure is reported and the caller goes on.
    // A template, not a std::function: items run per segment and piece.
    template <class Work>
    static void Guard(std::string_view where, Work&& work) {
        try {
            work();
        } catch (const std::exception& e) {
            Report(where, e);
        }
    }
    // Logs, returns the game to Idle and, in developer mode, shows the message box.
    static void Report(std::string_view where, const std::exception& error);
    // List position of the first segment with that index; -1 when none.
    int PositionOfIndex(int index) const;
    RoadPieceData* NextPieceFrom(int position, int pieceIndex) const;
    // Links the level-design segments and cuts their floors to length.
    void CutMultiLinePieces();
    // Replaces the segment at a list position and keeps links and marks right.
    void ReplaceSegment(std::size_t position, std::unique_ptr<RoadSegmentData> segment);
    // Reads this list from now on; its combos are made here unless it is
    // the current song's list.
    void EnsureNotes(const NoteList& noteDatas);
    const NoteList* ComboOf(const NoteData* note, int& noteType) const;
    // The same for the note at that place of the list, read from the places
    // table; a note not at that place is looked up by address.
    const NoteList* ComboAt(int place, const NoteData* note, int& noteType) const;
    // The jump's arc from its spot to the landing segment at that list position.
    void LiftUnderJump(const MoveTypePointData& jumpData, int landingPosition, const TileData& tileData, int overideX);
    // A lane's spot and its launch; no spot for a lane that does not jump.
    struct LaneLift {
        const MoveTypePointData* jump = nullptr;
        JumpData launch;
    };
    using LaneLifts = std::array<LaneLift, 5>;
    static JumpData LaunchOf(const MoveTypePointData& jumpData);
    static bool SameArc(const MoveTypePointData& a, const MoveTypePointData& b);
    // Lifts the tiles under the lanes' arcs onto them, walking the road back once for all lanes.
    void LiftTilesUnderJump(const LaneLifts& lifts, int landingPosition);

    std::function<int(int, int)> randomRange;
    const NoteList* notes = nullptr;
    const std::vector<NoteComboData>* combos = nullptr;
    std::vector<NoteComboData> ownedCombos;
    // Each note's run by its place in the list: the song's own, made once
    // with its combos, or this map's for another list.
    const std::vector<NoteComboPlace>* comboPlaces = nullptr;
    std::vector<NoteComboPlace> ownedPlaces;
    // Each note's first run and the run's class, built with the combos;
    // sorted by note address (one block, looked up by halving).
    struct ComboEntry {
        const NoteData* note;
        const NoteList* run;
        int noteType;
    };
    // Made at the first question by address: the layout asks by place.
    mutable std::vector<ComboEntry> comboByNote;
    mutable bool combosIndexed = false;
    // Where the last combo asked for was found; only a hint for the next
    // question, so a stale one costs a halving, never a wrong answer.
    mutable std::size_t lastCombo = 0;
    void IndexCombos() const;
};
