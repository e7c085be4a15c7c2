/*
 * Turns two event streams into visuals: state changes of the watched object drive particle
 * systems, and note hits restyle the jump trail. Both subscriptions are made on creation, so
 * objectBase must be set by then or be found among the parents. The trail lists may be replaced
 * later, as the handlers read them afresh.
 */
#include "gameplay/PlayerFxComponent.h"

#include "core/GameStatistics.h"
#include "gameplay/ObjectState.h"
#include "gameplay/PlayerController.h"
#include "platform/engine/GameObject.h"

#include <algorithm>

namespace {
void Fire(const engine::Handle<engine::ParticleSystem>& effect) {
    if (engine::ParticleSystem* system = effect.Get()) {
        system->gameObject().SetActive(true);
        system->Play();
    }
}
}  // namespace

void PlayerFxComponent::OnCreated() {
    if (!objectBase.Get()) objectBase = gameObject().GetComponentInParent<PlayerController>(true);
    if (ObjectBase* watched = objectBase.Get())
        watched->OnStateChanged.Add(*this, [this](std::int32_t state) { OnStateChanged(state); });
    PlayerController::OnPlayerHitSuccess.Add(
        *this, [this](int index, NoteComponent& note, bool perfect) { PlayerController_OnPlayerHitSuccess(index, note, perfect); });
}

void PlayerFxComponent::SetBallTrails(std::vector<engine::Handle<engine::ParticleSystem>> rolling,
                                      std::vector<engine::Handle<engine::TrailRenderer>> jumping) {
    // New jump trails keep their own gradient until the next accepted hit.
    trails = std::move(rolling);
    jumpTrail = std::move(jumping);
}

void PlayerFxComponent::Rolling(bool play) {
    for (const auto& handle : trails) {
        engine::ParticleSystem* system = handle.Get();
        if (system == nullptr) continue;
        // Clearing first drops particles already out, so a stop leaves no tail.
        system->Clear();
        if (play) system->Play();
        else system->Stop();
    }
}

void PlayerFxComponent::OnStateChanged(int state) {
    switch (static_cast<ObjectState>(state)) {
    case ObjectState::Run: Rolling(true); break;
    case ObjectState::Idle: Rolling(false); break;
    case ObjectState::DoActionNormalLeft:
        Fire(doAction);
        Fire(contact);
        break;
    case ObjectState::HitTaken: Fire(hitTaken); break;
    case ObjectState::Victory: Fire(completed); break;
    case ObjectState::Die:
        Rolling(false);
        Fire(die);
        break;
    default: break;
    }
}

void PlayerFxComponent::PlayerController_OnPlayerHitSuccess(int index, NoteComponent&, bool isPerfect) {
    // A second note of the same segment counts only if perfect.
    if (index == lastIndex && !isPerfect) return;
    lastIndex = index;
    UpdateJumpTrail();
}

float PlayerFxComponent::JumpTrailAlpha(int perfect) const {
    // With maxCombo 20, a streak of 10 gives 60 + 0.5 * 170 = 145, so about 0.57. A maxCombo of
    // zero or less counts as a full streak.
    const float streak = maxCombo > 0 ? std::clamp(static_cast<float>(perfect) / static_cast<float>(maxCombo), 0.0f, 1.0f)
                                      : 1.0f;
    return (jumpTrailStartAlpha + streak * (jumpTrailMaxAlpha - jumpTrailStartAlpha)) / 255.0f;
}

void PlayerFxComponent::UpdateJumpTrail() {
    // The first trail is the model for the rest; without it none is updated.
    if (jumpTrail.empty() || jumpTrail.front().Get() == nullptr) return;
    gradient = jumpTrail.front()->colorGradient;
    // front() below needs at least one key.
    if (gradient.alphaKeys.empty()) gradient.alphaKeys.push_back({1.0f, 0.0f});
    gradient.alphaKeys.front().alpha = JumpTrailAlpha(GameStatistics::Perfect());
    for (const auto& handle : jumpTrail)
        if (engine::TrailRenderer* trail = handle.Get()) trail->colorGradient = gradient;
}
