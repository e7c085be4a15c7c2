#pragma once
#include "platform/camera/CameraExtension.h"

// Keeps the camera at one height whatever the ball does.
class LockCameraY : public engine::Cloneable<LockCameraY, engine::CameraExtension> {
public:
    float m_YPosition = 7.0f;
    LockCameraY() : Cloneable(Stages::Body) {}
    void PostBody(glm::vec3& position) override { position.y = m_YPosition; }
};
