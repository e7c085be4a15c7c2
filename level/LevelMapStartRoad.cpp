// The bonus road after the end note and the lead-in to the checkpoint.
#include "core/GameCoreManager.h"
#include "core/GameStateManager.h"
#include "devtools/DebugMode.h"
#include "level/LevelMap.h"
#include "level/LevelMaths.h"
#include "level/TypeName.h"
#include "platform/engine/Log.h"

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include <cmath>
#include <stdexcept>

// Does nothing without an end segment or with a zero road speed, since roadSpeed is a divisor
// below. Otherwise it appends one segment to roadDatas and records where the bonus stretch starts
// and ends, which GetBonusRoadSpeed later measures from.
void LevelMap::SetupBonusRoadDatas(float roadSpeed) {
    if (!endPointSegment || roadSpeed == 0.0f) return;
    const GameplayConfigs& tuning = LevelMaths::configs;
    const RoadSegmentData& endSegment = *endPointSegment;
    const glm::vec3 dir = glm::length(tuning.feverDirection) > 0.0f ? glm::normalize(tuning.feverDirection)
                                                                     : glm::vec3(0.0f, 0.0f, 1.0f);
    bonusStartPosition = endPosition + tuning.endFlatOffset + dir * tuning.feverStartOffsetZ;

    NoteData note;
    note.noteType = NoteType::X1;
    // One past the last instant, so that lookups by index find it alone.
    note.index = notes && !notes->empty() ? notes->back()->index + 1 : endSegment.index + 1;
    // The flat stretch is covered at road speed and the offset after it at fever speed. With a
    // flat z of 10 at speed 5 and an offset of 6 at fever speed 3, the bonus begins 2 + 2 = 4
    // after the end segment's time.
    note.atTime = endSegment.atTime + tuning.endFlatOffset.z / roadSpeed +
                  (tuning.feverSpeed != 0.0f ? tuning.feverStartOffsetZ / tuning.feverSpeed : 0.0f);
    note.deltaTimeWithNext = 100.0f;
    note.deltaTimeWithPrev = note.atTime - endSegment.atTime;
    roadDatas.push_back(segmentPool.Make(note));
    RoadSegmentData& seg = *roadDatas.back();
    engine::Log::Info("LevelMap", fmt::format("End Attme: {} PosZ: {}", seg.atTime, bonusStartPosition.z));

    seg.length = tuning.feverDistance;
    seg.boneIndex = seg.mainTileIndex = 2;
    seg.endTime = bonusStartPosition.z / roadSpeed + 100.0f;
    // GetPositionAttime turns the whole time into distance at the map's own speed, though part of
    // it was counted at fever speed. This offset makes up the difference in z.
    seg.positionOffset = glm::vec3(0.0f, 0.0f, 1.0f) *
                         (bonusStartPosition.z - LevelMaths::GetPositionAttime(seg.atTime).z);
    seg.SetFirstSegment(roadSpeed, {bonusStartPosition.x, bonusStartPosition.y, 0.0f}, TileType::Tile_MiT_N_MoT, 1, 1,
                        tuning.feverDistance + 2.0f, 2, true);
    bonusSegmentIndex = seg.index;
    bonusEndPosition = bonusStartPosition + dir * tuning.feverDistance;

    const int count = static_cast<int>(seg.pieceDatas.size());
    // The last two pieces get no pickup. With 10 pieces, i runs from 0 to 7 and the curve is read
    // from 0/7 to 7/7. With exactly 3 pieces the divisor would be zero, so the curve is read at 0.
    for (int i = 0; i <= count - 3; ++i) {
        Guard("SetupBonusRoadDatas", [&] {
            TileData* tile = seg.pieceDatas[static_cast<std::size_t>(i)]->GetTileByIndex(2);
            if (!tile) return;
            const float at = count > 3 ? static_cast<float>(i) / static_cast<float>(count - 3) : 0.0f;
            const int d = static_cast<int>(std::floor(tuning.feverDiamondSizeForm.Evaluate(at)));
            tile->moveType = MoveType::Fly;
            // Sizes 2 to 5 map to the enum values 134 to 137, and any other size falls back to
            // X1D.
            tile->element = d >= 2 && d <= 5 ? static_cast<NoteObjectType>(132 + d) : NoteObjectType::X1D;
            // The tile's distance along z is laid out along the fever direction instead. With a
            // direction of (0, 0.6, 0.8), a tile 10 past the start ends up 8 ahead and 6 up, plus
            // the 0.5 lift.
            const glm::vec3 q = bonusStartPosition + dir * (tile->position.z - bonusStartPosition.z);
            tile->position.z = q.z;
            tile->position.y = q.y + 0.5f;
        });
    }
}

// Needs checkPointSegment to be set, as FindCheckPoint does. It joins the segments before the
// checkpoint into one lead-in, then makes that lead-in the new checkpoint. Exceptions end in
// Report and do not reach the caller.
void LevelMap::SetupStartRoadData(float /*startTime*/) {
    if (LevelMaths::rebornAtCheckPoint) return;
    try {
        RoadSegmentData* cp = checkPointSegment;
        if (!cp) throw std::runtime_error("no checkpoint segment");
        const int cpPosition = PositionOf(cp);
        if (cpPosition < 0) throw std::runtime_error("checkpoint segment not in the map");
        // With the checkpoint at 12, a back time of 3 and segments at 0, 4, 8, 10 and 12, the
        // search time is 9 and the lead is the segment at 8. A null result falls back to the first
        // segment.
        const RoadSegmentData* closest = FindClosetRoad(cp->atTime - LevelMaths::configs.rebornBackTime);
        const int leadPosition = closest ? PositionOf(closest) : -1;
        const auto leadAt = static_cast<std::size_t>(leadPosition >= 0 ? leadPosition : 0);
        // An empty lead borrows the checkpoint's content but keeps its own index, times, length
        // and source note, so its place in the map does not change.
        if (roadDatas[leadAt]->IsEmpty()) {
            auto copy = cp->Copy();
            const RoadSegmentData& old = *roadDatas[leadAt];
            copy->index = old.index;
            copy->atTime = old.atTime;
            copy->startTime = old.startTime;
            copy->length = old.length;
            copy->sourceNote = old.sourceNote;
            ReplaceSegment(leadAt, std::move(copy));
        }
        // Taken only after the possible replacement, so that it refers to the segment now in the
        // slot.
        RoadSegmentData& lead = *roadDatas[leadAt];
        lead.tileMovingAction = 0;
        cp->tileMovingAction = 0;
        const float h = cp->segmentOffsetY;
        lead.OveridePieceOffsetY(h);

        float total = 0.0f;
        // Segments from the lead up to the checkpoint add their lengths to total and lose their
        // pieces, because the lead's single row will span them all: lengths 4, 6 and 5 give a row
        // of 15. Earlier segments still get the new height, and the last non-negative enviFx is
        // carried over.
        for (int k = 0; k < cpPosition; ++k) {
            Guard("SetupStartRoadData", [&] {
                RoadSegmentData& s = *roadDatas[static_cast<std::size_t>(k)];
                if (s.atTime >= lead.atTime) {
                    lead.endTime = s.endTime;
                    total += s.length;
                    if (&s != &lead) s.pieceDatas.clear();
                }
                s.OveridePieceOffsetY(h);
                if (s.enviFx >= 0.0f) lastEnviFxValue = s.enviFx;
            });
        }

        const int lane = lead.atTime == 0.0f ? 2 : cp->boneIndex;
        const int row = LevelMaths::Clamp(lane, 1, 3);
        const TileData* bone = cp->GetBoneTile();
        const auto parts = bone ? TypeName::Split(TileTypeName(bone->type())) : std::vector<std::string>{};
        // Parts 1 and 3 are reused as the appear and hide parts, in the order JoinTileTypeData
        // takes them, so fewer than four parts cannot form a type.
        if (parts.size() < 4) {
            GameStateManager::Idle();
            DebugMode::LogError("splitTileNULL or LENGHT < 2 - Faild to find check point!");
            return;
        }
        const TileType type = LevelMaths::JoinTileTypeData("Tile", parts[1], "N", parts[3]);
        cp->SetEndPoint(speed, {0.0f, h, 0.0f}, 3, type, 1);
        // A checkpoint that is itself the first segment keeps its landing row.
        if (&lead != cp) lead.SetFirstSegment(speed, {0.0f, h, 0.0f}, type, 3, 1, total, row, false);
        cp->OverideMoveType(MoveType::CrossJump, MoveType::Jump);
        checkPointSegment = &lead;
        if (lead.colorIndex == -1) lead.colorIndex = 1;

        // The death count starts over once help is granted, even if no segment has that index.
        if (LevelMaths::RemoveObstacle(GameCoreManager::playerDeathIndex)) {
            if (RoadSegmentData* died = SegmentByIndex(GameCoreManager::playerDeathIndex)) died->ClearObstacle();
            GameCoreManager::playerDeathIndexCount = 0;
        }
    } catch (const std::exception& e) {
        Report("SetupStartRoadData", e);
    }
}

// Picks the last jump tile at or before startTime, and the second segment, or the only one, if
// none qualifies. The early break relies on segments being in time order, and a negative boneIndex
// also ends the search.
void LevelMap::FindCheckPoint(float startTime) {
    if (roadDatas.empty()) return;
    checkPointSegment = roadDatas[roadDatas.size() > 1 ? 1 : 0].get();
    for (std::size_t i = 1; i < roadDatas.size(); ++i) {
        RoadSegmentData& seg = *roadDatas[i];
        if (seg.atTime > startTime || seg.boneIndex < 0) break;
        const TileData* bone = seg.GetBoneTile();
        if (bone && HasTile(bone->type()) && bone->moveType == MoveType::Jump) checkPointSegment = &seg;
    }
}

// Returns the last segment strictly before attime, given ascending times. For times 0, 4 and 8,
// asking for 8 gives the one at 4. The result is null when every segment is earlier than attime,
// so callers need a fallback.
RoadSegmentData* LevelMap::FindClosetRoad(float attime) const {
    if (roadDatas.empty()) return nullptr;
    if (attime <= 0.0f) return roadDatas.front().get();
    for (std::size_t i = 0; i < roadDatas.size(); ++i) {
        if (roadDatas[i]->atTime >= attime) return i == 0 ? nullptr : roadDatas[i - 1].get();
    }
    return nullptr;
}

// With stayable segments at 4, 9 and 12 and a rebornTime of 10, greatorequal gives 12 and its
// absence gives 9. Only the first piece decides whether a segment counts, and null means that none
// matched.
RoadSegmentData* LevelMap::FindStayableSegment(float rebornTime, bool greatorequal) const {
    RoadSegmentData* found = nullptr;
    for (const auto& seg : roadDatas) {
        const bool stayable = !seg->pieceDatas.empty() && seg->pieceDatas.front()->Stayable() >= 0;
        if (!stayable) continue;
        if (greatorequal && seg->atTime >= rebornTime) return seg.get();
        if (!greatorequal && seg->atTime <= rebornTime) found = seg.get();
    }
    return found;
}
