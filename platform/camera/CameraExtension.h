#pragma once
// A hook on a virtual camera's object: adjusts the raw pose after the follow
// stage has placed the camera and after the aim stage has turned it.
#include "platform/engine/Component.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace engine {

class CameraExtension : public Component {
public:
    virtual void PostBody(glm::vec3& /*position*/) {}
    virtual void PostAim(glm::quat& /*rotation*/) {}
};

}  // namespace engine
