#pragma once
#include "gameplay/ObjectState.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

class RoadTile;

// Switches its own object on or off when its tile reaches a state.
class TileObjectActive : public engine::Component {
public:
    engine::Handle<RoadTile> tile;
    ObjectState applyState = ObjectState::Show;
    bool active = true;

protected:
    void OnCreated() override;
};
