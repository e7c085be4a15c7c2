#include "gameplay/PlayerMoveController.h"

#include "core/GameCoreManager.h"
#include "core/GameStateManager.h"
#include "gameplay/GameCameraController.h"
#include "gameplay/MoveActionSpot.h"
#include "gameplay/PlayerController.h"
#include "gameplay/RoadController.h"
#include "level/GameUtilities.h"
#include "level/LevelManager.h"
#include "level/LevelMaths.h"
#include "level/RoadSegmentData.h"
#include "level/TileData.h"
#include "platform/engine/StaticReset.h"
#include "platform/engine/Time.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/tween/TweenManager.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <span>

namespace {
const engine::StaticReset::Entry resetStatics{&PlayerMoveController::ResetStatics};

constexpr float ArcSpanEpsilon = 1e-4f;
// Road positions of one note, worked out on different ways, differ by rounding.
constexpr float LaunchEpsilon = 1e-3f;

float Lerp01(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

// Share of the way a follow at `rate` per second covers in frameTime. The same
// rate per frame (rate x frameTime) would make the ball's travel depend on the
// frame rate; this one gives the same path at any rate.
float FollowShare(float rate, float frameTime) { return 1.0f - std::exp(-std::max(0.0f, rate * frameTime)); }

}  // namespace

void PlayerMoveController::ResetStatics() {
    outOfRoad = false;
    OnJumpEnd.Clear();
}

const GameplayConfigs& PlayerMoveController::Configs() const { return configs ? *configs : LevelMaths::configs; }

bool PlayerMoveController::isAuto() const { return _isAuto || GameCoreManager::IsAuto(); }

MoveActionSpot* PlayerMoveController::moveActionSpot() const { return spotFound.Get(); }

void PlayerMoveController::OnCreated() {
    characterController = gameObject().GetComponent<engine::CharacterController>();
    if (subRender != nullptr) subRenderBaseY = subRender->transform().localPosition().y;
    RoadController::OnNoteTargetChanged.Add(
        *this, [this](const RoadSegmentData* segment) { RoadController_OnNoteTargetChanged(segment); });
    // The map behind the target goes with the road.
    RoadController::OnClear.Add(*this, [this] { target = nullptr; });
}

glm::vec3 PlayerMoveController::Position() const { return transform().position(); }

glm::vec3 PlayerMoveController::RenderPosition() const {
    return Render != nullptr ? Render->transform().position() : Position();
}

glm::vec3 PlayerMoveController::SubPosition() const {
    return subRender != nullptr ? subRender->transform().position() : RenderPosition();
}

// --- frame motion -------------------------------------------------------------

void PlayerMoveController::UpdateMove(const glm::vec3& parentTransform, float offsetY) {
    UpdateMove(parentTransform, offsetY, engine::Time::deltaTime());
}

void PlayerMoveController::UpdateMove(const glm::vec3& parentTransform, float offsetY, float frameTime) {
    // Asked once a frame: steering cannot switch the automatic player.
    const bool automatic = isAuto();
    Steer(frameTime, automatic);
    const glm::vec3 body = Position();
    moveDestination = glm::vec3(parentTransform.x, body.y + offsetY, parentTransform.z);
    UpdateVertical(frameTime);
    // The automatic player follows its own steering at its own, stiffer rate,
    // so that it is in the note's lane by the time it lands. It keeps the
    // per-frame share it is tuned with: no finger's travel has to match there.
    const float share = automatic ? frameTime * std::max(smoothX, autoSpeed) : FollowShare(smoothX, frameTime);
    currentRight = Lerp01(body.x, right.x, share);
    moveDirection = (moveDestination - body) + glm::vec3(currentRight, 0.0f, 0.0f);
    if (characterController != nullptr && characterController->isActiveAndEnabled()) {
        characterController->Move(moveDirection);
        grounded = characterController->isGrounded();
    } else {
        transform().SetPosition(body + moveDirection);
        grounded = false;
    }
    Land();
    UpdateEffects();
    if (State() != MoveType::Fly) CheckHeights();
}

void PlayerMoveController::Steer(float frameTime, bool automatic) {
    if (!automatic || target == nullptr) return;
    const TileData* bone = target->GetBoneTile();
    if (bone == nullptr) return;
    right.x = Lerp01(right.x, bone->position.x, frameTime * autoSpeed);
}

// Inline into the frame's move, as are the effects below: once a frame each.
[[gnu::always_inline]] inline void PlayerMoveController::UpdateVertical(float frameTime) {
    if (IsJumping()) {
        const glm::vec3 body = Position();
        deltaz = moveDestination.z - body.z;
        const float span = jumpEnd.z - jumpStart.z;
        // No length to travel along z: the arc is already done.
        float progress = std::abs(span) > ArcSpanEpsilon
                             ? jumpDuration * (body.z - jumpStart.z + deltaz) / span
                             : jumpDuration;
        if (!std::isfinite(progress)) progress = jumpDuration;
        // A road point still behind the launch waits at the start instead of dropping the jump.
        jumpTime = std::max(0.0f, progress);
        const glm::vec3 arc = jumpStart + GameUtilities::GetJumpPositionAttime(jumpData3D, jumpTime, jumpDuration);
        jumppos = glm::vec3(0.0f, arc.y, arc.z);
        moveDestination.y = arc.y;
        if (jumpTime >= jumpDuration) isJumpEnd = true;
        return;
    }
    if (State() != MoveType::Fly) moveDestination.y -= Configs().gravity * frameTime;
}

void PlayerMoveController::Land() {
    if (!isJumpEnd) return;
    isJumpEnd = false;
    // The arc is over, the foot on the landing tile's top.
    jumpTime = -1.0f;
    jumpDuration = -1.0f;
    OnJumpEnd.Invoke(Position());
    if (jumpEndFx != nullptr) {
        jumpEndFx->SetActive(false);
        jumpEndFx->SetActive(true);
    }
    if (queuedJump) {
        const QueuedJump next = *queuedJump;
        queuedJump.reset();
        StartArc(next.launch, next.target, next.duration, next.startTime);
    }
}

[[gnu::always_inline]] inline void PlayerMoveController::UpdateEffects() {
    // Each frame, and mostly as they already are: each handle is looked up
    // once, and only a change is made.
    engine::GameObject* group = groupFx.Get();
    if (group == nullptr) return;
    if (group->activeSelf() != grounded) group->SetActive(grounded);
    engine::GameObject* trail = jumpTrailFx.Get();
    if (trail != nullptr && trail->activeSelf() == grounded) trail->SetActive(!grounded);
}

void PlayerMoveController::CheckHeights() {
    const float y = Position().y;
    outOfRoad = y < RoadController::PreDeathHeight;
    if (y < RoadController::DeathHeight) {
        if (!deathReported) PlayerController::GameOver(0);
        deathReported = true;
        return;
    }
    if (outOfRoad) GameCameraController::SetEnable(false);
}

// --- jumps --------------------------------------------------------------------

void PlayerMoveController::Jump(const glm::vec3& launch, const glm::vec3& target, float duration, float startTime) {
    // The spot is found a little before the ball reaches it, often while the
    // arc before still comes down onto the very tile it leaves from: that arc
    // lands first, so the ball touches down on its note.
    if (IsJumping() && jumpEnd.z <= launch.z + LaunchEpsilon) {
        queuedJump = QueuedJump{launch, target, duration, startTime};
        return;
    }
    queuedJump.reset();
    StartArc(launch, target, duration, startTime);
}

void PlayerMoveController::StartArc(const glm::vec3& launch, const glm::vec3& target, float duration, float startTime) {
    jumpStartTime = startTime;
    // The foot runs from tile top to tile top: it touches the landing tile
    // the moment the road point reaches the landing note, not a fall later.
    jumpStart = launch;
    const glm::vec3& to = target;
    if (!(duration > 0.0f) || !std::isfinite(duration)) {
        // Nowhere to fly (a spot on its target, or a stopped road): land now.
        jumpData3D = {};
        jumpEnd = jumpStart;
        jumpDuration = -1.0f;
        jumpTime = -1.0f;
        isJumpEnd = true;
        return;
    }
    const float h = LevelMaths::CalculateJumpHeight(jumpStart, to);
    jumpData3D = GameUtilities::CalculateLaunchData(jumpStart, to, h, duration);
    jumpEnd = jumpStart + GameUtilities::GetJumpPositionAttime(jumpData3D, duration, duration);
    jumpDuration = duration;
    jumpTime = 0.0f;
    isJumpEnd = false;
}

void PlayerMoveController::OnFixedStep() { ProbeSpots(); }

void PlayerMoveController::RestartSweep() { hasLastProbe = false; }

void PlayerMoveController::ProbeSpots() {
    // The render root is read here alone each step: its world matrix need
    // not be kept for it while the body moves on.
    const glm::vec3 current = Render != nullptr ? Render->transform().positionUnkept() : Position();
    const glm::vec3 from = lastProbe;
    const bool sweep = hasLastProbe;
    lastProbe = current;
    hasLastProbe = true;
    if (GameStateManager::CurrentState() != GameState::Play) return;
    const float distance = glm::distance(from, current);
    if (!sweep || distance > PlayerController::MaxSweep || !(bodyRadius > 0.0f)) {
        ProbeAt(current);
        return;
    }
    // Mostly a step's way is one piece, probed where it ends as the loop would.
    if (distance <= bodyRadius) {
        ProbeAt(from + (current - from));
        return;
    }
    // Mostly no spot lies anywhere near a long way: one sphere around all of
    // it meets none, so no piece's would, and the pieces need not ask.
    if (!NearWay(from, current, distance)) return;
    // A long frame moves the ball past a thin spot: probe every radius of the way.
    const int pieces = std::clamp(static_cast<int>(std::ceil(distance / bodyRadius)), 1, PlayerController::MaxSweepPieces);
    for (int i = 1; i <= pieces; ++i) {
        ProbeAt(from + (current - from) * (static_cast<float>(i) / static_cast<float>(pieces)));
    }
}

// Inline into the step's probe: most steps ask once and find nothing.
[[gnu::always_inline]] inline bool PlayerMoveController::ProbeAt(const glm::vec3& point) {
    contactColliders[0] = nullptr;
    physicContactCount = engine::Physics::OverlapSphere(point, bodyRadius, std::span<engine::Collider*>(contactColliders),
                                                         groundContact);
    if (physicContactCount <= 0 || contactColliders[0] == nullptr) return false;
    MoveActionSpot* spot = contactColliders[0]->gameObject().GetComponent<MoveActionSpot>();
    spotFound = spot;
    if (spot == nullptr) return false;
    TakeSpot(*spot);
    return true;
}

// False only when nothing the probe sees lies near the way, leaving the
// probe's answer as its pieces would: none.
bool PlayerMoveController::NearWay(const glm::vec3& from, const glm::vec3& to, float distance) {
    if (!std::isfinite(distance)) return true;
    const glm::vec3 middle = from + (to - from) * 0.5f;
    // Wider than the pieces' spheres by far more than the queries round by.
    const glm::vec3 size = glm::abs(middle);
    const float radius =
        (distance * 0.5f + bodyRadius) * 1.01f + 0.01f + (size.x + size.y + size.z) * 1e-5f;
    contactColliders[0] = nullptr;
    physicContactCount =
        engine::Physics::OverlapSphere(middle, radius, std::span<engine::Collider*>(contactColliders), groundContact);
    if (physicContactCount > 0 && contactColliders[0] != nullptr) return true;
    physicContactCount = 0;
    return false;
}

void PlayerMoveController::TakeSpot(MoveActionSpot& spot) {
    SetState(spot.type);
    if (spot.type == MoveType::Jump || spot.type == MoveType::CrossJump) {
        Jump(spot.launchPosition, spot.targetPosition, spot.GetJumpDuration(Speed, spot.launchPosition),
             LevelManager::GetRealtime());
    }
    // Each spot acts once.
    spot.gameObject().SetActive(false);
}

// --- steering and placement ---------------------------------------------------

void PlayerMoveController::MoveDeltaX(float x) { right += transform().right() * x; }

void PlayerMoveController::Reset() {
    jumpDuration = -1.0f;
    jumpTime = -1.0f;
    isJumpEnd = false;
    queuedJump.reset();
    deathReported = false;
    target = nullptr;
    StopAllRoutines();
    if (subRender != nullptr) engine::TweenManager::Kill(subRender.Get(), true);
    RestartSweep();
}

void PlayerMoveController::UpdatePosition(const glm::vec3& pos, const glm::vec3& /*forward*/) {
    transform().SetPosition(pos);
    moveDestination = pos;
    moveDirection = glm::vec3(0.0f);
    RestartSweep();
}

void PlayerMoveController::RoadController_OnNoteTargetChanged(const RoadSegmentData* segmentData) {
    target = nullptr;
    const float levelSpeed = LevelMaths::speed();
    const float delay = levelSpeed > 0.0f ? 0.5f / levelSpeed : 0.0f;
    if (delay <= 0.0f || !isActiveAndEnabled()) {
        target = segmentData;
        return;
    }
    StartRoutine(DelayTarget(segmentData, delay));
}

engine::Routine PlayerMoveController::DelayTarget(const RoadSegmentData* segment, float delay) {
    co_await engine::Seconds(delay);
    target = segment;
}

// --- visual -------------------------------------------------------------------

namespace {
std::function<float()> LocalY(engine::GameObject* object) {
    return [object] { return object->transform().localPosition().y; };
}

std::function<void(float)> SetLocalY(engine::GameObject* object) {
    return [object](float y) {
        glm::vec3 p = object->transform().localPosition();
        p.y = y;
        object->transform().SetLocalPosition(p);
    };
}

}  // namespace

void PlayerMoveController::MoveReady() {
    if (subRender != nullptr) {
        engine::TweenManager::To(LocalY(subRender.Get()), SetLocalY(subRender.Get()), subRenderBaseY, 0.5f)
            .SetTarget(subRender.Get());
    }
    if (groupFx != nullptr) groupFx->SetActive(true);
}

void PlayerMoveController::MoveHide() {
    if (subRender != nullptr) SetLocalY(subRender.Get())(subRenderBaseY + subRenderHideY);
}

void PlayerMoveController::HideRender(bool v) {
    if (subRender != nullptr) subRender->SetActive(!v);
}

void PlayerMoveController::JumpAnimate(float duration) {
    if (subRender == nullptr) return;
    engine::GameObject* visual = subRender.Get();
    engine::GameObject* fx = groupFx.Get();
    const glm::vec3 baseScale = visual->transform().localScale();
    const float baseY = visual->transform().localPosition().y;
    engine::TweenManager::Kill(visual, false);
    if (fx != nullptr) fx->SetActive(true);
    const auto scale = [visual] { return visual->transform().localScale(); };
    const auto setScale = [visual](glm::vec3 s) { visual->transform().SetLocalScale(s); };
    engine::TweenManager::To(scale, setScale, scaleDown, duration)
        .SetTarget(visual)
        .OnComplete([=] {
            if (fx != nullptr) fx->SetActive(false);
            engine::TweenManager::To(scale, setScale, baseScale, duration)
                .SetEase(engine::Ease::OutElastic)
                .SetTarget(visual);
        });
    const float squashY = (baseY - baseScale.y - 0.125f) * 0.5f;
    engine::TweenManager::To(LocalY(visual), SetLocalY(visual), squashY, duration)
        .SetTarget(visual)
        .OnComplete([visual, baseY, duration] {
            engine::TweenManager::To(LocalY(visual), SetLocalY(visual), baseY, duration)
                .SetEase(engine::Ease::OutElastic)
                .SetTarget(visual);
        });
}

void PlayerMoveController::MoveToEnd() {
    engine::GameObject* body = &gameObject();
    const glm::vec3 end = Position() + endDirection * 100.0f;
    engine::TweenManager::To([body] { return body->transform().position(); },
                             [body](glm::vec3 p) { body->transform().SetPosition(p); }, end, 4.0f)
        .SetTarget(body)
        .OnComplete([body] { body->SetActive(false); });
}
