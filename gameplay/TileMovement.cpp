/*
 * Tweens either the tile or its render to a target worked out when the motion is asked for. Init
 * can first set the moved part at its starting offset. Tiles whose data hides their render are
 * left alone in both steps.
 */
#include "gameplay/TileMovement.h"

#include "gameplay/RoadTile.h"
#include "level/TileData.h"
#include "platform/tween/TweenManager.h"

namespace {
void MoveTo(engine::Transform* target, const glm::vec3& end, float duration, bool local) {
    engine::TweenManager::To(*target, local ? engine::TransformPart::LocalPosition : engine::TransformPart::Position, end,
                             duration);
}
}  // namespace

void TileMovement::Init() {
    // Every tile's drop hears its start; none of them moves at it.
    if (!applyInitValue) return;
    RoadTile* own = tile.Get();
    if (own == nullptr || own->data == nullptr || own->data->isHideRender) return;
    const glm::vec3 moving = own->data->movingAction;
    if (spaceType == SpaceType::World) own->transform().SetPosition(own->transform().position() + startValue + moving);
    else own->renderTransform().SetLocalPosition(startValue + moving);
}

void TileMovement::DoMotion() {
    RoadTile* own = tile.Get();
    if (own == nullptr || own->data == nullptr || own->data->isHideRender) return;
    const bool local = spaceType == SpaceType::Local;
    engine::Transform* target = local ? &own->renderTransform() : &own->transform();
    // In World space the target counts from where the tile stands now: at y -5, a targetValue of y
    // 5 ends at y 0.
    finalTarget = local ? targetValue : own->transform().position() + targetValue;
    const float delay = MotionDelay(skipMotionDuration);
    // Only a Show motion that starts at once adds the data's movingAction to its end.
    if (delay <= 0.0f && applyState == ObjectState::Show) finalTarget += own->data->movingAction;
    // Copied by value, so a later DoMotion that rewrites finalTarget cannot change a move already
    // waiting.
    const glm::vec3 end = finalTarget;
    const float duration = motionDuration;
    AfterDelay(delay, [target, end, duration, local] { MoveTo(target, end, duration, local); });
}
