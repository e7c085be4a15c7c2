#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Subscription.h"
#include "platform/render/Light.h"

// Sets the directional light's shadows by the graphics level.
class LightingManager : public engine::Component {
public:
    engine::Handle<engine::Light> directLight;

    void Apply(int quality);

protected:
    void OnCreated() override;
    void OnFirstFrame() override;

private:
    engine::Subscription listening;
};
