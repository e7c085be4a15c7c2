#pragma once
#include "core/GameState.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Component.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/Handle.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <string>

// Where the camera stands for a screen, on top of the pose the rig gives it,
// in the camera's own frame.
struct CameraFraming {
    // Right, up and forward of the camera.
    glm::vec3 offset{0.0f};
    // Looks further down, degrees.
    float pitch = 0.0f;
    // Added to the rig's field of view, degrees.
    float fieldOfView = 0.0f;
    // A slow turn from side to side, degrees either way.
    float sway = 0.0f;
};

// Sets the camera animator's triggers from the game states (the main menu,
// loading, in game, the result) and frames the camera for each: it blends
// from where the camera stands to the trigger's framing in `blendTime`
// seconds of real time, after the rig has placed the camera each frame.
class CameraAnimator : public engine::Cloneable<CameraAnimator> {
public:
    // The animator on the same object, found or added on the first frame.
    engine::Handle<engine::Animator> anim;
    float blendTime = 1.2f;
    // One side-to-side sway, seconds.
    float swayPeriod = 10.0f;

    // "" for states that set none.
    static const char* TriggerFor(GameState state);
    // The framing a trigger blends to; nullptr for a name that is none.
    static const CameraFraming* FramingFor(const std::string& trigger);
    void OnStateChanged(GameState current);

    // Takes the animator's trigger and moves the blend on by dt seconds.
    void Step(float dt);
    // The framing as blended now.
    CameraFraming Current() const;
    // The framing's trigger: what the blend is heading for.
    const std::string& Target() const { return target; }
    bool IsBlending() const { return progress < 1.0f; }

    void Visit(engine::FieldVisitor& v) override { v("anim", anim, engine::FieldVisitor::Need::Optional); }

protected:
    void OnFirstFrame() override;
    void OnLateFrame() override;

private:
    struct Pose {
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        float fieldOfView = 0.0f;
    };
    void BlendTo(const std::string& trigger);
    Pose Read() const;
    void Apply();

    std::string target;
    CameraFraming from, to;
    float progress = 1.0f;
    float swayTime = 0.0f;
    // The rig's pose and the pose written over it: a frame in which the rig
    // does not move the camera (its brain is off) keeps the rig's last.
    Pose rigPose, written;
    bool hasWritten = false;
};
