/*
 * Turns player states into named triggers and answers each with a brief swell of the object's
 * scale. Creation records the resting scale and subscribes to the state changes; a trigger stores
 * its name in the public fields and restarts the pulse timer. Frames then run the timer down and
 * rest until the next trigger.
 */
#include "gameplay/CharactorAnimationController.h"

#include "gameplay/ObjectState.h"
#include "gameplay/PlayerController.h"
#include "platform/engine/Application.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

#include <algorithm>

#include <cmath>

void CharactorAnimationController::OnCreated() {
    baseScale_ = transform().localScale().x;
    PlayerController::OnPlayerStateChanged.Add(*this, [this](int state) { OnPlayerStateChanged(state); });
}

void CharactorAnimationController::Trigger(const std::string& name) {
    lastTrigger = name;
    baseLayerState = name;
    pulse_ = PulseTime;
    // The pulse only shows: where nothing is drawn the ring keeps its size.
    if (engine::Application::FramesShown()) RestFrames(false);
}

void CharactorAnimationController::OnPlayerStateChanged(int state) {
    switch (static_cast<ObjectState>(state)) {
    case ObjectState::Run: Trigger("Run"); break;
    case ObjectState::Ready: Trigger("Ready"); break;
    case ObjectState::Idle:
        if (baseLayerState != "idle") Trigger("Idle");
        break;
    case ObjectState::DoActionPerfectLeft:
    case ObjectState::DoActionPerfectRight:
    case ObjectState::DoActionNormalLeft:
    case ObjectState::DoActionNormalRight:
        // Both bounds are included, so the name is Strike1, Strike2 or Strike3.
        Trigger("Strike" + std::to_string(std::uniform_int_distribution<int>(1, 3)(pick_)));
        break;
    case ObjectState::End:
        floats["JumpSpeed"] = EndJumpSpeed;
        Trigger("Jump");
        break;
    case ObjectState::Die: Trigger("Fail"); break;
    default: break;
    }
}

void CharactorAnimationController::OnFrame() {
    // Between pulses there is nothing to do until the next trigger wakes it.
    if (pulse_ <= 0.0f || !engine::Application::FramesShown()) {
        RestFrames(true);
        return;
    }
    // Stopping at exactly zero puts the last step at the end of the half sine, which brings the
    // scale back to its base. Halfway, with 0.1 of 0.2 seconds left, the sine is 1 and the scale
    // 1.3 times the base.
    pulse_ = std::max(0.0f, pulse_ - static_cast<float>(engine::Time::deltaTime()));
    const float swell = std::sin((1.0f - pulse_ / PulseTime) * 3.14159265f);
    transform().SetLocalScale(glm::vec3(baseScale_ * (1.0f + PulseScale * swell)));
}
