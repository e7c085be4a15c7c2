#pragma once
#include "gameplay/TileMotionComponent.h"

// Grows (or shrinks) a tile to a scale.
class TileScale : public engine::Cloneable<TileScale, TileMotionComponent<glm::vec3>> {
public:
    static constexpr float StartDelay = 0.025f;
    void Init() override;
    void DoMotion() override;
};
