#pragma once
// One camera set-up: where the camera sits relative to what it follows (the
// follow stage, damped per axis) and where it looks (the aim stage, damped
// across and up with a dead zone across), and its field of view. A brain on a
// real camera drives that camera from the live set-up of the highest priority.
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class CameraExtension;
class TargetGroup;

struct CameraPose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float fieldOfView = 60.0f;
};

// Per-axis follow: the camera keeps `followOffset` from its target.
struct CameraTransposer {
    glm::vec3 m_FollowOffset{0.0f, 5.0f, -8.0f};
    float m_XDamping = 1.0f;
    float m_YDamping = 1.0f;
    float m_ZDamping = 1.0f;
};

// Looks at the target plus `m_TrackedObjectOffset`; turns only for the part of
// the target's bearing outside the dead zone (a share of the view's width).
struct CameraComposer {
    glm::vec3 m_TrackedObjectOffset{0.0f};
    float m_HorizontalDamping = 0.5f;
    float m_VerticalDamping = 0.5f;
    float m_DeadZoneWidth = 0.0f;
};

class VirtualCamera : public Component {
public:
    // What the follow stage keeps its distance from and the aim stage looks at.
    Handle<GameObject> Follow;
    Handle<GameObject> LookAt;
    CameraTransposer transposer;
    CameraComposer composer;
    float m_FieldOfView = 60.0f;
    int m_Priority = 10;

    // The pose as last computed (before the brain's blending).
    const CameraPose& State() const { return state; }
    // Puts the camera straight where it wants to be, without damping.
    void Snap();
    // Steps the two stages by dt seconds.
    void UpdateState(float dt);

    // The highest-priority enabled set-up on an active object; later made wins ties.
    static VirtualCamera* Live();

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDestroyed() override;

private:
    glm::vec3 FollowPoint() const;
    glm::vec3 AimPoint() const;
    // Answers whether any hook ran.
    bool RunExtensions(bool body);
    void FindExtensions();

    CameraPose state;
    bool hasState = false;
    // The extensions on this object that use each hook, found again when
    // the scene's components change.
    std::vector<CameraExtension*> bodyHooks_;
    std::vector<CameraExtension*> aimHooks_;
    const void* extensionScene_ = nullptr;
    std::uint64_t extensionVersion_ = 0;
    std::size_t extensionCount_ = 0;

    // The fraction of the last damping and step asked for: both mostly stay
    // from frame to frame, and the fraction costs an exponential.
    struct Damp {
        float damping = 0.0f;
        float dt = 0.0f;
        float fraction = 1.0f;
        float operator()(float damping, float dt);
    };
    Damp dampX_, dampY_, dampZ_, dampAcross_, dampUp_;
};

// Damping as a time: 0 snaps, larger values take longer to close the gap.
float DampFraction(float damping, float dt);

}  // namespace engine
