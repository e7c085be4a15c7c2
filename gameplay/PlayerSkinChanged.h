#pragma once
#include "core/BallDatas.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TrailRenderer.h"

#include <string>
#include <vector>

class PlayerFxComponent;
class PlayerMoveController;

// Puts the selected ball's skin under the ball's render anchor and hands its
// trails to the ball's effects.
class PlayerSkinChanged : public engine::Component {
public:
    static constexpr int MaxChildrenCleared = 102;

    engine::Handle<engine::GameObject> ballRender;
    engine::Handle<PlayerFxComponent> playerFx;
    engine::Handle<PlayerMoveController> moveController;
    // The worn skin's, as its animator names them.
    std::vector<engine::Handle<engine::TrailRenderer>> jumpTrails;
    std::vector<engine::Handle<engine::ParticleSystem>> normalTrails;

    void OnBallDatasChanged(const BallDatas::Entry& current, const BallDatas::List& list);
    // Hands the trails of the skin to the ball's effects.
    void UpdateBallTrails(engine::GameObject& skin);
    void ClearParent();

protected:
    void OnCreated() override;
};
