/*
 * Sets a tile's starting scale at Init if asked, and tweens it to the target scale on DoMotion.
 */
#include "gameplay/TileScale.h"

#include "gameplay/RoadTile.h"
#include "level/TileData.h"
#include "platform/tween/TweenManager.h"

void TileScale::Init() {
    RoadTile* own = tile.Get();
    // A tile without data is still scaled; only a hidden render stops it.
    if (!applyInitValue || own == nullptr || (own->data && own->data->isHideRender)) return;
    own->transform().SetLocalScale(startValue);
}

void TileScale::DoMotion() {
    RoadTile* own = tile.Get();
    if (own == nullptr || (own->data && own->data->isHideRender)) return;
    engine::TweenManager::To(own->transform(), engine::TransformPart::LocalScale, targetValue, motionDuration,
                             StartDelay);
}
