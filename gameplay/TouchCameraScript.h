#pragma once
#include "platform/engine/Component.h"
#include "platform/render/Camera.h"

#include <glm/vec3.hpp>

// Lives on the camera object tagged "TouchCamera": turns panel screen points
// into world points at a fixed depth.
class TouchCameraScript : public engine::Component {
public:
    static constexpr const char* Tag = "TouchCamera";

    float defaultTouchZ = 3.0f;
    engine::Camera* currCamera = nullptr;
    // The last converted screen point, with defaultTouchZ as its depth.
    glm::vec3 touchPos{0.0f};

    // World point of the screen point (x, y) at depth defaultTouchZ; the
    // screen point itself when the object has no camera.
    glm::vec3 GetPositionInWorld(const glm::vec3& eventPos);

protected:
    void OnCreated() override;
};
