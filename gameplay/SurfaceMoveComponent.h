#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/LayerMask.h"

#include <array>

// Keeps its object standing on a surface: two rays down from a front and a
// back point find the ground, the object takes the mean normal as its up
// and sits `offsetY` above the mean hit point.
class SurfaceMoveComponent : public engine::Component {
public:
    std::unique_ptr<engine::Component> Clone() const override {
        auto copy = std::make_unique<SurfaceMoveComponent>(*this);
        copy->rayOrigins = {};
        copy->boxCollider = nullptr;
        copy->_collider = nullptr;
        return copy;
    }
    static constexpr float RayLength = 3.0f;
    engine::LayerMask sufaceLayer = engine::LayerMask::Everything();
    float offsetY = 0.0f;
    // Front, then back: children of the object, living as long as it.
    std::array<engine::Transform*, 2> rayOrigins{};
    engine::Handle<engine::BoxCollider> boxCollider;
    engine::Handle<engine::Collider> _collider;

    // One step of the follow; false when either ray misses.
    bool Follow();

protected:
    void OnCreated() override;
    void OnFrame() override { Follow(); }
};
