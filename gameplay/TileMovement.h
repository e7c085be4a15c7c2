#pragma once
#include "gameplay/TileMotionComponent.h"

// Moves a tile from an offset to its place (or away from it): in Local space
// its render, in World space the tile itself.
class TileMovement : public engine::Cloneable<TileMovement, TileMotionComponent<glm::vec3>> {
public:
    enum class SpaceType { Local = 0, World = 1 };

    bool skipMotionDuration = false;
    SpaceType spaceType = SpaceType::Local;
    glm::vec3 finalTarget{0.0f};

    void Init() override;
    void DoMotion() override;
};
