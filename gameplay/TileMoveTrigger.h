#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/Handle.h"
#include "platform/physics/TriggerListener.h"

class RoadTile;

// Reports the ball stepping onto and off its tile's trigger, so the ball
// can stand still on a floor that carries it and roll again once off it.
class TileMoveTrigger : public engine::Cloneable<TileMoveTrigger>, public engine::TriggerListener {
public:
    // The nearest tile up the tree when unset.
    engine::Handle<RoadTile> tile;

    void Visit(engine::FieldVisitor& v) override { v("tile", tile); }

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

protected:
    void OnCreated() override;

private:
    void Report(bool enter);
};
