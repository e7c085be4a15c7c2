#pragma once
#include "gameplay/ObjectBase.h"
#include "level/RoadSegmentData.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/RoutineHandle.h"

#include <cstddef>
#include <limits>
#include <memory>
#include <vector>

class RoadPiece;
class RoadTile;

// One streamed segment: its pieces, bone tile and jump spots.
class RoadSegment : public engine::Cloneable<RoadSegment, ObjectBase> {
public:
    static constexpr float showDelay = 0.1f;

    // All set by the road as it streams the segment in.
    RoadSegmentData* data = nullptr;
    engine::Handle<RoadSegment> preSegment;
    engine::Handle<RoadSegment> nextSegment;
    engine::Handle<RoadTile> boneTile;
    std::vector<engine::Handle<engine::GameObject>> moveTypeSpots;
    std::vector<engine::Handle<RoadPiece>> roadPieces;

    void Visit(engine::FieldVisitor& v) override {
        using Need = engine::FieldVisitor::Need;
        v("preSegment", preSegment, Need::Optional), v("nextSegment", nextSegment, Need::Optional);
        v("boneTile", boneTile, Need::Optional), v("moveTypeSpots", moveTypeSpots, Need::Optional);
        v("roadPieces", roadPieces, Need::Optional);
    }

    void OnUpdate(float attime, float hideTime, float actionTime, bool isHide);
    // Whether OnUpdate can change a piece at all: with hiding off, only a piece
    // still ahead of attime can be moved on.
    bool MayUpdate(float attime, bool isHide) {
        if (isHide) return true;
        return attime < LatestPieceTime();
    }
    // The earliest piece time at or after `from` (infinity when none): no
    // piece of this segment enters an action window that ends before it.
    float NextPieceTime(float from) {
        if (timedPieces != roadPieces.size()) TimeLatestPiece();
        float next = std::numeric_limits<float>::infinity();
        for (const float t : static_cast<const std::vector<float>&>(pieceTimes)) {
            if (t >= from && t < next) next = t;
        }
        return next;
    }
    void DelayGC(float delay, bool isKill);
    void GC(bool isKill);
    void Stop();
    bool InRange(float attime) const { return data != nullptr && data->InRange(attime); }
    void Setup();
    void DisableJumpSpots();

protected:
    void Handle_StateChanged(ObjectState value) override;

private:
    engine::Routine HidePieces();
    // The piece times and the latest of them, measured again whenever pieces
    // were added or the segment was cleared: a piece's record keeps its time
    // while streamed.
    float LatestPieceTime() {
        if (timedPieces != roadPieces.size()) TimeLatestPiece();
        return latestPieceTime;
    }
    void TimeLatestPiece();
    static constexpr std::size_t NoPiecesTimed = static_cast<std::size_t>(-1);
    engine::NotCloned<std::size_t> timedPieces = NoPiecesTimed;
    engine::NotCloned<float> latestPieceTime;
    // One a piece, in order; a piece gone by then is never in the window.
    engine::NotCloned<std::vector<float>> pieceTimes;
    engine::NotCloned<engine::RoutineHandle> routineStateDelay;
};
