#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Transform.h"

// Marks a point the run is guided by; it has no behaviour of its own.
class RunGuide : public engine::Component {
public:
    std::unique_ptr<engine::Component> Clone() const override {
        auto copy = std::make_unique<RunGuide>();
        copy->timeSpace = timeSpace;
        return copy;
    }
    float timeSpace = 1.0f;
    engine::Transform* cachedTransform = nullptr;

protected:
    void OnCreated() override { cachedTransform = &transform(); }
};
