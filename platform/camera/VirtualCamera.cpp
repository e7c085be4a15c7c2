#include "platform/camera/VirtualCamera.h"

#include "platform/camera/CameraExtension.h"
#include "platform/camera/TargetGroup.h"
#include "platform/engine/Scene.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

float DampFraction(float damping, float dt) {
    if (damping <= 0.0f) return 1.0f;
    if (dt <= 0.0f) return 0.0f;
    // About 98% of the gap is closed after `damping` seconds.
    return 1.0f - std::exp(-4.0f * dt / damping);
}

namespace {

// Every live set-up, so that finding the live one needs no scene walk.
// Handles: a scene cleared without destroy calls leaves dead entries, not dangling ones.
std::vector<Handle<VirtualCamera>>& Registry() {
    static std::vector<Handle<VirtualCamera>> cameras;
    return cameras;
}

glm::vec3 PointOf(const GameObject* object) {
    if (object == nullptr) return glm::vec3(0.0f);
    if (const auto* group = object->GetComponent<TargetGroup>()) return group->Centre();
    return object->transform().position();
}

glm::quat Looking(const glm::vec3& from, const glm::vec3& to) {
    glm::vec3 direction = to - from;
    if (glm::length(direction) < 1e-5f) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    direction = glm::normalize(direction);
    // Forward is +Z, up +Y: the engine's left-handed look.
    return glm::quatLookAtLH(direction, glm::vec3(0.0f, 1.0f, 0.0f));
}

}  // namespace

glm::vec3 VirtualCamera::FollowPoint() const { return PointOf(Follow.Get()) + transposer.m_FollowOffset; }

glm::vec3 VirtualCamera::AimPoint() const {
    const GameObject* target = LookAt.Get() ? LookAt.Get() : Follow.Get();
    return PointOf(target) + composer.m_TrackedObjectOffset;
}

void VirtualCamera::FindExtensions() {
    // The object's components can only change along with the scene's list.
    const Scene& scene = Scene::Current();
    if (&scene == extensionScene_ && scene.registryVersion() == extensionVersion_ &&
        scene.components().size() == extensionCount_)
        return;
    bodyHooks_.clear();
    aimHooks_.clear();
    for (CameraExtension* extension : gameObject().GetComponents<CameraExtension>()) {
        if (extension->stages() & CameraExtension::Body) bodyHooks_.push_back(extension);
        if (extension->stages() & CameraExtension::Aim) aimHooks_.push_back(extension);
    }
    extensionScene_ = &scene;
    extensionVersion_ = scene.registryVersion();
    extensionCount_ = scene.components().size();
}

bool VirtualCamera::RunExtensions(bool body) {
    const std::vector<CameraExtension*>& hooks = body ? bodyHooks_ : aimHooks_;
    bool ran = false;
    // By index: a step that runs the extensions again may refill the list.
    for (std::size_t i = 0; i < hooks.size(); ++i) {
        CameraExtension* extension = hooks[i];
        if (!extension->enabled()) continue;
        ran = true;
        if (body) extension->PostBody(state.position);
        else extension->PostAim(state.rotation);
    }
    return ran;
}

float VirtualCamera::Damp::operator()(float newDamping, float newDt) {
    // Equal floats give the same fraction (a zero of either sign included).
    if (newDamping != damping || newDt != dt) {
        damping = newDamping;
        dt = newDt;
        fraction = DampFraction(newDamping, newDt);
    }
    return fraction;
}

void VirtualCamera::OnCreated() { Registry().emplace_back(this); }

void VirtualCamera::OnDestroyed() {
    std::erase_if(Registry(), [this](const Handle<VirtualCamera>& h) { return h.Get() == nullptr || h.Get() == this; });
}

void VirtualCamera::OnEnabled() { hasState = false; }

void VirtualCamera::Snap() {
    FindExtensions();
    state.position = FollowPoint();
    // Only a hook that ran can have changed the object's components.
    if (RunExtensions(true)) FindExtensions();
    state.rotation = Looking(state.position, AimPoint());
    RunExtensions(false);
    state.fieldOfView = m_FieldOfView;
    transform().SetPosition(state.position);
    transform().SetRotation(state.rotation);
    hasState = true;
}

void VirtualCamera::UpdateState(float dt) {
    if (!hasState) {
        Snap();
        return;
    }
    FindExtensions();
    const glm::vec3 wanted = FollowPoint();
    const glm::vec3 gap = wanted - state.position;
    const float dampX = dampX_(transposer.m_XDamping, dt);
    const float dampY = dampY_(transposer.m_YDamping, dt);
    const float dampZ = dampZ_(transposer.m_ZDamping, dt);
    state.position += glm::vec3(gap.x * dampX, gap.y * dampY, gap.z * dampZ);
    // Most set-ups have no hook at this stage.
    const bool hooked = !bodyHooks_.empty() && RunExtensions(true);

    // Bearing of the aim point as yaw and pitch, each followed on its own.
    const glm::vec3 look = Looking(state.position, AimPoint()) * glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::vec3 now = state.rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    // Straight ahead with no sideways part, the angle is that zero itself.
    const auto yawOf = [](const glm::vec3& d) { return d.x == 0.0f && d.z > 0.0f ? d.x : std::atan2(d.x, d.z); };
    const auto pitchOf = [](const glm::vec3& d) { return std::asin(std::clamp(d.y, -1.0f, 1.0f)); };
    const float yawNow = yawOf(now);
    const float pitchNow = pitchOf(now);
    float yawGap = yawOf(look) - yawNow;
    // Within half a turn the remainder is the gap itself, exactly.
    if (!(std::abs(yawGap) <= glm::pi<float>())) yawGap = std::remainder(yawGap, glm::two_pi<float>());
    const float aspectHalf = glm::radians(m_FieldOfView) * 0.5f;
    const float dead = std::clamp(composer.m_DeadZoneWidth, 0.0f, 2.0f) * aspectHalf;
    yawGap = yawGap > dead ? yawGap - dead : (yawGap < -dead ? yawGap + dead : 0.0f);
    const float dampAcross = dampAcross_(composer.m_HorizontalDamping, dt);
    const float dampUp = dampUp_(composer.m_VerticalDamping, dt);
    const float yaw = yawNow + yawGap * dampAcross;
    const float pitch = pitchNow + (pitchOf(look) - pitchNow) * dampUp;
    const glm::vec3 direction(std::cos(pitch) * std::sin(yaw), std::sin(pitch), std::cos(pitch) * std::cos(yaw));
    state.rotation = glm::quatLookAtLH(glm::normalize(direction), glm::vec3(0.0f, 1.0f, 0.0f));
    // Only a hook that ran can have changed the object's components.
    if (hooked) FindExtensions();
    RunExtensions(false);
    state.fieldOfView = m_FieldOfView;
    transform().SetPosition(state.position);
    transform().SetRotation(state.rotation);
}

VirtualCamera* VirtualCamera::Live() {
    VirtualCamera* best = nullptr;
    std::vector<Handle<VirtualCamera>>& cameras = Registry();
    bool dead = false;
    for (const Handle<VirtualCamera>& handle : cameras) {
        VirtualCamera* camera = handle.Get();
        if (camera == nullptr) {
            dead = true;
            continue;
        }
        if (!camera->enabled() || !camera->gameObject().activeInHierarchy()) continue;
        if (best == nullptr || camera->m_Priority >= best->m_Priority) best = camera;
    }
    // Dead entries go only when there are any.
    if (dead) std::erase_if(cameras, [](const Handle<VirtualCamera>& h) { return h.Get() == nullptr; });
    return best;
}

}  // namespace engine
