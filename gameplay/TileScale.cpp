#include "gameplay/TileScale.h"

#include "gameplay/RoadTile.h"
#include "level/TileData.h"
#include "platform/tween/TweenManager.h"

void TileScale::Init() {
    RoadTile* own = tile.Get();
    if (!applyInitValue || own == nullptr || (own->data && own->data->isHideRender)) return;
    own->transform().SetLocalScale(startValue);
}

void TileScale::DoMotion() {
    RoadTile* own = tile.Get();
    if (own == nullptr || (own->data && own->data->isHideRender)) return;
    engine::Transform* target = &own->transform();
    engine::TweenManager::To([target] { return target->localScale(); }, [target](glm::vec3 s) { target->SetLocalScale(s); },
                             targetValue, motionDuration)
        .SetDelay(StartDelay)
        .SetTarget(&own->gameObject());
}
