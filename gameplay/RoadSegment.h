#pragma once
#include "gameplay/ObjectBase.h"
#include "level/RoadSegmentData.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/RoutineHandle.h"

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
    engine::NotCloned<engine::RoutineHandle> routineStateDelay;
};
