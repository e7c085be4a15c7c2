/*
 * Streams the road of the current level around the ball. UpdateRoad turns the clock into a time
 * window, then either lays records entering it as pooled segments, pieces, tiles and jump spots,
 * or updates the segments already out and gives back the front one once its end time has left the
 * window. Cached answers (idle, quiet, passed) let frames without change skip both passes, so
 * whatever alters the segments or records must also make those answers fail. Note events move the
 * death heights and the targets ahead, landings are matched to tiles, and GCRoads clears
 * everything before another road is laid.
 */
#include "gameplay/RoadController.h"

#include "core/ActionQueueManager.h"
#include "core/GameStateManager.h"
#include "core/QueueName.h"
#include "devtools/EditorMode.h"
#include "gameplay/EndFlat.h"
#include "gameplay/MoveActionSpot.h"
#include "gameplay/NoteComponent.h"
#include "gameplay/PlayerMoveController.h"
#include "gameplay/PoolManager.h"
#include "gameplay/RoadPiece.h"
#include "gameplay/RoadSegment.h"
#include "gameplay/RoadTile.h"
#include "level/LevelManager.h"
#include "level/LevelMaths.h"
#include "level/TileType.h"
#include "platform/engine/Log.h"
#include "platform/engine/SameBits.h"
#include "platform/engine/StaticReset.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>

namespace {
const engine::StaticReset::Entry resetStatics{&RoadController::ResetStatics};

constexpr std::string_view Tag = "RoadController";
constexpr int TileQueueMax = 15;
constexpr int SegmentQueueMax = 10;
// Opens the window slightly before the start time. CreationPass wants a record's start strictly
// after the window start, so without this lead a record starting exactly at startTime would be
// refused.
constexpr float WindowLead = 0.1f;
constexpr float DeathDrop = 20.0f;
constexpr float PreDeathDrop = 2.0f;
constexpr float LandingRadius = 0.25f;
constexpr int BonusLane = 2;
constexpr float PreviewBonusDistance = 1.0f;
constexpr float BonusMargin = 2.0f;
const glm::vec3 FailedStart{10.0f, 0.0f, 0.0f};
}  // namespace

void RoadController::ResetStatics() {
    endOfRoad = 0.0f;
    // After a reset both heights are equal; the gap between them appears with the first note that
    // OnMidiUpdate accepts.
    PreDeathHeight = -8.0f;
    DeathHeight = -8.0f;
    currentRoadIndex = 0;
    OnNoteTargetChanged.Clear();
    OnJumpEnd.Clear();
    OnClear.Clear();
    OnRoadUpdate.Clear();
}

void RoadController::OnInstanceCreated() {
    GameStateManager::Listen(StatePhase::Level, *this, [this](GameState current, GameState) {
        // Other states leave the laid road and the targets as they are.
        if (current != GameState::Idle && current != GameState::Init) return;
        ClearTargets();
        GCRoads();
    });
    LevelManager::OnMidiUpdate.Add(*this, [this](const NoteData& note) { OnMidiUpdate(note); });
    PlayerMoveController::OnJumpEnd.Add(*this, [this](glm::vec3 point) { OnPlayerJumpEnd(point); });
}

void RoadController::OnFirstFrame() {
    ActionQueueManager::AddQueue(QueueName::roadtile, TileQueueMax);
    ActionQueueManager::AddQueue(QueueName::roadroadsegment, SegmentQueueMax);
    if (engine::GameObject* flat = endFlat.Get()) flat->SetActive(false);
}

// Searches from the back and skips handles whose segment is gone, so a dead last entry does not
// hide a live one before it. Null when none is live.
RoadSegment* RoadController::Newest() const {
    for (auto it = roadSegments.rbegin(); it != roadSegments.rend(); ++it) {
        if (RoadSegment* segment = it->Get()) return segment;
    }
    return nullptr;
}

// The index is that of the record, not the position in roadSegments, which shifts as segments are
// given back.
RoadSegment* RoadController::RoadSegmentGetRoadIndex(int index) {
    RoadController* self = Instance();
    if (self == nullptr) return nullptr;
    for (const auto& handle : self->roadSegments) {
        RoadSegment* segment = handle.Get();
        if (segment != nullptr && segment->data != nullptr && segment->data->index == index) return segment;
    }
    return nullptr;
}

// --- building --------------------------------------------------------------------

engine::Routine RoadController::CreateRoad(float /*speed*/, float attime, float roadStart, float roadShowLength) {
    startTime = attime;
    GCRoads();
    if (engine::GameObject* flat = endFlat.Get()) {
        if (EndFlat* own = flat->GetComponent<EndFlat>()) own->Init();
        if (const LevelMap* map = LevelManager::GetLevelMap()) {
            flat->transform().SetPosition(map->endPosition + LevelMaths::configs.endFlatOffset);
        }
        // Read back after the move above, so it includes the configured offset; without a map it
        // is wherever the flat already stands.
        endOfRoad = flat->transform().position().z;
        flat->SetActive(false);
    }
    // The old road is given back and the flat placed before this wait; the first segments are laid
    // a frame later, with the times passed to the call.
    co_await engine::NextFrame();
    UpdateRoad(attime, roadStart, roadShowLength, false);
}

void RoadController::UpdateRoad(float attime, float roadStart, float roadShowLength, bool isOne) {
    // One look-up of the map serves the speed and the idle check.
    const LevelMap* map = LevelManager::GetLevelMap();
    const float speed = map ? map->speed : 0.0f;
    // Speed divides below, so without a map or with a speed of zero the window keeps its earlier
    // values and nothing is laid.
    if (speed <= 0.0f) return;
    showTimeLength = roadShowLength / speed;
    // With speed 10, attime 3, roadStart -5, roadShowLength 50, tileActionRange 20 and startTime
    // 0, the window runs from 2.5 to 7.5 and actionTime is 5. At attime 0 the start would be -0.5
    // but is held at -0.1.
    timeStart = std::max(startTime - WindowLead, attime + roadStart / speed);
    timeEnd = timeStart + showTimeLength;
    actionTime = attime + tileActionRange / speed;
    // StillIdle compares the window and action times just set, so it has to come after them. While
    // it holds, both passes are skipped and just the OnRoadUpdate listeners hear of the frame.
    if (!StillIdle(attime, map)) {
        LayRoad(attime, isOne);
        return;
    }
    if (!OnRoadUpdate.empty()) TellRoadUpdate(attime, timeStart);
}

void RoadController::LayRoad(float attime, bool isOne) {
    idle = false;
    // A call that lays something ends here: giving back, updating pieces and telling the listeners
    // wait for a later call, which spreads the work over frames.
    if (CreationPass(attime, timeStart, timeEnd, isOne)) return;
    // Giving a segment back changes the front of the road, so idleness is noted only after a pass
    // that gave nothing back.
    if (!UpdatePass(attime, timeStart)) NoteIdle();
}

void RoadController::TellRoadUpdate(float attime, float hideTime) {
    OnRoadUpdate.Invoke(attime, hideTime, actionTime, isTileShowOut);
}

// Decides whether both passes would again find nothing to do. It asks about whatever could make
// them act: too few segments, a piece coming due, a front segment to give back, a record entering
// the window, or a changed map. One doubtful answer is enough to run the passes in full.
bool RoadController::StillIdle(float attime, const LevelMap* map) const {
    if (!idle || static_cast<int>(roadSegments.size()) < minSegment || !StillQuiet(attime)) return false;
    if (!roadSegments.empty()) {
        const RoadSegment* first = roadSegments.front().Get();
        if (first == nullptr || first->data == nullptr || first->data->endTime < timeStart) return false;
    }
    // The negated comparison makes a window end that is not a number count as not idle. Past the
    // level's end idleness is refused too, since CreationPass may still have the end flat to
    // switch on or the bonus segment to lay.
    if (map == nullptr || map != idleMap || !(timeEnd <= layIdleUntil) || timeEnd > map->levelTimeEnd()) return false;
    const auto& records = map->roadDatas;
    if (records.size() != idleRecords) return false;
    // Count, first and last record together reveal a replaced list without walking it.
    if (!records.empty() && (records.front().get() != idleFirst || records.back().get() != idleLast)) return false;
    // The record just before the first unlaid one: if its isSpawn is cleared, CreationPass would
    // restart from the beginning, so idleness must end.
    return idleLaid == nullptr || idleLaid->isSpawn;
}

void RoadController::NoteIdle() {
    const LevelMap* map = LevelManager::GetLevelMap();
    // Needs a quiet UpdatePass and a CreationPass that has seen this same map. The values stored
    // below are the ones StillIdle compares on later frames.
    idle = quiet && map != nullptr && map == unlaidOf && timeEnd <= layIdleUntil;
    if (!idle) return;
    const auto& records = map->roadDatas;
    idleMap = map;
    idleRecords = records.size();
    idleFirst = records.empty() ? nullptr : records.front().get();
    idleLast = records.empty() ? nullptr : records.back().get();
    idleLaid = firstUnlaid > 0 && firstUnlaid <= records.size() ? records[firstUnlaid - 1].get() : nullptr;
}

// Lays the records that the window has reached, or more while fewer than minSegment segments are
// out, and returns whether any was laid. Scanning begins at firstUnlaid, so the laid records at
// the front of the list cost nothing.
bool RoadController::CreationPass(float attime, float windowStart, float windowEnd, bool isOne) {
    LevelMap* map = LevelManager::GetLevelMap();
    if (map == nullptr) return false;
    const float levelEnd = map->levelTimeEnd();
    bool created = false;
    const auto& records = map->roadDatas;
    // The cursor goes back to the start when the map differs, the list is shorter than the cursor,
    // or the record just before it is no longer marked as laid.
    if (unlaidOf != map || firstUnlaid > records.size() || (firstUnlaid > 0 && !records[firstUnlaid - 1]->isSpawn))
        firstUnlaid = 0;
    unlaidOf = map;
    while (firstUnlaid < records.size() && records[firstUnlaid]->isSpawn) ++firstUnlaid;
    if (!RecordTimesKnown(*map)) ReadRecordTimes(*map);
    // Up to which window end this pass stays as it is: with all laid, for
    // good; stopped at its first record, until that record's earliest start.
    layIdleUntil = firstUnlaid == records.size() ? std::numeric_limits<float>::infinity()
                                                 : -std::numeric_limits<float>::infinity();
    for (std::size_t i = firstUnlaid; i < records.size(); ++i) {
        // With enough segments out, only a record starting inside the window is built.
        if (i < earliestStart.size() && static_cast<int>(roadSegments.size()) >= minSegment &&
            !(earliestStart[i] < windowEnd)) {
            if (i == firstUnlaid) layIdleUntil = earliestStart[i];
            // Stopping is enough here: earliestStart covers the later records too, so none of them
            // can start inside the window either.
            break;
        }
        RoadSegmentData& record = *records[i];
        if (record.isSpawn) continue;
        const bool candidate = record.startTime < windowEnd || static_cast<int>(roadSegments.size()) < minSegment;
        if (!candidate) continue;
        RoadSegment* made = nullptr;
        // A record whose start the window has already passed is not laid here. It stays unlaid and
        // holds firstUnlaid back, and layIdleUntil then stays at minus infinity, which keeps
        // StillIdle false.
        if (windowStart < record.startTime && record.atTime <= levelEnd) {
            made = CreateSegment(record);
        } else if (attime > levelEnd + delayCreateBonus && record.index == map->bonusSegmentIndex) {
            // The bonus segment waits until delayCreateBonus after the level's end, and is cut to
            // length before its pieces are made.
            TrimBonus(record);
            made = CreateSegment(record);
        }
        if (made == nullptr) continue;
        created = true;
        currentSegment = made;
        made->SetState(ObjectState::Show);
        // When one segment is asked for, the call returns before the end flat is considered; a
        // later call gets to it.
        if (isOne) return true;
    }
    engine::GameObject* flat = endFlat.Get();
    if (windowEnd > levelEnd && flat != nullptr && !flat->activeSelf()) flat->SetActive(true);
    return created;
}

bool RoadController::RecordTimesKnown(const LevelMap& map) const {
    const auto& records = map.roadDatas;
    // A cheap identity check on the cached times: map address, record count, first and last
    // record. A change to a start time inside the same records goes unnoticed until GCRoads drops
    // timesOf.
    if (timesOf != &map || earliestStart.size() != records.size()) return false;
    return records.empty() || (timesFirst == records.front().get() && timesLast == records.back().get());
}

void RoadController::ReadRecordTimes(const LevelMap& map) {
    const auto& records = map.roadDatas;
    earliestStart.assign(records.size(), std::numeric_limits<float>::infinity());
    // A start that is not a number never falls inside a window, so it is passed over.
    float earliest = std::numeric_limits<float>::infinity();
    // Walks backwards to keep the smallest start from each record to the end of the list. Starts
    // of 4, 2, 9 give 2, 2, 9: with a window end of 3 the scan passes the first record, lays the
    // second and stops at the third.
    for (std::size_t i = records.size(); i-- > 0;) {
        if (records[i]->startTime < earliest) earliest = records[i]->startTime;
        earliestStart[i] = earliest;
    }
    timesOf = &map;
    timesFirst = records.empty() ? nullptr : records.front().get();
    timesLast = records.empty() ? nullptr : records.back().get();
}

// Shortens the map's own record for good, dropping pieces from its end. It must run before
// CreateSegment, which hands pointers to these pieces to live objects. The map is used unchecked,
// so callers make sure one is loaded.
void RoadController::TrimBonus(RoadSegmentData& record) const {
    const LevelMap* map = LevelManager::GetLevelMap();
    // With a feverDistance of 50 and a perfectPercent of 0.8 this allows 50 * 0.8 - 2 = 38;
    // Preview allows 1.
    const float allowed = EditorMode::EditType() == EditorModeType::Preview
                              ? PreviewBonusDistance
                              : LevelMaths::configs.feverDistance * LevelMaths::perfectPercent - BonusMargin;
    while (!record.pieceDatas.empty()) {
        const TileData* centre = record.pieceDatas.back()->GetTileByIndex(BonusLane);
        // The first piece from the end that lies within the distance stops the cut, as does one
        // without a centre tile, which cannot be measured.
        if (centre == nullptr || glm::distance(centre->position, map->bonusStartPosition) <= allowed) break;
        record.pieceDatas.pop_back();
    }
}

// Works on pieces already laid, so it switches them off and leaves the record untouched. It takes
// the newest segment, whichever record that stands for.
void RoadController::HideBonusDiamond(float perfectPercent) {
    const float endDistance = LevelMaths::configs.feverDistance * perfectPercent - BonusMargin;
    engine::Log::Info(Tag, "endDistance:" + std::to_string(endDistance));
    const LevelMap* map = LevelManager::GetLevelMap();
    RoadSegment* last = Newest();
    if (map == nullptr || last == nullptr) return;
    for (const auto& handle : last->roadPieces) {
        RoadPiece* piece = handle.Get();
        // The centre lane measures the piece, as for the bonus trim; a piece without one stays.
        const TileData* centre = piece && piece->data ? piece->data->GetTileByIndex(BonusLane) : nullptr;
        if (centre == nullptr || glm::distance(centre->position, map->bonusStartPosition) <= endDistance) continue;
        piece->gameObject().SetActive(false);
    }
}

// Lays the last record at once, whatever the window says. The isSpawn check makes a second call,
// or one after CreationPass has laid it, do nothing.
void RoadController::CreateEndSegment() {
    LevelMap* map = LevelManager::GetLevelMap();
    if (map == nullptr || map->roadDatas.empty()) return;
    RoadSegmentData& record = *map->roadDatas.back();
    if (record.isSpawn) return;
    TrimBonus(record);
    if (RoadSegment* made = CreateSegment(record)) {
        currentSegment = made;
        made->SetState(ObjectState::Show);
    }
}

// Takes a segment from the pool and binds it to the record, marking the record as laid. Returns it
// in state Init; the callers move it on to Show. Without a usable template it returns null and
// leaves the record unlaid, so a later pass may try again.
RoadSegment* RoadController::CreateSegment(RoadSegmentData& record) {
    engine::GameObject* object = PoolManager::GetRoadSegment(&transform());
    RoadSegment* segment = object ? object->GetComponent<RoadSegment>() : nullptr;
    if (segment == nullptr) {
        engine::Log::Error(Tag, "No segment template");
        return nullptr;
    }
    // Read before the new segment joins the list, otherwise the segment would be linked as its own
    // predecessor.
    RoadSegment* last = Newest();
    segment->Stop();
    ForgetPassed();
    record.isSpawn = true;
    segment->data = &record;
    segment->transform().SetPosition(LevelMaths::GetPositionAttime(record.atTime) + record.positionOffset);
    roadSegments.emplace_back(segment);
    segment->preSegment = last;
    if (last != nullptr) last->nextSegment = segment;
    object->SetName("Segment " + std::to_string(record.index));
    segment->SetState(ObjectState::Init);
    const bool atOnce = !delayCreateRoad || LevelMaths::BlockControll;
    for (std::size_t i = 0; i < record.pieceDatas.size(); ++i) {
        RoadPieceData& piece = *record.pieceDatas[i];
        // The first piece is laid at once even when the others are queued, so that
        // FindStartPosition can find a piece to stand on right after creation, unless that piece's
        // record is empty.
        if (i == 0 || atOnce) {
            CreatePiece(*segment, piece, segment->transform());
            continue;
        }
        const engine::Handle<RoadSegment> target(segment);
        RoadPieceData* pieceRecord = &piece;
        const RoadSegmentData* forRecord = &record;
        // A pooled segment may stand for another record by the time this runs.
        ActionQueueManager::AddAction(QueueName::roadroadsegment, [this, target, pieceRecord, forRecord] {
            RoadSegment* owner = target.Get();
            if (owner == nullptr || owner->data != forRecord) return;
            CreatePiece(*owner, *pieceRecord, owner->transform());
        }, 0.0f);
    }
    CreateJumpSpots(*segment);
    return segment;
}

void RoadController::CreatePiece(RoadSegment& segment, RoadPieceData& record, engine::Transform& parent) {
    // An empty record gets no piece, so roadPieces can be shorter than pieceDatas and the two must
    // not be matched by position.
    if (record.IsEmpty()) return;
    engine::GameObject* object = PoolManager::GetRoadPiece(&parent);
    RoadPiece* piece = object ? object->GetComponent<RoadPiece>() : nullptr;
    if (piece == nullptr) return;
    piece->Stop();
    ForgetPassed();
    piece->parent = &segment;
    piece->data = &record;
    segment.roadPieces.emplace_back(piece);
    piece->SetState(ObjectState::Init);
    // Laying its tiles moves no piece: whether it turns or scales is asked
    // once, and so is which tile is the segment's bone.
    std::optional<bool> plain;
    const TileData* bone = segment.data != nullptr ? segment.data->GetBoneTile() : nullptr;
    for (const auto& tile : record.tiles) {
        // Gaps in the row: null entries and types of zero or below are passed over without asking
        // the pools.
        if (!tile || static_cast<int>(tile->type()) <= 0) continue;
        if (!plain) plain = PoolManager::PlainPiece(piece->transform());
        RoadTile* made = CreateTile(*piece, *tile, *plain);
        // Matched by address against the segment's bone record. OnMidiUpdate takes its targets
        // from boneTile, so a segment whose bone piece is still queued is left out until it has
        // been laid.
        if (made != nullptr && tile.get() == bone) segment.boneTile = made;
    }
    // Shown after the tiles have joined it, so the state change finds the whole row in place.
    piece->SetState(ObjectState::Show);
}

// Binds a pooled tile and its optional note to the record and joins them to the piece. A null
// return leaves a gap in the row; CreatePiece carries on with the next tile.
RoadTile* RoadController::CreateTile(RoadPiece& piece, TileData& record, bool plainPiece) {
    // Tile, render, face and note come switched off and are placed so; the
    // tile's Init switches them all on in one walk.
    PoolManager* pools = PoolManager::Instance();
    RoadTile* tile = pools ? pools->GetRoadTileHeldAs(record, piece.transform(), plainPiece) : nullptr;
    if (tile == nullptr) {
        const float levelEnd = LevelManager::levelTimeEnd();
        // How far into the level the missing tile lies: a piece at 30 in a level ending at 120
        // logs 0.25.
        const float process = levelEnd > 0.0f ? piece.attime() / levelEnd : 0.0f;
        engine::Log::Warning(Tag, "Process: " + std::to_string(process) + "Note find Tile Type: " +
                                      std::string(TileTypeName(record.type())) + " size:" + std::to_string(record.size));
        return nullptr;
    }
    tile->data = &record;
    piece.tiles.emplace_back(tile);
    tile->parent = &piece;
    const RoadPieceData& pieceRecord = *piece.data;
    // Reported, but the tile is still laid with the length it has.
    if (pieceRecord.length <= 0.0f) {
        engine::Log::Error(Tag, "Lengh = 0: " + std::to_string(pieceRecord.segmentIndex));
    }
    tile->SetSize(glm::vec2(static_cast<float>(record.size), pieceRecord.length), pieceRecord.isJump);
    tile->gameObject().SetActive(false);
    // A pooled tile may still carry the note of its last use; without this, a record with no
    // element would keep it.
    tile->note = nullptr;
    engine::Transform& render = tile->renderTransform();
    // Only elements from zero up have pools: a tile without one asks none.
    NoteComponent* note =
        static_cast<int>(record.element) >= 0 ? PoolManager::GetNoteComponentHeld(record.element, render) : nullptr;
    if (note != nullptr) {
        note->attime = pieceRecord.attime;
        note->tileHolder = tile;
        tile->note = note;
        note->transform().SetParent(&render, false);
        note->transform().SetLocalPosition(glm::vec3(0.0f));
        note->UpdateSize(*tile);
        note->gameObject().SetActive(true);
        // The note reaches Init before its tile does, so the tile's own Init meets a note that is
        // already placed, sized and linked both ways.
        note->SetState(ObjectState::Init);
    }
    tile->SetState(ObjectState::Init);
    return tile;
}

void RoadController::CreateJumpSpots(RoadSegment& segment) {
    // A spot taken at the root stands unturned and unscaled at the origin;
    // kept so under a segment that neither turns nor scales, it ends on the
    // plain local placement a spot taken straight under it has.
    const engine::Transform& holder = segment.transform();
    const bool plain = engine::SameBits(holder.rotation(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) &&
                       engine::SameBits(holder.lossyScale(), glm::vec3(1.0f));
    for (const auto& point : segment.data->moveActionPoints) {
        if (!point || !point->isCreate) continue;
        engine::GameObject* spot = PoolManager::GetJumpPoint(plain ? &segment.transform() : nullptr);
        if (spot == nullptr) continue;
        // Keeps the world placement of a spot taken at the root, for segments that turn or scale.
        spot->transform().SetParent(&segment.transform(), true);
        engine::BoxCollider* box = spot->GetComponent<engine::BoxCollider>();
        // Half the box's depth moves the centre forward so that the near face sits at the start
        // plus the offset: start 40, offset -1 and depth 2 put a centred, unscaled box at 40, with
        // its near face at 39.
        const float halfZ = box ? box->size().z * 0.5f : 0.0f;
        spot->transform().SetPosition(
            glm::vec3(point->start.x, point->start.y, point->start.z + point->offset.z + halfZ));
        if (box != nullptr) box->SetSize({point->size, box->size().y, box->size().z});
        // The ball reads where the jump goes from the spot itself.
        MoveActionSpot* action = spot->GetComponent<MoveActionSpot>();
        // The component is added when the spot has none; a reused spot keeps it, and the three
        // fields below are written anew on each use.
        if (action == nullptr) action = spot->AddComponent<MoveActionSpot>();
        action->type = point->type;
        action->launchPosition = point->start;
        // The ball keeps its lane through a jump: only the landing height and distance come from the point.
        action->targetPosition = glm::vec3(point->start.x, point->end.y, point->end.z);
        segment.moveTypeSpots.emplace_back(spot);
    }
}

// --- per frame -------------------------------------------------------------------

bool RoadController::UpdatePass(float attime, float hideTime) {
    RoadSegment* first = roadSegments.empty() ? nullptr : roadSegments.front().Get();
    // At most one segment goes back per call, and that call asks no pieces. The true result keeps
    // LayRoad from noting idleness.
    const bool gaveBack =
        !roadSegments.empty() && (first == nullptr || first->data == nullptr || first->data->endTime < hideTime);
    if (gaveBack) {
        if (first != nullptr) first->DelayGC(0.0f, false);
        roadSegments.erase(roadSegments.begin());
        // Erasing the front shifts the remaining segments down by one, and the cached index has to
        // follow.
        if (passedFront > 0) --passedFront;
        quiet = false;
    } else if (!StillQuiet(attime)) {
        // The passed front segments may be skipped while hiding is off, the clock has not gone
        // back, and the latest start among them still lies before actionTime. Otherwise the walk
        // starts from the front again.
        const bool keepPassed = !isTileShowOut && !(attime < passedAt) && passedReach < actionTime;
        std::size_t i = keepPassed ? passedFront : 0;
        // The passed ones met from the front on, and the latest start among them.
        std::size_t passed = i;
        float reach = keepPassed ? passedReach : -std::numeric_limits<float>::infinity();
        bool inFront = true;
        // Read before the updates below: a counted move made during them then differs from the
        // stored number and ends the quiet spell on the next frame.
        const std::uint64_t moves = RoadPiece::movesOffAction;
        // The earliest time ahead at which a piece or segment enters the window.
        float due = std::numeric_limits<float>::infinity();
        // The newest segment is left out of the walk. Once another is laid behind it, the changed
        // count and back end the quiet spell and it gets its turn.
        for (; i + 1 < roadSegments.size(); ++i) {
            RoadSegment* segment = roadSegments[i].Get();
            if (segment == nullptr || segment->data == nullptr) {
                if (inFront) passed = i + 1;
                continue;
            }
            if (!(segment->data->atTime < actionTime)) {
                // Segments stand in time order, so the first one not yet in range ends the walk,
                // and its time is when the pass next has something to do.
                due = std::min(due, segment->data->atTime);
                break;
            }
            if (segment->MayUpdate(attime, isTileShowOut)) {
                // From here on, finished segments no longer extend the passed run, which has to be
                // unbroken from the front to be skipped as a block.
                inFront = false;
                segment->OnUpdate(attime, hideTime, actionTime, isTileShowOut);
                due = std::min(due, segment->NextPieceTime(actionTime));
            } else if (inFront) {
                passed = i + 1;
                reach = std::max(reach, segment->data->atTime);
            }
        }
        passedFront = passed;
        passedAt = attime;
        passedReach = reach;
        quiet = !isTileShowOut;
        quietAt = attime;
        // Until actionTime goes beyond this, StillQuiet can answer without a walk. Infinity means
        // that nothing is known to be ahead, and a newly laid segment ends that through the count.
        quietUntil = due;
        quietMoves = moves;
        quietCount = roadSegments.size();
        quietFront = roadSegments.empty() ? engine::Handle<RoadSegment>() : roadSegments.front();
        quietBack = roadSegments.empty() ? engine::Handle<RoadSegment>() : roadSegments.back();
    }
    // Only sliding floors listen, and few of them are out at a time.
    if (!OnRoadUpdate.empty()) TellRoadUpdate(attime, hideTime);
    return gaveBack;
}

bool RoadController::StillQuiet(float attime) const {
    // Pieces only leave the window as the clock goes on; with hiding on they
    // are asked every frame.
    if (!quiet || isTileShowOut || !(attime >= quietAt) || !(actionTime <= quietUntil)) return false;
    // Moves counted by RoadPiece and changes to the list make the stored answer stale, whatever
    // the clock says.
    if (quietMoves != RoadPiece::movesOffAction || quietCount != roadSegments.size()) return false;
    return roadSegments.empty() || (roadSegments.front() == quietFront && roadSegments.back() == quietBack);
}

void RoadController::ClearTargets() {
    // Slot 0 is left alone here, and OnMidiUpdate likewise fills from slot 1.
    for (std::size_t slot = 1; slot < targetGroup.size(); ++slot) targetGroup[slot] = nullptr;
}

void RoadController::OnMidiUpdate(const NoteData& note) {
    // A note beyond the level's end changes nothing, so the last heights and targets stay in
    // force.
    if (note.atTime > LevelManager::levelTimeEnd()) return;
    const LevelMap* map = LevelManager::GetLevelMap();
    if (map == nullptr) return;
    currentRoadIndex = note.index;
    const RoadSegmentData* current = LevelMaths::GetSegmentData(note.index);
    const RoadSegmentData* following = LevelMaths::GetSegmentData(note.index + 1);
    if (current == nullptr) return;
    // The lower of this segment and the next, so that a road leading downwards does not count as a
    // fall. Lows of 1 and -3 give -3, hence a DeathHeight of -23 and a PreDeathHeight of -5.
    const float lowest = following ? std::min(current->minHeight, following->minHeight) : current->minHeight;
    DeathHeight = lowest - DeathDrop;
    PreDeathHeight = lowest - PreDeathDrop;
    ClearTargets();
    const int from = following ? following->index : note.index + 1;
    std::size_t slot = 1;
    for (const auto& handle : roadSegments) {
        if (slot >= targetGroup.size()) break;
        RoadSegment* segment = handle.Get();
        if (segment == nullptr || segment->data == nullptr) continue;
        const int index = segment->data->index;
        // Targets begin with the following segment and stop short of levelLastIndex. Segments
        // without a laid bone tile are passed over and take up no slot.
        if (index < from || index >= map->levelLastIndex() || !segment->boneTile) continue;
        targetGroup[slot++] = segment->boneTile;
    }
    // Carries null when no segment follows, so listeners must allow for it.
    OnNoteTargetChanged.Invoke(following);
}

void RoadController::OnPlayerJumpEnd(const glm::vec3& point) {
    std::array<engine::Collider*, 2> tileColliders{};
    // Considers at most two colliders around the landing point. The first that belongs to a tile
    // with a parent decides; if none does, OnJumpEnd is not raised.
    const int found = engine::Physics::OverlapSphere(point, LandingRadius, std::span<engine::Collider*>(tileColliders),
                                                     engine::LayerMask(tileLayer));
    for (int i = 0; i < found; ++i) {
        RoadTile* tile = tileColliders[static_cast<std::size_t>(i)]->gameObject().GetComponent<RoadTile>();
        if (tile == nullptr || !tile->parent) continue;
        if (tile->type() == MoveType::Run) tile->DoSink(point, sinkMaxY, sinkMaxDistance, false);
        RoadPiece* piece = tile->parent.Get();
        RoadSegment* segment = piece ? piece->parent.Get() : nullptr;
        // The record is null when the piece or its segment is gone, so listeners have to check it.
        OnJumpEnd.Invoke(segment ? segment->data : nullptr);
        return;
    }
}

glm::vec3 RoadController::GetStartPosition(float attime) {
    try {
        return FindStartPosition(attime);
    } catch (const std::exception& error) {
        engine::Log::Error(Tag, std::string("GetStartPosition: ") + error.what());
        // Without a road to stand on the game returns to Idle, and the caller receives a fixed
        // position in place of the exception.
        GameStateManager::Idle(false);
        return FailedStart;
    }
}

glm::vec3 RoadController::FindStartPosition(float attime) const {
    if (roadSegments.empty() || !roadSegments.front()) throw std::runtime_error("No road streamed");
    const RoadSegment* first = roadSegments.front().Get();
    const RoadPiece* search = nullptr;
    for (const auto& handle : roadSegments) {
        const RoadSegment* segment = handle.Get();
        // An exact comparison: attime has to be the very value held by the record. Any other time
        // falls back to the first piece of the first segment.
        if (segment && segment->data && segment->data->atTime == attime && !segment->roadPieces.empty()) {
            search = segment->roadPieces.front().Get();
            break;
        }
    }
    if (search == nullptr && !first->roadPieces.empty()) search = first->roadPieces.front().Get();
    if (search == nullptr) throw std::runtime_error("No piece to start on");
    const RoadPiece* next = first->roadPieces.size() > 1 ? first->roadPieces[1].Get() : nullptr;
    const int n = static_cast<int>(search->tiles.size());
    const int c = (n - 1) / 2;
    const RoadTile* fallback = nullptr;
    // Searches outwards from the middle: with 5 tiles the order is 2, 1, 3, 0, 4. A tile is taken
    // at once if the next piece has one at its row index.
    for (int k = 0; k <= c; ++k) {
        for (const int at : {c - k, c + k}) {
            if (at < 0 || at >= n) continue;
            const RoadTile* tile = search->tiles[static_cast<std::size_t>(at)].Get();
            if (tile == nullptr) continue;
            const bool nextEmpty = next == nullptr || next->IsTileEmpty(tile->rowIndex());
            if (!nextEmpty) return tile->tilePosition();
            // The live tile nearest the middle, used when none has road ahead of it.
            if (fallback == nullptr) fallback = tile;
        }
    }
    // With no live tile in the piece, the start is the origin.
    return fallback ? fallback->tilePosition() : glm::vec3(0.0f);
}

void RoadController::GCRoads() {
    // The next road may be laid from a rebuilt map.
    timesOf = nullptr;
    try {
        if (engine::GameObject* flat = endFlat.Get()) flat->SetActive(false);
        while (!roadSegments.empty()) {
            RoadSegment* segment = roadSegments.front().Get();
            // Removed before it is collected, so a segment that throws is not met again and the
            // loop still ends.
            roadSegments.erase(roadSegments.begin());
            if (segment == nullptr) continue;
            // Caught per segment, so that one failure does not leave the remaining segments out on
            // the road.
            try {
                segment->GC(true);
            } catch (const std::exception& error) {
                engine::Log::Error(Tag, std::string("GCRoads: ") + error.what());
            }
        }
    } catch (const std::exception& error) {
        engine::Log::Error(Tag, std::string("GCRoads: ") + error.what());
    }
    roadSegments.clear();
    ForgetPassed();
    // Raised last, when the list is already empty, so a listener does not find segments of the old
    // road in it.
    OnClear.Invoke();
}
