#pragma once
#include "gameplay/ObjectBase.h"
#include "level/RoadPieceData.h"
#include "platform/engine/Handle.h"
#include "platform/engine/RoutineHandle.h"

#include <glm/vec3.hpp>

#include <functional>
#include <memory>
#include <vector>

class RoadSegment;
class RoadTile;

// One row across the lanes of a streamed segment.
class RoadPiece : public ObjectBase {
public:
    static constexpr float showDelay = 0.1f;

    engine::Handle<RoadSegment> parent;
    RoadPieceData* data = nullptr;
    std::vector<engine::Handle<RoadTile>> tiles;

    RoadPiece() = default;
    RoadPiece(const RoadPiece& other) : ObjectBase(other) {}
    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<RoadPiece>(*this); }

    float attime() const { return data ? data->attime : 0.0f; }
    void GC(bool isKill);
    void Stop();
    bool IsTileEmpty(int lane) const { return data == nullptr || data->IsEmpty(lane); }
    void DisableNotes(int type);
    void DoSink(const RoadTile* contactTile, const glm::vec3& position, float maxY, float maxDistance);
    // Sets the tile pairs to `state` from the centre outwards, 0.1 s apart
    // (and 0.1 s before the first with isDelayFirst), then calls OnComplete.
    // `delay` and `estimateTime` are kept for the scene's calls; unused.
    engine::Routine IEPieceStateDelayReverse(float delay, ObjectState state, bool isDelayFirst, float estimateTime,
                                             std::function<void()> OnComplete);
    // Runs it as the piece's state routine, in place of a running one.
    void PieceStateDelayReverse(ObjectState state, bool isDelayFirst, std::function<void()> OnComplete);

protected:
    void Handle_StateChanged(ObjectState value) override;

private:
    void ShowTiles();
    engine::Routine HideTiles();
    engine::RoutineHandle routineStateDelay;
};
