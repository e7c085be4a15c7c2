#pragma once
#include "gameplay/TileMotionComponent.h"

#include <array>

// Moves a tile along a curve through a middle point near its place.
class TileCurveMovement : public engine::Cloneable<TileCurveMovement, TileMotionComponent<glm::vec3>> {
public:
    glm::vec3 controlPoint{0.0f};
    std::array<glm::vec3, 3> path{};

    void Init() override;
    void DoMotion() override;
};
