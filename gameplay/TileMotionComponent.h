#pragma once
#include "gameplay/ObjectState.h"
#include "platform/engine/Component.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>

class RoadTile;

// Shared by the tile companions that animate a tile at one of its states,
// timed so that a motion ends when the ball reaches the tile's piece.
class TileMotionBase : public engine::Component {
public:
    // The tile on the object itself when unset.
    engine::Handle<RoadTile> tile;
    ObjectState applyState = ObjectState::Show;
    bool applyInitValue = false;
    float motionDuration = 0.3f;
    bool doNotWait = true;

    virtual void DoMotion() {}
    virtual void Init() {}
    void SetBaseObject(RoadTile* value) { tile = value; }
    void SetApplyState(ObjectState value) { applyState = value; }

    void Visit(engine::FieldVisitor& v) override { v("tile", tile); }

    // Seconds to wait so that the motion ends (or, skipping its length,
    // starts) at the piece's time; 0 when it starts at once.
    float MotionDelay(bool skipMotionDuration = false) const;
    // Runs `action` after the delay, in unscaled time, or at once.
    void AfterDelay(float delay, std::function<void()> action);

protected:
    void OnCreated() override;
    void OnStateChanged(ObjectState state);
};

template <class T = glm::vec3>
class TileMotionComponent : public TileMotionBase {
public:
    T startValue{};
    T targetValue{};
};
