#pragma once
#include "gameplay/RoadTemplates.h"
#include "platform/engine/GameObject.h"

// Builds the ball as the game scene holds it.
class PlayerFactory {
public:
    // Layer names shared with the road's templates.
    static constexpr const char* NoteLayer = RoadTemplates::NoteLayer;
    static constexpr const char* SpotLayer = RoadTemplates::SpotLayer;
    // Scenery reacts to collisions on this layer.
    static constexpr const char* BallLayer = "Ball";

    // "Player" with its controller, body, visual and effect objects.
    static engine::GameObject* Create(engine::GameObject* parent = nullptr);
    // Names the layers the ball and the road share, once per run of the game.
    static void EnsureLayers();
};
