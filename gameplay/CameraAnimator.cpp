#include "gameplay/CameraAnimator.h"

#include "core/GameStateManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/render/Camera.h"

#include <glm/common.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// The menus look down on the ball from higher and further back, swaying a
// little; loading swoops down along the road; the result rises over the
// end of the run and looks down on it; in game the rig alone frames it.
const std::map<std::string, CameraFraming, std::less<>>& Framings() {
    static const CameraFraming main{{0.0f, 2.0f, -3.0f}, 10.0f, -12.0f, 1.5f};
    static const std::map<std::string, CameraFraming, std::less<>> framings{
        {"LoadMain", main},
        {"Main", main},
        {"LoadGame", {{0.0f, -1.5f, 4.0f}, -8.0f, 12.0f, 0.0f}},
        {"InGame", {}},
        {"Result", {{0.0f, 4.0f, -5.0f}, 18.0f, -14.0f, 0.0f}},
    };
    return framings;
}

CameraFraming Mix(const CameraFraming& a, const CameraFraming& b, float t) {
    return {glm::mix(a.offset, b.offset, t), glm::mix(a.pitch, b.pitch, t), glm::mix(a.fieldOfView, b.fieldOfView, t),
            glm::mix(a.sway, b.sway, t)};
}

constexpr float MinFieldOfView = 10.0f;
constexpr float MaxFieldOfView = 150.0f;

}  // namespace

const char* CameraAnimator::TriggerFor(GameState state) {
    switch (state) {
    case GameState::LoadData: return "LoadMain";
    case GameState::Idle: return "Main";
    case GameState::LoadGame: return "LoadGame";
    case GameState::Ready: return "InGame";
    case GameState::WaitGameOver:
    case GameState::GameOver:
    case GameState::WaitComplete:
    case GameState::Complete: return "Result";
    default: return "";
    }
}

const CameraFraming* CameraAnimator::FramingFor(const std::string& trigger) {
    const auto found = Framings().find(trigger);
    return found == Framings().end() ? nullptr : &found->second;
}

void CameraAnimator::OnFirstFrame() {
    if (!anim.Get()) {
        engine::Animator* own = gameObject().GetComponent<engine::Animator>();
        anim = own ? own : gameObject().AddComponent<engine::Animator>();
    }
    GameStateManager::Listen(StatePhase::Looks, *this, [this](GameState current, GameState) { OnStateChanged(current); });
    // The screen the game is already on is framed too.
    OnStateChanged(GameStateManager::CurrentState());
}

void CameraAnimator::OnStateChanged(GameState current) {
    const std::string trigger = TriggerFor(current);
    engine::Animator* animator = anim.Get();
    if (trigger.empty() || animator == nullptr) return;
    animator->SetTrigger(trigger);
}

void CameraAnimator::BlendTo(const std::string& trigger) {
    const CameraFraming* framing = FramingFor(trigger);
    if (framing == nullptr) return;
    // The first framing cuts in: there is nothing on screen to blend from.
    const bool first = target.empty();
    from = Current();
    to = *framing;
    target = trigger;
    progress = first || blendTime <= 0.0f ? 1.0f : 0.0f;
}

void CameraAnimator::Step(float dt) {
    // Most frames fire no trigger: there is nothing to drop or take.
    if (engine::Animator* animator = anim.Get(); animator != nullptr && animator->AnyTriggerSet()) {
        // Only the newest trigger counts; older ones of the same frame are dropped.
        const std::string newest = animator->lastTrigger();
        for (const auto& entry : Framings())
            if (entry.first != newest) animator->ResetTrigger(entry.first);
        // The same screen again keeps its blend going.
        if (animator->TakeTrigger(newest) && newest != target) BlendTo(newest);
    }
    if (progress < 1.0f) progress = std::min(1.0f, progress + dt / blendTime);
    swayTime = std::fmod(swayTime + dt, swayPeriod);
}

CameraFraming CameraAnimator::Current() const {
    const float t = progress * progress * (3.0f - 2.0f * progress);
    return Mix(from, to, t);
}

CameraAnimator::Pose CameraAnimator::Read() const {
    const engine::Camera* camera = gameObject().GetComponent<engine::Camera>();
    return {transform().position(), transform().rotation(), camera ? camera->fieldOfView : 0.0f};
}

void CameraAnimator::Apply() {
    // Each part the rig did not write this frame still holds what was written over it.
    const Pose now = Read();
    if (!hasWritten || now.position != written.position) rigPose.position = now.position;
    if (!hasWritten || now.rotation != written.rotation) rigPose.rotation = now.rotation;
    if (!hasWritten || now.fieldOfView != written.fieldOfView) rigPose.fieldOfView = now.fieldOfView;
    const CameraFraming framing = Current();
    const float yaw = framing.sway * std::sin(glm::two_pi<float>() * swayTime / swayPeriod);
    const glm::quat pitch = glm::angleAxis(glm::radians(framing.pitch), glm::vec3(1.0f, 0.0f, 0.0f));
    const glm::quat turn = glm::angleAxis(glm::radians(yaw), glm::vec3(0.0f, 1.0f, 0.0f));
    transform().SetPosition(rigPose.position + rigPose.rotation * framing.offset);
    transform().SetRotation(turn * rigPose.rotation * pitch);
    if (engine::Camera* camera = gameObject().GetComponent<engine::Camera>())
        camera->fieldOfView = std::clamp(rigPose.fieldOfView + framing.fieldOfView, MinFieldOfView, MaxFieldOfView);
    written = Read();
    hasWritten = true;
}

void CameraAnimator::OnLateFrame() {
    // Only the picture shows where the camera stands.
    if (RestsLateUnseen()) return;
    // Real time, as the rig's blends: the camera still settles while paused.
    Step(engine::Time::unscaledDeltaTime());
    Apply();
}
