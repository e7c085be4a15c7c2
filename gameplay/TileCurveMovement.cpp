#include "gameplay/TileCurveMovement.h"

#include "gameplay/RoadTile.h"
#include "level/TileData.h"
#include "platform/tween/TweenManager.h"

void TileCurveMovement::Init() {
    RoadTile* own = tile.Get();
    if (own == nullptr || own->data == nullptr) return;
    const glm::vec3 at = own->data->position;
    path = {at + startValue, at + controlPoint, at + targetValue};
    if (applyInitValue) own->transform().SetPosition(path[0]);
}

void TileCurveMovement::DoMotion() {
    RoadTile* own = tile.Get();
    if (own == nullptr) return;
    engine::Transform* target = &own->transform();
    engine::TweenManager::Path([target] { return target->position(); }, [target](glm::vec3 p) { target->SetPosition(p); },
                               {path.begin(), path.end()}, motionDuration)
        .SetTarget(&own->gameObject());
}
