// The last pass over a set-up map: jump points, tile leave times, slides,
// sideways motion, stars, and tiles lifted onto the arcs of their jumps.
#include "level/GameUtilities.h"
#include "level/LevelMap.h"
#include "level/LevelMaths.h"
#include "core/GameConfig.h"
#include "platform/engine/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {
bool IsAirMove(MoveType move) {
    return move == MoveType::Jump || move == MoveType::CrossJump || move == MoveType::Fly;
}

// Point times come back from road positions; notes struck together must not
// count as later than each other through rounding.
constexpr float TimeEpsilon = 1e-4f;

const glm::vec3 worldLeft{-1.0f, 0.0f, 0.0f};
const glm::vec3 worldRight{1.0f, 0.0f, 0.0f};
}  // namespace

RoadPieceData* LevelMap::NextPieceFrom(int position, int pieceIndex) const {
    int piece = pieceIndex + 1;
    for (int p = position; p >= 0 && p < static_cast<int>(roadDatas.size()); ++p, piece = 0) {
        const auto& pieces = roadDatas[static_cast<std::size_t>(p)]->pieceDatas;
        for (int j = piece; j < static_cast<int>(pieces.size()); ++j) {
            if (!pieces[static_cast<std::size_t>(j)]->IsEmpty()) return pieces[static_cast<std::size_t>(j)].get();
        }
    }
    return nullptr;
}

RoadPieceData* LevelMap::GetNextPiece(const RoadPieceData& pieceData) const {
    return NextPieceFrom(PositionOfIndex(pieceData.segmentIndex), pieceData.index);
}

void LevelMap::CreatePieceMoveTypePointData(const TileData& startTileData, MoveType type, PointArray& array,
                                            const RoadPieceData& tiles, RoadSegmentData& owner) {
    // Every lane's spot starts at the same time.
    const float startTime = LevelMaths::GetAttimeByPositionZ(startTileData.position.z);
    for (int i = 0; i < RoadPieceData::LaneCount; ++i) {
        auto& slot = array[static_cast<std::size_t>(i)];
        if (slot) continue;
        MoveTypePointData* point = &owner.AddMovePoint();
        TileData* tile = tiles.GetTileByIndex(i);
        point->startTile = tile;
        point->isCreate = tile && HasTile(tile->type()) && !tile->isDangerous() &&
                          tile->ActionType() != TileActionType::MoveForward && IsAirMove(tile->moveType);
        point->startTime = startTime;
        point->type = type;
        point->start = {LevelMaths::GetLocalPositionX(static_cast<float>(i)), startTileData.position.y,
                        startTileData.position.z};
        point->size = static_cast<float>(startTileData.size);
        slot = point;
    }
}

std::unique_ptr<MoveTypePointData> LevelMap::CreateMoveTypePointData(TileData& tileData, MoveType type) {
    auto point = std::make_unique<MoveTypePointData>();
    point->startTile = &tileData;
    point->startTime = LevelMaths::GetAttimeByPositionZ(tileData.position.z);
    point->type = type;
    point->start = tileData.position;
    point->size = 1.0f;
    return point;
}

bool LevelMap::IsEmptyJumpPoint(const PointArray& moveTypePoints) {
    return std::none_of(moveTypePoints.begin(), moveTypePoints.end(),
                        [](const MoveTypePointData* p) { return p && p->type == MoveType::Jump; });
}

void LevelMap::FillEndDataToJumpPoint(MoveTypePointData& jumpPointData, float attime, const TileData& tileData) {
    jumpPointData.endTime = attime;
    jumpPointData.end = {jumpPointData.start.x, tileData.position.y, tileData.position.z};
    if (jumpPointData.startTile) jumpPointData.startTile->endTime = attime;
}

bool LevelMap::FillEndDataToArrayJumpPoint(PointArray& array, const RoadPieceData& pieceData,
                                           const TileData* tileData, int landingPosition) {
    if (!tileData || tileData->position.z == 0.0f) return false;
    for (MoveTypePointData* point : array) {
        if (!point) continue;
        FillEndDataToJumpPoint(*point, pieceData.attime, *tileData);
        if (point->end.z == 0.0f) {
            const glm::vec3& p = tileData->position;
            engine::Log::Info("LevelMap", fmt::format("FillEndDataToJumpPoint: ({}, {}, {})", p.x, p.y, p.z));
        }
    }
    // Cross-jump landings leave the points open for the next real landing.
    if (tileData->moveType == MoveType::CrossJump) return false;
    // Every lane lands on the same piece: its segment is looked up once, and
    // the lanes' arcs are walked back over the road together.
    LaneLifts lifts{};
    int previous = -1;
    for (int k = 0; k < RoadPieceData::LaneCount; ++k) {
        const MoveTypePointData* point = array[static_cast<std::size_t>(k)];
        if (!point) continue;
        LaneLift& lift = lifts[static_cast<std::size_t>(k)];
        lift.jump = point;
        // Spots side by side fly the same arc: it is worked out once.
        lift.launch = previous >= 0 && SameArc(*lifts[static_cast<std::size_t>(previous)].jump, *point)
                          ? lifts[static_cast<std::size_t>(previous)].launch
                          : LaunchOf(*point);
        if (jumpDataTmp.gravity == 0.0f) jumpDataTmp = lift.launch;
        previous = k;
    }
    LiftTilesUnderJump(lifts, landingPosition >= 0 ? landingPosition : PositionOfIndex(pieceData.segmentIndex));
    return true;
}

void LevelMap::SetTileHeightOnJump(const MoveTypePointData& jumpData, const RoadPieceData& pieceData,
                                   const TileData& tileData, int overideX) {
    LiftUnderJump(jumpData, PositionOfIndex(pieceData.segmentIndex), tileData, overideX);
}

JumpData LevelMap::LaunchOf(const MoveTypePointData& jumpData) {
    const float h = LevelMaths::CalculateJumpHeight(jumpData.start, jumpData.end);
    return GameUtilities::CalculateLaunchData(jumpData.start, jumpData.end, h, jumpData.endTime - jumpData.startTime);
}

bool LevelMap::SameArc(const MoveTypePointData& a, const MoveTypePointData& b) {
    // The arc depends only on the way from start to end and the time it
    // takes; compared bit for bit, so that the answer is exactly the same.
    const std::array<float, 4> first{a.end.x - a.start.x, a.end.y - a.start.y, a.end.z - a.start.z,
                                     a.endTime - a.startTime};
    const std::array<float, 4> second{b.end.x - b.start.x, b.end.y - b.start.y, b.end.z - b.start.z,
                                      b.endTime - b.startTime};
    return std::memcmp(first.data(), second.data(), sizeof(first)) == 0;
}

void LevelMap::LiftUnderJump(const MoveTypePointData& jumpData, int landingPosition, const TileData& tileData,
                             int overideX) {
    const JumpData launch = LaunchOf(jumpData);
    const int lane = overideX >= 0 ? overideX : tileData.lane();
    if (jumpDataTmp.gravity == 0.0f) jumpDataTmp = launch;
    if (lane < 0 || lane >= RoadPieceData::LaneCount) return;
    LaneLifts lifts{};
    lifts[static_cast<std::size_t>(lane)] = {&jumpData, launch};
    LiftTilesUnderJump(lifts, landingPosition);
}

void LevelMap::LiftTilesUnderJump(const LaneLifts& lifts, int landingPosition) {
    // A piece under a lane's arc comes after that lane's start.
    std::array<float, RoadPieceData::LaneCount> after{};
    unsigned open = 0;
    for (int k = 0; k < RoadPieceData::LaneCount; ++k) {
        const MoveTypePointData* jump = lifts[static_cast<std::size_t>(k)].jump;
        if (!jump) continue;
        open |= 1u << k;
        after[static_cast<std::size_t>(k)] = jump->startTime + TimeEpsilon;
    }
    // Most pieces walked lie before every open lane's start: one test passes
    // them. It changes only when a lane closes.
    const auto earliestOpen = [&] {
        float earliest = 0.0f;
        bool first = true;
        for (int k = 0; k < RoadPieceData::LaneCount; ++k) {
            if (!(open >> k & 1u)) continue;
            const float a = after[static_cast<std::size_t>(k)];
            // A lane with no start time in numbers passes no piece by.
            if (first || a < earliest || std::isnan(a)) earliest = a;
            first = false;
        }
        return earliest;
    };
    float earliest = earliestOpen();
    for (int p = landingPosition - 1; p >= 0 && open != 0; --p) {
        const RoadSegmentData& seg = *roadDatas[static_cast<std::size_t>(p)];
        unsigned reached = 0;
        for (const auto& piece : seg.pieceDatas) {
            if (piece->attime <= earliest) continue;
            for (int k = 0; k < RoadPieceData::LaneCount; ++k) {
                if (!(open >> k & 1u)) continue;
                if (piece->attime <= after[static_cast<std::size_t>(k)]) continue;
                reached |= 1u << k;
                // The lane's own tile answers for the piece unless it stands empty.
                TileData* tile = piece->GetTileByIndex(k);
                if (!tile || (!HasTile(tile->type()) && piece->IsEmpty())) continue;
                const LaneLift& lift = lifts[static_cast<std::size_t>(k)];
                const MoveTypePointData& jumpData = *lift.jump;
                const float duration = jumpData.endTime - jumpData.startTime;
                // On the arc itself: the ball's foot follows it from tile top to tile top.
                tile->position = jumpData.start +
                                 GameUtilities::GetJumpPositionAttime(lift.launch, piece->attime - jumpData.startTime,
                                                                      duration);
            }
        }
        // Segments run in time order: nothing earlier lies under a lane's arc
        // once none of the segment's pieces comes after its start.
        if ((open & reached) != open) {
            open &= reached;
            earliest = earliestOpen();
        }
    }
}

void LevelMap::SetupMoveType(int visualVibration) {
    if (!endPointSegment || !startPointSegment) return;
    const int last = PositionOf(endPointSegment);
    const float span = static_cast<float>(endPointSegment->index - startPointSegment->index);
    const float moveIn = LevelMaths::Config().gameTileMoveIn();
    PointArray lanePoints{};
    std::array<TileData*, 5> openSlides{};
    std::array<TileData*, 5> lastTiles{};
    const RoadPieceData* prevPiece = nullptr;
    const RoadSegmentData* prevPieceSegment = nullptr;
    // In a road whose indexes never fall, a segment that is the first of its
    // index is the one a lookup by its index finds.
    const bool ordered = std::is_sorted(roadDatas.begin(), roadDatas.end(),
                                        [](const auto& a, const auto& b) { return a->index < b->index; });

    for (int position = 0; position <= last; ++position) {
        RoadSegmentData& seg = *roadDatas[static_cast<std::size_t>(position)];
        const float progress = span > 0.0f ? static_cast<float>(seg.index - startPointSegment->index) / span : 0.0f;
        const bool moves = progress > moveIn && seg.tileMovingAction != 0 && !LevelMaths::BlockControll;
        const glm::vec3 sideways = !moves ? glm::vec3(0.0f) : (seg.tileMovingAction == 1 ? worldLeft : worldRight);
        const bool firstOfIndex =
            ordered && (position == 0 || roadDatas[static_cast<std::size_t>(position - 1)]->index != seg.index);
        for (const auto& piecePtr : seg.pieceDatas) {
            RoadPieceData& piece = *piecePtr;
            const bool empty = piece.IsEmpty();
            // Only flying tiles look ahead, so the next piece is found when one asks.
            bool nextFound = false;
            const RoadPieceData* next = nullptr;
            const auto nextPiece = [&] {
                if (!nextFound) next = empty ? nullptr : NextPieceFrom(position, piece.index);
                nextFound = true;
                return next;
            };
            for (int k = 0; k < RoadPieceData::LaneCount; ++k) {
                // An empty lane changes nothing: no tile to time, land on or slide.
                TileData* tile = piece.GetTileByIndex(k);
                if (!tile) continue;
                Guard("SetupMoveType", [&] {
                    const auto lk = static_cast<std::size_t>(k);
                    if (tile->moveType != MoveType::None) {
                        tile->segmentIndex = piece.segmentIndex;
                        if (tile->element == NoteObjectType::X1Star) starTiles.push_back(tile);
                        tile->movingAction = sideways;
                        if (lastTiles[lk]) lastTiles[lk]->endTime = tile->attime;
                        lastTiles[lk] = tile;
                    }
                    MoveTypePointData* open = lanePoints[lk];
                    if (open && open->startTime < piece.attime - TimeEpsilon && open->size > 0.0f && !empty) {
                        if (tile->moveType != MoveType::None) {
                            if (IsAirMove(open->type)) {
                                const int landing = firstOfIndex && piece.segmentIndex == seg.index ? position : -1;
                                const bool closed = FillEndDataToArrayJumpPoint(lanePoints, piece, tile, landing);
                                const TileData* before = prevPieceSegment ? prevPieceSegment->GetBoneTile() : nullptr;
                                const TileData* here = seg.GetBoneTile();
                                if (visualVibration == 2 ||
                                    (visualVibration == 1 && before && here && before->position.y > here->position.y))
                                    seg.visualVibration = 1;
                                if (closed) lanePoints = {};
                            } else {
                                lanePoints = {};
                            }
                        }
                        if (TileData* slide = openSlides[lk]) {
                            slide->tileAction.end = tile->position;
                            slide->endTime = LevelMaths::GetAttimeByPositionZ(tile->position.z - 1.0f);
                        }
                    }
                    if (openSlides[lk] && HasTile(tile->type()) && HasTile(openSlides[lk]->type())) {
                        openSlides[lk]->tileAction.end = tile->position - glm::vec3(0.0f, 0.0f, 1.0f);
                        openSlides[lk] = nullptr;
                    }
                    if (tile->isDangerous()) return;
                    if (tile->moveType == MoveType::Fly) {
                        const auto breaksFlight = [k](const RoadPieceData* other) {
                            if (!other) return false;
                            const TileData* t = other->GetTileByIndex(k);
                            return !t || !IsAirMove(t->moveType);
                        };
                        const MoveType t = breaksFlight(prevPiece) || breaksFlight(nextPiece()) ? MoveType::Jump : MoveType::Fly;
                        auto point = CreateMoveTypePointData(*tile, t);
                        point->size = static_cast<float>(tile->size);
                        lanePoints[lk] = point.get();
                        seg.moveActionPoints.push_back(std::move(point));
                    } else if (tile->moveType == MoveType::Jump && IsEmptyJumpPoint(lanePoints)) {
                        CreatePieceMoveTypePointData(*tile, MoveType::Jump, lanePoints, piece, seg);
                        if (visualVibration == 2) seg.visualVibration = 1;
                    }
                    if (tile->ActionType() == TileActionType::MoveForward) {
                        openSlides[lk] = tile;
                        tile->tileAction.start = tile->position;
                    }
                });
            }
            if (!empty) prevPiece = &piece;
            prevPieceSegment = &seg;
        }
    }
    std::erase_if(starTiles, [](const TileData* tile) { return tile->element != NoteObjectType::X1Star; });
    // The last jump lands on the end platform. Its spots stay as made: without
    // one the ball could never leave the last tile for the platform, and the
    // end note and the bonus road would be out of reach.
    for (MoveTypePointData* point : lanePoints) {
        if (!point) continue;
        point->end = endPosition + LevelMaths::configs.endFlatOffset;
        point->applyEndOffset = false;
    }
}
