#pragma once
#include "platform/engine/Transform.h"

#include <glm/vec3.hpp>

// One-line reads and writes of single parts of a transform, for the road,
// the ball and the interface. Local means relative to the parent.
class TransformExtend {
public:
    static float GetPosX(const engine::Transform& transform) { return transform.position().x; }
    static float GetPosY(const engine::Transform& transform) { return transform.position().y; }
    static float GetPosZ(const engine::Transform& transform) { return transform.position().z; }
    static float GetLocalPosX(const engine::Transform& transform) { return transform.localPosition().x; }
    static float GetLocalPosY(const engine::Transform& transform) { return transform.localPosition().y; }
    static float GetLocalPosZ(const engine::Transform& transform) { return transform.localPosition().z; }

    static void SetPosition(engine::Transform& transform, const glm::vec3& position);
    static void SetPosition(engine::Transform& transform, float x, float y = 0.0f, float z = 0.0f);
    static void SetLocalPosition(engine::Transform& transform, const glm::vec3& position);
    static void SetLocalPosition(engine::Transform& transform, float x, float y = 0.0f, float z = 0.0f);

    // One local coordinate; the other two are kept.
    static void SetLocalX(engine::Transform& transform, float x);
    static void SetLocalY(engine::Transform& transform, float y);
    static void SetLocalZ(engine::Transform& transform, float z);

    // Local Euler angles in degrees.
    static void SetLocalRotation(engine::Transform& transform, const glm::vec3& eulerAngles);

    // Local position and angles zero, local scale one.
    static void ResetTranform(engine::Transform& transform);
};
