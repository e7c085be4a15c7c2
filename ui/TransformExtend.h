/*
 * Reads and writes single coordinates, angles and scales of an engine::Transform, walks its
 * children and starts simple tweens on it. The class is static and keeps no state: results come
 * from the transform passed in or go back to it. The inline getters take one component out of the
 * vector the transform returns, and the Add functions read the current local value and store the
 * sum through the matching setter. Functions that take a reference need a live transform, while
 * the tweens and one layout overload take pointers.
 */
#pragma once
#include "platform/engine/Transform.h"

#include <glm/vec3.hpp>

#include <functional>
#include <vector>

namespace engine {
// Declared only: the signatures below use these types as pointers, so their headers are not pulled
// into every user of this one.
class GameObject;
class RectTransform;
}  // namespace engine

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
    // Coordinates left out are passed as 0, not kept: SetPosition(t, 5.0f) asks for (5, 0, 0).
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

    static void SetX(engine::Transform& transform, float x);
    static void SetY(engine::Transform& transform, float y);
    static void SetZ(engine::Transform& transform, float z);
    // Read, add, write: a local x of 2 with x = -0.5 calls SetLocalX with 1.5. Repeated calls add
    // up, so a value to be set outright belongs in SetLocalX.
    static void AddLocalX(engine::Transform& transform, float x) { SetLocalX(transform, transform.localPosition().x + x); }
    static void AddLocalY(engine::Transform& transform, float y) { SetLocalY(transform, transform.localPosition().y + y); }
    static void AddLocalZ(engine::Transform& transform, float z) { SetLocalZ(transform, transform.localPosition().z + z); }

    static float GetScaleX(const engine::Transform& transform) { return transform.localScale().x; }
    static float GetScaleY(const engine::Transform& transform) { return transform.localScale().y; }
    static float GetScaleZ(const engine::Transform& transform) { return transform.localScale().z; }
    // glm::vec3(scale) fills all three components, so 2 gives (2, 2, 2), and axes that were scaled
    // differently before become equal.
    static void SetScale(engine::Transform& transform, float scale) { transform.SetLocalScale(glm::vec3(scale)); }
    static void SetScale(engine::Transform& transform, const glm::vec3& scale) { transform.SetLocalScale(scale); }
    static void SetScale(engine::Transform& transform, float x, float y, float z) { transform.SetLocalScale({x, y, z}); }
    static void SetScaleX(engine::Transform& transform, float x);
    static void SetScaleY(engine::Transform& transform, float y);
    static void SetScaleZ(engine::Transform& transform, float z);

    // Passed on as the transform gives them, without the z - 360 step of GetLocalRotation.
    static glm::vec3 GetRotation(const engine::Transform& transform) { return transform.eulerAngles(); }
    // Local Euler angles with z above 180 given as z - 360.
    static glm::vec3 GetLocalRotation(const engine::Transform& transform);
    static float GetRotation2D(const engine::Transform& transform) { return transform.eulerAngles().z; }
    // Gives z unwrapped: where localEulerAngles has z = 350, this returns 350 while
    // GetLocalRotation returns -10. Do not mix the two when comparing or interpolating angles.
    static float GetLocalRotation2D(const engine::Transform& transform) { return transform.localEulerAngles().z; }
    static void SetRotation(engine::Transform& transform, const glm::vec3& euler) { transform.SetEulerAngles(euler); }
    static void SetRotation2D(engine::Transform& transform, float angle);
    static void SetLocalRotation2D(engine::Transform& transform, float angle);

    // Raw pointers, not handles: nothing clears them when a child is destroyed, so use the vector
    // at once and do not store it.
    static std::vector<engine::Transform*> GetChilds(const engine::Transform& transform);
    static std::vector<engine::GameObject*> GetChildObjects(const engine::Transform& transform);
    // Every child, last first, back to the object pool (others destroyed).
    static engine::Transform& ClearChild(engine::Transform& transform);
    // The same work as ClearChild under a second name; the reference returned is the one
    // ClearChild gives.
    static engine::Transform& RecycleChild(engine::Transform& transform) { return ClearChild(transform); }
    static void SetLayer(engine::Transform& transform, int layer);

    // Groups and fitters of the rectangle and every active one under it, at once.
    static void RefreshContentFitter(engine::RectTransform* rectTransform);
    static void RefreshContentFitter(engine::Transform& transform);

    using Done = std::function<void()>;
    // Tweens in game time; the target is the transform's object.
    static void DoScale(engine::Transform* transform, float scaleFrom = 1.0f, float scaleTo = 1.05f,
                        float timeAnimation = 0.25f, float delayTime = 0.0f, bool autoRevese = true);
    // A default onDone is an empty std::function, and calling an empty one throws
    // std::bad_function_call, so it has to be tested before the call.
    static void DoMoveZ(engine::Transform* transform, float from = 0.0f, float to = -100.0f, float timeAnimation = 0.25f,
                        float delayTime = 0.01f, bool autoRevese = false, Done onDone = nullptr);
    static void DoRotateZ(engine::Transform* transform, float to = 90.0f, float timeAnimation = 0.25f,
                          float delayTime = 0.01f, Done onDone = nullptr);
    static void DoShakeScreen(engine::Transform* transform, float timeAnimation, float strength, float timeDelay = 0.01f,
                              Done onDone = nullptr);
    static void DoRotate(engine::Transform* transform, float timeAnimation = 0.5f, int loop = -1,
                         Done onAnimationDone = nullptr, bool resetLocal = false);
    static void DoJump(engine::Transform* transform, float timeAnimation = 0.5f, int loop = -1, float detalY = 0.35f,
                       Done onAnimationDone = nullptr, bool resetLocal = false);
};
