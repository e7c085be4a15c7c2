#pragma once
#include "gameplay/ObjectBase.h"
#include "level/RoadSegmentData.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/RoutineHandle.h"

#include <memory>
#include <vector>

class RoadPiece;
class RoadTile;

// One streamed segment: its pieces, bone tile and jump spots.
class RoadSegment : public ObjectBase {
public:
    static constexpr float showDelay = 0.1f;

    RoadSegmentData* data = nullptr;
    engine::Handle<RoadSegment> preSegment;
    engine::Handle<RoadSegment> nextSegment;
    engine::Handle<RoadTile> boneTile;
    std::vector<engine::Handle<engine::GameObject>> moveTypeSpots;
    std::vector<engine::Handle<RoadPiece>> roadPieces;

    RoadSegment() = default;
    RoadSegment(const RoadSegment& other) : ObjectBase(other) {}
    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<RoadSegment>(*this); }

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
    engine::RoutineHandle routineStateDelay;
};
