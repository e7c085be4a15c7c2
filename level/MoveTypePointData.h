#pragma once
#include "level/MoveType.h"

#include <glm/vec3.hpp>

class TileData;

// One jump or fly spot of a segment; the road places a trigger for it.
class MoveTypePointData {
public:
    // Not owned and not saved: the tile the spot starts on.
    TileData* startTile = nullptr;
    bool isCreate = false;
    MoveType type = MoveType::None;
    float startTime = 0.0f;
    float endTime = 0.0f;
    glm::vec3 start{0.0f};
    glm::vec3 end{0.0f};
    float size = 0.0f;
    glm::vec3 offset{0.0f};
    // False for the last jump only, which lands on the end platform rather than on a tile.
    bool applyEndOffset = true;
};
