#include "gameplay/PlayerAnimator.h"

#include "core/GameStateManager.h"
#include "gameplay/PlayerController.h"
#include "platform/engine/Time.h"
#include "platform/render/MeshRenderer.h"
#include "platform/tween/Ease.h"

#include <glm/common.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>

namespace {

// The skin's radius: a squashed ball keeps its foot on the road.
constexpr float SkinRadius = 0.45f;

// Height share over time into a jump: squashed at the push-off, stretched
// on the way up, a small settle, then round again.
constexpr std::array<std::pair<float, float>, 5> JumpKeys{{{0.0f, 1.0f}, {0.07f, 0.68f}, {0.18f, 1.2f},
                                                           {0.3f, 0.93f}, {0.42f, 1.0f}}};

float JumpHeightShare(float time) {
    if (time <= JumpKeys.front().first || time >= JumpKeys.back().first) return 1.0f;
    const auto next = std::find_if(JumpKeys.begin(), JumpKeys.end(), [time](const auto& key) { return key.first > time; });
    const auto& [t1, h1] = *next;
    const auto& [t0, h0] = *(next - 1);
    const float u = (time - t0) / (t1 - t0);
    return glm::mix(h0, h1, u * u * (3.0f - 2.0f * u));
}

// A height share with the width that keeps the ball's volume.
glm::vec3 Squash(float height) { return {1.0f / std::sqrt(height), height, 1.0f / std::sqrt(height)}; }

float Wave(float time) { return std::sin(glm::two_pi<float>() * time / PlayerAnimator::BobPeriod); }

}  // namespace

void PlayerAnimator::OnCreated() {
    SetBool("Preview", false);
    SetBool("Init", false);
    // A listener may move the game on while a change is still announced (Ready
    // straight to Play); the rest of that announcement comes after the newer
    // one, and its clip would replace the newer state's.
    GameStateManager::Listen(StatePhase::Looks, *this, [this](GameState current, GameState) {
        ApplyState(current, current == GameStateManager::CurrentState());
    });
    PlayerController::OnPlayerMoveStateUpdate.Add(*this, [this](MoveType type, float duration) { OnPlayerMoveStateUpdate(type, duration); });
    OnPlayerStateChanged(GameStateManager::CurrentState(), GameStateManager::LastState());
}

bool PlayerAnimator::Bool(const std::string& name) const {
    const auto found = booleans.find(name);
    return found != booleans.end() && found->second;
}

void PlayerAnimator::SetBool(const std::string& name, bool value) {
    booleans[name] = value;
    if (name == "Preview") preview = value;
    if (name == "Init") init = value;
}

void PlayerAnimator::Trigger(const std::string& name) {
    lastTrigger = name;
    Play(name);
}

void PlayerAnimator::Play(const std::string& name) {
    entryScale = shown ? AppearAt(clipTime) : 0.0f;
    clip = name;
    static const std::map<std::string, ClipKind, std::less<>> kinds{
        {"Idle", ClipKind::Idle}, {"Hide", ClipKind::Hide}, {"Roll", ClipKind::Roll}, {"Jump", ClipKind::Jump}};
    const auto kind = kinds.find(name);
    clipKind = kind != kinds.end() ? kind->second : ClipKind::Other;
    clipTime = 0.0f;
    // Back to the start pose: upright, whatever the roll left.
    if (name == "Reset") transform().SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

void PlayerAnimator::OnPlayerStateChanged(GameState current, GameState) { ApplyState(current, true); }

void PlayerAnimator::ApplyState(GameState current, bool triggers) {
    struct Look {
        std::optional<bool> preview, init;
        const char* trigger;
    };
    static const std::map<GameState, Look> looks{
        {GameState::Idle, {false, false, "Idle"}},   {GameState::LoadGame, {false, false, "Hide"}},
        {GameState::Ready, {std::nullopt, true, "Reset"}}, {GameState::Play, {std::nullopt, std::nullopt, "Roll"}},
        {GameState::Shop, {true, std::nullopt, "Reset"}}};
    if (triggers) lastTrigger.clear();
    const auto found = looks.find(current);
    if (found == looks.end()) return;
    const Look& look = found->second;
    if (look.preview) SetBool("Preview", *look.preview);
    if (look.init) SetBool("Init", *look.init);
    if (triggers) Trigger(look.trigger);
}

void PlayerAnimator::OnPlayerMoveStateUpdate(MoveType type, float) {
    lastTrigger.clear();
    lastMove = type;
    static const std::map<MoveType, std::string> triggers{
        {MoveType::Idle, "Idle"}, {MoveType::Jump, "Jump"}, {MoveType::Run, "Roll"}};
    const auto found = triggers.find(type);
    if (found == triggers.end()) return;
    lastTrigger = found->second;
    // A ball put away for loading stays away until the level is ready: the
    // road it is placed on may report its tiles meanwhile.
    if (clipKind != ClipKind::Hide) Play(found->second);
}

// Hiding shrinks the ball away; any other clip begun on a shrunk ball grows
// it back first.
float PlayerAnimator::AppearAt(float time) const {
    if (clipKind == ClipKind::Hide) return entryScale * (1.0f - engine::Evaluate(engine::Ease::InQuad, std::min(1.0f, time / HideTime)));
    return glm::mix(entryScale, 1.0f, engine::Evaluate(engine::Ease::OutBack, std::min(1.0f, time / ShowTime)));
}

glm::vec3 PlayerAnimator::ScaleAt(float time) const {
    const float appear = AppearAt(time);
    if (clipKind == ClipKind::Jump) return appear * Squash(JumpHeightShare(time));
    if (clipKind == ClipKind::Idle && !init) return appear * Squash(1.0f + BreatheShare * Wave(time));
    return glm::vec3(appear);
}

glm::vec3 PlayerAnimator::OffsetAt(float time) const {
    if (clipKind == ClipKind::Jump) return {0.0f, (JumpHeightShare(time) - 1.0f) * SkinRadius, 0.0f};
    if (clipKind == ClipKind::Idle && !init)
        return {0.0f, BobHeight * 0.5f * (1.0f - std::cos(glm::two_pi<float>() * time / BobPeriod)), 0.0f};
    return glm::vec3(0.0f);
}

bool PlayerAnimator::VisibleAt(float time) const { return clipKind != ClipKind::Hide || (time < HideTime && entryScale > 0.0f); }

void PlayerAnimator::ShowRenderers(bool on) {
    if (on == shown) return;
    shown = on;
    for (engine::MeshRenderer* renderer : gameObject().GetComponentsInChildren<engine::MeshRenderer>(true))
        renderer->SetEnabled(on);
}

void PlayerAnimator::Step(float dt) {
    clipTime += dt;
    engine::Transform& own = transform();
    own.SetLocalScale(ScaleAt(clipTime));
    own.SetLocalPosition(OffsetAt(clipTime));
    ShowRenderers(VisibleAt(clipTime));
    // Rolls forward about its own x axis, on the ground and in the air.
    if (clipKind == ClipKind::Roll || clipKind == ClipKind::Jump) own.Rotate({rollSpeed * dt, 0.0f, 0.0f});
    if (preview) own.Rotate({0.0f, previewTurnSpeed * dt, 0.0f});
}

// The clips only turn, scale and show the skin: a run that shows nothing
// leaves them.
void PlayerAnimator::OnFrame() {
    if (RestsUnseen()) return;
    Step(engine::Time::deltaTime());
}
