/*
 * Fixes a three-point path around the tile's data position at Init, which DoMotion later tweens
 * the tile along.
 */
#include "gameplay/TileCurveMovement.h"

#include "gameplay/RoadTile.h"
#include "level/TileData.h"
#include "platform/tween/TweenManager.h"

void TileCurveMovement::Init() {
    RoadTile* own = tile.Get();
    if (own == nullptr || own->data == nullptr) return;
    const glm::vec3 at = own->data->position;
    // The values are offsets: data at z 10 with startValue z 2 starts at z 12.
    path = {at + startValue, at + controlPoint, at + targetValue};
    if (applyInitValue) own->transform().SetPosition(path[0]);
}

void TileCurveMovement::DoMotion() {
    RoadTile* own = tile.Get();
    if (own == nullptr) return;
    engine::TweenManager::Path(own->transform(), path, motionDuration);
}
