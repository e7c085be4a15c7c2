#pragma once
#include "gameplay/ObjectState.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

class RoadTile;

// Switches its own object on or off when its tile reaches a state.
class TileObjectActive : public engine::Component {
public:
    std::unique_ptr<engine::Component> Clone() const override {
        auto copy = std::make_unique<TileObjectActive>(*this);
        copy->tile = nullptr;
        return copy;
    }
    engine::Handle<RoadTile> tile;
    ObjectState applyState = ObjectState::Show;
    bool active = true;

protected:
    void OnCreated() override;
};
