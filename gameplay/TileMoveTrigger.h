#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/physics/TriggerListener.h"

class RoadTile;

// Reports the ball stepping onto and off its tile's trigger, so the ball
// can stand still on a floor that carries it and roll again once off it.
class TileMoveTrigger : public engine::Component, public engine::TriggerListener {
public:
    std::unique_ptr<engine::Component> Clone() const override {
        auto copy = std::make_unique<TileMoveTrigger>(*this);
        copy->tile = nullptr;
        return copy;
    }
    engine::Handle<RoadTile> tile;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

protected:
    void OnCreated() override;

private:
    void Report(bool enter);
};
