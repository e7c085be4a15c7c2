// Set-up of a map read from a level file: move types from the layout, danger
// marks, main lanes, re-cut pieces, then the bonus and start road.
#include "core/GameConfig.h"
#include "level/LevelMap.h"
#include "level/LevelMaths.h"

#include <algorithm>
#include <optional>

namespace {

// A level file keeps no main lane, but its stars lie on it: the row's middle,
// where the bone lane is found, can be the lane beside the star.
std::optional<int> StarLane(const RoadSegmentData& seg) {
    if (seg.pieceDatas.empty()) return std::nullopt;
    const RoadPieceData& first = *seg.pieceDatas.front();
    // Only the first row is read, and the lowest lane holding a star that is not dangerous wins:
    // stars in lanes 1 and 3 give 1.
    for (int lane = 0; lane < RoadPieceData::LaneCount; ++lane) {
        const TileData* tile = first.GetTileByIndex(lane);
        if (tile && HasTile(tile->type()) && !tile->isDangerous() && tile->element == NoteObjectType::X1Star)
            return lane;
    }
    return std::nullopt;
}

}  // namespace

// Spreads the set-up over frames. noteDatas is a reference and is read only before the first wait;
// later steps work from the members. LevelLoadedSetupNow runs the same steps in the same order, so
// a change to one belongs in both.
engine::Routine LevelMap::LevelLoadedSetup(const NoteList& noteDatas, float minSpeed, float maxSpeed,
                                           float minNoteSpaceValue, float /*roadPieceScale*/, float startTime) {
    startTime = std::max(0.0f, startTime);
    EnsureNotes(noteDatas);
    SetupBase(noteDatas, minSpeed, maxSpeed, minNoteSpaceValue);
    LinkSegment();
    co_await engine::NextFrame{};
    TilesSetup(speed, startTime);
    SetupBonusRoadDatas(speed);
    co_await engine::NextFrame{};
    SetupStartRoadData(startTime);
    co_await engine::NextFrame{};
    // Must follow TilesSetup: it returns at once without a start and an end segment, and it reads
    // the move types and endPosition set there.
    SetupMoveType(LevelMaths::Config().gameVisualVibration);
    SetupNote();
    co_await engine::NextFrame{};
}

void LevelMap::LevelLoadedSetupNow(const NoteList& noteDatas, float minSpeed, float maxSpeed,
                                   float minNoteSpaceValue, float /*roadPieceScale*/, float startTime) {
    startTime = std::max(0.0f, startTime);
    EnsureNotes(noteDatas);
    SetupBase(noteDatas, minSpeed, maxSpeed, minNoteSpaceValue);
    LinkSegment();
    TilesSetup(speed, startTime);
    SetupBonusRoadDatas(speed);
    SetupStartRoadData(startTime);
    SetupMoveType(LevelMaths::Config().gameVisualVibration);
    SetupNote();
}

void LevelMap::TilesSetup(float roadSpeed, float startTime) {
    if (roadDatas.empty()) return;
    // One tile per lane, kept across rows and segments, so that a run ending on one segment can
    // still be turned into a jump when the next one opens with an empty row.
    std::array<TileData*, 5> holders{};
    // Starts true, so a running first segment is not marked Start.
    bool previousRan = true;
    RoadSegmentData* endCandidate = roadDatas.front().get();
    for (std::size_t i = 0; i < roadDatas.size(); ++i) {
        Guard("TilesSetup", [&] {
            RoadSegmentData& seg = *roadDatas[i];
            const bool lastSegment = i + 1 == roadDatas.size();
            seg.FillPiecesToNext(roadSpeed, -1.0f);
            seg.SetPieceOffset(roadSpeed, {0.0f, seg.segmentOffsetY, 0.0f});
            if (!startPointSegment && !seg.IsEmpty()) startPointSegment = &seg;
            int piecesWithTiles = 0;
            for (std::size_t p = 0; p < seg.pieceDatas.size(); ++p) {
                RoadPieceData& piece = *seg.pieceDatas[p];
                for (std::size_t k = 0; k < holders.size(); ++k) {
                    Guard("TilesSetup", [&] {
                        const int lane = static_cast<int>(k);
                        TileData* tile = piece.tiles[k].get();
                        TileData*& holder = holders[k];
                        piece.CountingTiles();
                        if (i == 0 && tile) tile->moveType = MoveType::Run;
                        const bool gap = !tile || !HasTile(tile->type());
                        // A gap in one lane is not enough for a take-off: tileCount must be 0 for
                        // the whole row. With ordinary tiles in lane 2 of rows 0 and 1 and nothing
                        // in row 2, row 1's tile changes from Run to Jump; a tile in lane 4 of row
                        // 2 would leave it running.
                        if (gap || IsDiamond(tile->element) || lastSegment) {
                            // The last tile before a gap takes off.
                            if (holder && holder->element != NoteObjectType::XN0 &&
                                holder->ActionType() != TileActionType::MoveForward &&
                                (holder->moveType == MoveType::None || holder->moveType == MoveType::Run) &&
                                piece.tileCount == 0)
                                holder->moveType = MoveType::Jump;
                            if (tile && lastSegment) tile->moveType = MoveType::Jump;
                            else if (tile && HasTile(tile->type())) tile->moveType = MoveType::CrossJump;
                        } else {
                            tile->moveType = MoveType::Run;
                        }
                        // After the first tile only a Run tile replaces the holder, so diamonds
                        // marked CrossJump leave the run's last tile in place.
                        if (!holder) holder = tile;
                        else if (tile && tile->moveType == MoveType::Run) holder = tile;
                        if (!tile) return;
                        if (!HasTile(tile->type())) return;
                        bool isSeft = true;
                        tile->tileAction.type = seg.CheckDangerousObstacle(tile->element, tile->type(), piece, lane, isSeft, 1);
                        if (tile->isDangerous() && isSeft) {
                            tile->Reshape("Tile");
                            tile->size = 1;
                        } else if (tile->size >= 2 && (!piece.IsEmpty(lane + 1) || !piece.IsEmpty(lane - 1))) {
                            // A wide tile shrinks when a neighbouring lane is taken, then leaves
                            // early: it neither claims the bone lane nor gets the X1L default
                            // below.
                            tile->size = 1;
                            return;
                        }
                        if (p == 0 && !tile->isDangerous()) {
                            seg.boneIndex = seg.mainTileIndex = lane;
                            if (tile->element == NoElement) tile->element = NoteObjectType::X1L;
                        }
                    });
                }
                if (piece.tileCount > 0) ++piecesWithTiles;
            }
            seg.FindBoneTileIndex();
            seg.mainTileIndex = StarLane(seg).value_or(seg.boneIndex);
            // Fewer than two rows with tiles make a jump segment, marked End; three such rows
            // after a jump segment give Start. A run following a run keeps the position it had.
            const bool jumpSegment = piecesWithTiles < 2;
            if (jumpSegment) seg.segmentPosition = SegmentPosition::End;
            else if (!previousRan) seg.segmentPosition = SegmentPosition::Start;
            seg.SetPieces(roadSpeed, -1.0f);
            if (jumpSegment && seg.boneIndex >= 0) {
                // A jump segment at or before startTime replaces the checkpoint; a later one does
                // so only if there is none or it is segment 0. With startTime 10 and jump segments
                // at 4, 8 and 12, the one at 8 stays, provided its index is not 0.
                if (seg.atTime <= startTime) checkPointSegment = &seg;
                else if (!checkPointSegment || checkPointSegment->index == 0) checkPointSegment = &seg;
            }
            if (seg.boneIndex >= 0) endCandidate = &seg;
            previousRan = !jumpSegment;
        });
    }
    endPointSegment = endCandidate;
    endPosition = {LevelMaths::GetLocalPositionX(static_cast<float>(endCandidate->mainTileIndex)),
                   endCandidate->segmentOffsetY, LevelMaths::GetPositionAttime(endCandidate->atTime).z};
}

void LevelMap::Reset() {
    const std::size_t noteTotal = notes ? notes->size() : 0;
    if (noteTotal < roadDatas.size() && !roadDatas.empty()) {
        // Cleared before pop_back destroys the segment, or the pointer would dangle.
        if (endPointSegment == roadDatas.back().get()) endPointSegment = nullptr;
        roadDatas.pop_back();
    }
    for (auto& seg : roadDatas) seg->isSpawn = false;
}

void LevelMap::SetNoteTime(const NoteList& noteDatas) {
    // Notes pair with segments by position and the shorter list ends the walk; a segment whose
    // index lies past the notes keeps its data.
    for (std::size_t k = 0; k < roadDatas.size() && k < noteDatas.size(); ++k) {
        if (roadDatas[k]->index < static_cast<int>(noteDatas.size())) roadDatas[k]->CopyData(*noteDatas[k]);
    }
}

void LevelMap::SetupSegment() {
    for (auto& seg : roadDatas) seg->SetPieceOffset(speed, glm::vec3(0.0f));
}
