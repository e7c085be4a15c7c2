/*
 * Runs timed actions through enter, update and exit. The base class keeps the clock and decides
 * when an action runs; jump, movement and rotation prepare their start values on entry, move the
 * target in PerformAction and may snap to the end pose on exit.
 */
#include "gameplay/GOAction.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace {
float FrameTime() { return static_cast<float>(engine::Time::deltaTime()); }
}  // namespace

void GOAction::OnCreated() {
    if (target == nullptr) target = &gameObject();
}

void GOAction::OnEnterState() {
    inProcess = true;
    inRun = false;
    started = false;
    elapsedTime = 0.0f;
    onEnterStateEvents.Invoke();
}

void GOAction::OnExitState() {
    inProcess = false;
    inPreview = false;
    elapsedTime = 0.0f;
    onExitStateEvents.Invoke();
}

void GOAction::OnUpdateState() {
    // A long frame may jump past the start window: the action still starts, once.
    if (elapsedTime >= delayTime && !inRun && !started) {
        inRun = true;
        started = true;
        onProcessStateEvents.Invoke();
    }
    // Checked before PerformAction, so the update that reaches the end no longer moves the target.
    // With a delay of 0.5 and a total of 1, the action stops at 1.5.
    if (elapsedTime >= delayTime + totalTime) {
        if (loop) {
            // inRun and started stay set, so a new round does not raise the start event again.
            elapsedTime = 0.0f;
        } else {
            inRun = false;
            inPreview = false;
        }
    }
    if (inRun) PerformAction();
    elapsedTime += FrameTime();
}

void GOActionJump::Init() { jumpData = MovementExtend::CalculateJumpData(glm::vec3(0.0f), glm::vec3(0.0f), height, totalTime); }

void GOActionJump::Init(float t) {
    totalTime = t;
    Init();
}

void GOActionJump::SetData(float jumpTime) {
    // Only reads jumpData, so Init has to come first.
    end = Target().localPosition() + JumpDataExtend::GetPositionAtTime(jumpData, jumpTime);
    totalTime = jumpTime;
}

void GOActionJump::OnEnterState() {
    GOAction::OnEnterState();
    start = Target().localPosition();
    if (jumpData.gravity == glm::vec3(0.0f)) engine::Log::Error("GOActionJump", "Please init first!");
}

void GOActionJump::PerformAction() {
    glm::vec3 p = start + JumpDataExtend::GetPositionAtTime(jumpData, elapsedTime - delayTime);
    // Stops each axis once it has passed the end in the direction of gravity: with gravity -10 and
    // end 0, a height of -0.2 gives 2 and becomes 0, while 0.3 gives -3 and stays.
    for (int axis = 0; axis < 3; ++axis)
        if ((p[axis] - end[axis]) * jumpData.gravity[axis] >= 0.0f) p[axis] = end[axis];
    Target().SetLocalPosition(p);
}

void GOActionJump::OnExitState() {
    GOAction::OnExitState();
    Target().SetLocalPosition(end);
}

void GOActionMovement::OnEnterState() {
    GOAction::OnEnterState();
    if (sync) Target().SetLocalPosition(start);
    // The check avoids a division by zero; from 0 to 6 in 2 seconds gives 3 per second.
    velocity = totalTime > 0.0f ? (end - start) / totalTime : glm::vec3(0.0f);
}

void GOActionMovement::PerformAction() {
    engine::Transform& moved = Target();
    // Along its own local axes.
    moved.SetLocalPosition(moved.localPosition() + moved.localRotation() * (velocity * FrameTime()));
}

void GOActionMovement::OnExitState() {
    GOAction::OnExitState();
    if (sync) Target().SetLocalPosition(end);
}

void GOActionRotation::OnEnterState() {
    GOAction::OnEnterState();
    if (sync) Target().SetLocalEulerAngles(start);
    velocity = totalTime > 0.0f ? (end - start) / totalTime : glm::vec3(0.0f);
    currentEuler = Target().localEulerAngles();
}

void GOActionRotation::PerformAction() {
    currentEuler += velocity * FrameTime();
    Target().SetLocalEulerAngles(currentEuler);
}

void GOActionRotation::OnExitState() {
    GOAction::OnExitState();
    if (sync) Target().SetLocalEulerAngles(end);
}
