#pragma once
#include "platform/camera/CameraExtension.h"
#include "platform/engine/Transform.h"

// Keeps only the camera's pitch: no yaw or roll, however the aim turns.
class CameraSmoothDampPositionY : public engine::CameraExtension {
public:
    glm::quat QuaternionPosition{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 currentRotation{0.0f};

    void PostAim(glm::quat& rotation) override {
        const glm::vec3 euler = engine::Transform::QuatToEuler(rotation);
        currentRotation = glm::vec3(euler.x, 0.0f, 0.0f);
        rotation = engine::Transform::EulerToQuat(currentRotation);
        QuaternionPosition = rotation;
    }
    std::unique_ptr<engine::Component> Clone() const override {
        return std::make_unique<CameraSmoothDampPositionY>(*this);
    }
};
