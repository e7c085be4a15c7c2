#pragma once
#include "level/TileActionType.h"

#include <glm/vec3.hpp>

// A tile's trap or slide; for a slide, start and end are where it runs.
struct TileAction {
    TileActionType type = TileActionType::None;
    glm::vec3 start{0.0f};
    glm::vec3 end{0.0f};
};
