#pragma once
#include "platform/camera/CameraExtension.h"
#include "platform/engine/Transform.h"

// Keeps only the camera's pitch: no yaw or roll, however the aim turns.
class CameraSmoothDampPositionY : public engine::Cloneable<CameraSmoothDampPositionY, engine::CameraExtension> {
public:
    glm::quat QuaternionPosition{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 currentRotation{0.0f};

    CameraSmoothDampPositionY() : Cloneable(Stages::Aim) {}

    void PostAim(glm::quat& rotation) override {
        currentRotation = glm::vec3(PitchOf(rotation), 0.0f, 0.0f);
        rotation = PitchAlone(currentRotation.x);
        QuaternionPosition = rotation;
    }

    // The pitch the Euler helpers give for a rotation, without working out
    // the yaw and roll this throws away each frame.
    static float PitchOf(const glm::quat& rotation);
    // The Euler helpers' rotation for a pitch alone, without the two turns by zero.
    static glm::quat PitchAlone(float degrees);
};
