#pragma once
#include "gameplay/ObjectBase.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/render/Gradient.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TrailRenderer.h"

#include <vector>

class NoteComponent;

// The ball's one-shot effects on its state changes, its rolling trails, and
// a jump trail that grows more opaque with the perfect streak.
class PlayerFxComponent : public engine::Component {
public:
    engine::Handle<ObjectBase> objectBase;
    std::vector<engine::Handle<engine::ParticleSystem>> trails;
    std::vector<engine::Handle<engine::TrailRenderer>> jumpTrail;
    // 0..255 at no streak and at a full one.
    float jumpTrailStartAlpha = 60.0f;
    float jumpTrailMaxAlpha = 230.0f;
    int maxCombo = 20;
    engine::Handle<engine::ParticleSystem> doAction, hitTaken, contact, die, completed;
    int lastIndex = -1;
    engine::ColorGradient gradient;

    void SetBallTrails(std::vector<engine::Handle<engine::ParticleSystem>> rolling,
                       std::vector<engine::Handle<engine::TrailRenderer>> jumping);
    void OnStateChanged(int state);
    void PlayerController_OnPlayerHitSuccess(int index, NoteComponent& note, bool isPerfect);
    // The jump trail's opening alpha (0..1) at a perfect streak.
    float JumpTrailAlpha(int perfect) const;

protected:
    void OnCreated() override;

private:
    void UpdateJumpTrail();
    void Rolling(bool play);
};
