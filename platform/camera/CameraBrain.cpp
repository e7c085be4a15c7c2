/*
 * Each step picks the live virtual camera, lets it update its own pose, mixes that with the pose
 * held at the last switch while a blend runs, and writes the result to the object and its camera.
 */
#include "platform/camera/CameraBrain.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/render/Camera.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>

namespace engine {

namespace {
// Eases in and out between 0 and 1: 0.25 gives 0.15625, 0.5 stays 0.5.
float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }
}  // namespace

void CameraBrain::OnLateFrame() {
    // Nothing reads the pose while unseen.
    if (RestsLateUnseen()) return;
    ManualUpdate(static_cast<float>(ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime()));
}

void CameraBrain::ManualUpdate(float dt) {
    VirtualCamera* live = VirtualCamera::Live();
    if (live == nullptr) return;
    if (live != active.Get()) {
        // The first camera cuts in; later changes blend from where we are.
        blendLeft = hasLast && blendTime > 0.0f ? blendTime : 0.0f;
        // The last applied pose may itself be part of a blend, so a switch in mid-blend goes on
        // without a jump.
        from = last;
        active = live;
    }
    // The live camera keeps moving during a blend, so the blend heads for its current pose.
    live->UpdateState(dt);
    CameraPose pose = live->State();
    if (blendLeft > 0.0f) {
        blendLeft = std::max(0.0f, blendLeft - dt);
        const float t = Smooth(1.0f - blendLeft / blendTime);
        pose.position = glm::mix(from.position, pose.position, t);
        pose.rotation = glm::slerp(from.rotation, pose.rotation, t);
        pose.fieldOfView = glm::mix(from.fieldOfView, pose.fieldOfView, t);
    }
    Apply(pose);
}

void CameraBrain::Apply(const CameraPose& pose) {
    last = pose;
    hasLast = true;
    transform().SetPosition(pose.position);
    transform().SetRotation(pose.rotation);
    if (Camera* camera = gameObject().GetComponent<Camera>()) camera->fieldOfView = pose.fieldOfView;
}

}  // namespace engine
