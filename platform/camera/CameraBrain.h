#pragma once
// Drives the real camera on its object from the live virtual camera, after
// every object has moved (late frame). A change of live camera blends the
// pose and field of view over `blendTime` seconds.
#include "platform/camera/VirtualCamera.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace engine {

class Camera;

class CameraBrain : public Component {
public:
    float blendTime = 1.0f;
    // Blends use game time; with the time scale at 0 the camera still moves.
    bool ignoreTimeScale = true;

    VirtualCamera* ActiveCamera() const { return active.Get(); }
    bool IsBlending() const { return blendLeft > 0.0f; }
    // Steps by dt (the late-frame update calls it with the frame's time).
    void ManualUpdate(float dt);

protected:
    void OnLateFrame() override;

private:
    void Apply(const CameraPose& pose);

    Handle<VirtualCamera> active;
    CameraPose from;
    CameraPose last;
    bool hasLast = false;
    float blendLeft = 0.0f;
};

}  // namespace engine
