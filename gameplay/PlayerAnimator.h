#pragma once
#include "core/GameState.h"
#include "level/MoveType.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TrailRenderer.h"

#include <map>
#include <string>
#include <vector>

// A ball skin's animation driver: booleans and a trigger per game state and
// move state. The skin's look reads them: it spins while it rolls and
// squashes into a jump.
class PlayerAnimator : public engine::Component {
public:
    std::unique_ptr<engine::Component> Clone() const override {
        auto copy = std::make_unique<PlayerAnimator>();
        copy->rollSpeed = rollSpeed;
        return copy;
    }
    // Optional overrides of the skin's trails.
    std::vector<engine::Handle<engine::ParticleSystem>> normalTrails;
    engine::Handle<engine::GameObject> jumpTrailsTransform;
    std::vector<engine::Handle<engine::TrailRenderer>> jumpTrails;
    MoveType lastMove = MoveType::None;
    std::string lastTrigger;
    std::map<std::string, bool> booleans;
    // Spin speed while rolling, degrees per second.
    float rollSpeed = 360.0f;

    void OnPlayerStateChanged(GameState current, GameState last);
    void OnPlayerMoveStateUpdate(MoveType type, float duration);
    bool Bool(const std::string& name) const;

protected:
    void OnCreated() override;
    void OnFrame() override;

private:
    void Trigger(const std::string& name);
};
