#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/LayerMask.h"

#include <array>

// Keeps its object standing on a surface: two rays down from a front and a
// back point find the ground, the object takes the mean normal as its up
// and sits `offsetY` above the mean hit point.
class SurfaceMoveComponent : public engine::Cloneable<SurfaceMoveComponent> {
public:
    static constexpr float RayLength = 3.0f;
    engine::LayerMask sufaceLayer = engine::LayerMask::Everything();
    float offsetY = 0.0f;
    // Front, then back: children of the object, each copy's own.
    std::array<engine::Handle<engine::GameObject>, 2> rayOrigins{};
    // Found on the object itself when left unset.
    engine::Handle<engine::BoxCollider> boxCollider;
    engine::Handle<engine::Collider> _collider;

    void Visit(engine::FieldVisitor& v) override {
        v("rayOrigins", rayOrigins);
        v("boxCollider", boxCollider, engine::FieldVisitor::Need::Optional);
        v("_collider", _collider, engine::FieldVisitor::Need::Optional);
    }

    // One step of the follow; false when either ray misses.
    bool Follow();

protected:
    void OnCreated() override;
    void OnFrame() override;
};
