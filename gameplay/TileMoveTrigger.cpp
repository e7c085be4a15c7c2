/*
 * Passes trigger contacts on to the player's move-state event, along with the tile concerned.
 */
#include "gameplay/TileMoveTrigger.h"

#include "gameplay/PlayerController.h"
#include "gameplay/RoadTile.h"
#include "platform/engine/GameObject.h"

void TileMoveTrigger::OnCreated() {
    if (!tile.Get()) tile = gameObject().GetComponentInParent<RoadTile>(true);
}

void TileMoveTrigger::OnTriggerEnter(engine::Collider&) { Report(true); }

void TileMoveTrigger::OnTriggerExit(engine::Collider&) { Report(false); }

void TileMoveTrigger::Report(bool enter) {
    RoadTile* own = tile.Get();
    if (own == nullptr) return;
    // Entering and leaving share one event, told apart by the flag; the position is the tile's,
    // not the collider's.
    PlayerController::OnPlayerMoveStateProcessAction.Invoke(own->transform().position(), own, enter);
}
