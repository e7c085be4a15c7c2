#pragma once
#include "gameplay/ObjectBase.h"
#include "level/RoadPieceData.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/Handle.h"
#include "platform/engine/RoutineHandle.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class RoadSegment;
class RoadTile;

// One row across the lanes of a streamed segment.
class RoadPiece : public engine::Cloneable<RoadPiece, ObjectBase> {
public:
    static constexpr float showDelay = 0.1f;

    // Filled in by RoadController::CreatePiece: the segment above this piece,
    // the RoadPieceData it was made from and its tiles.
    engine::Handle<RoadSegment> parent;
    RoadPieceData* data = nullptr;
    std::vector<engine::Handle<RoadTile>> tiles;

    void Visit(engine::FieldVisitor& v) override {
        v("parent", parent, engine::FieldVisitor::Need::Optional);
        v("tiles", tiles, engine::FieldVisitor::Need::Optional);
    }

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

    // Counts pieces leaving DoAction or switched off, so that RoadController's
    // update pass can tell none did since it last looked.
    static inline std::uint64_t movesOffAction = 0;

protected:
    void Handle_StateChanged(ObjectState value) override;
    void OnDisabled() override;

private:
    void ShowTiles();
    engine::Routine HideTiles();
    engine::NotCloned<engine::RoutineHandle> routineStateDelay;
};
