#pragma once
// A hook on a virtual camera's object: adjusts the raw pose after the follow
// stage has placed the camera and after the aim stage has turned it.
#include "platform/engine/Component.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace engine {

class CameraExtension : public Component {
public:
    // Which of the two hooks an extension uses: the camera calls only those.
    enum Stages : unsigned { Body = 1u, Aim = 2u, Both = Body | Aim };

    CameraExtension() = default;
    explicit CameraExtension(Stages used) : stages_(used) {}

    virtual void PostBody(glm::vec3& /*position*/) {}
    virtual void PostAim(glm::quat& /*rotation*/) {}
    Stages stages() const { return stages_; }

private:
    Stages stages_ = Both;
};

}  // namespace engine
