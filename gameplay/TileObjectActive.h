#pragma once
#include "gameplay/ObjectState.h"
#include "platform/engine/Component.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/Handle.h"

class RoadTile;

// Switches its own object on or off when its tile reaches a state.
class TileObjectActive : public engine::Cloneable<TileObjectActive> {
public:
    // The nearest tile up the tree when unset.
    engine::Handle<RoadTile> tile;
    ObjectState applyState = ObjectState::Show;
    bool active = true;

    void Visit(engine::FieldVisitor& v) override { v("tile", tile); }

protected:
    void OnCreated() override;
};
