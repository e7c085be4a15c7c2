/*
 * Slides a tile between two points in step with the ball's z, not by a timed tween. Init reads
 * both ends from the tile's action data and derives the time at which the ball reaches the start.
 * Road updates compare that time with their window to set the tile's state, while ball moves place
 * the tile and finally recycle it.
 */
#include "gameplay/TileMoveForward.h"

#include "gameplay/ObjectState.h"
#include "gameplay/PlayerController.h"
#include "gameplay/RoadController.h"
#include "gameplay/RoadTile.h"
#include "level/LevelMaths.h"
#include "level/TileData.h"
#include "platform/engine/GameObject.h"

#include <algorithm>
#include <cmath>

void TileMoveForward::OnCreated() {
    if (!tile) tile = gameObject().GetComponent<RoadTile>();
    if (RoadTile* own = tile.Get()) {
        own->OnStateChanged.Add(*this, [this](std::int32_t state) {
            if (static_cast<ObjectState>(state) == ObjectState::Init) Init();
        });
    }
}

void TileMoveForward::OnEnabled() {
    // Subscribed on enable and released on disable, so a tile lying in the pool hears neither the
    // ball nor the road.
    moveSubscription = PlayerController::OnPlayerMove.Add([this](glm::vec3 position) { OnPlayerMove(position); });
    clearSubscription = RoadController::OnClear.Add([this] { Recycle(); });
    updateSubscription = RoadController::OnRoadUpdate.Add(
        [this](float attime, float hideTime, float actionTime, bool isHide) { OnRoadUpdate(attime, hideTime, actionTime, isHide); });
}

void TileMoveForward::OnDisabled() {
    moveSubscription = engine::Subscription();
    clearSubscription = engine::Subscription();
    updateSubscription = engine::Subscription();
}

void TileMoveForward::Init() {
    // Cleared before the data check, so a reused tile leaves its new piece again on the next ball
    // move.
    isRemoveParent = false;
    const RoadTile* own = tile.Get();
    if (own == nullptr || own->data == nullptr) return;
    startValue = own->data->tileAction.start;
    targetValue = own->data->tileAction.end;
    startTime = LevelMaths::GetAttimeByPositionZ(startValue.z);
}

void TileMoveForward::OnRoadUpdate(float attime, float hideTime, float actionTime, bool isHide) {
    RoadTile* own = tile.Get();
    if (own == nullptr) return;
    // Hiding is tested first and wins over the action. Both bounds of the action window are
    // strict, so a startTime equal to attime or actionTime sets nothing.
    if (hideTime > startTime && isHide) own->SetState(ObjectState::Hide);
    else if (attime < startTime && startTime < actionTime) own->SetState(ObjectState::DoAction);
}

void TileMoveForward::OnPlayerMove(const glm::vec3& position) {
    RoadTile* own = tile.Get();
    if (own == nullptr) return;
    if (!isRemoveParent) {
        own->RemoveParent();
        isRemoveParent = true;
    }
    // The parent is already dropped by now, even while the ball is short of the start.
    if (position.z < startValue.z) return;
    if (position.z >= targetValue.z + recycleRange) {
        Recycle();
        return;
    }
    const float span = targetValue.z - startValue.z;
    // A slide without length stays at its start.
    const float share = span > 0.0f ? std::clamp((position.z - startValue.z) / span, 0.0f, 1.0f) : 0.0f;
    own->transform().SetPosition(startValue + (targetValue - startValue) * share);
}

// Going back to the pool disables this component, which drops its listeners.
void TileMoveForward::Recycle() {
    if (RoadTile* own = tile.Get()) own->GC();
}
