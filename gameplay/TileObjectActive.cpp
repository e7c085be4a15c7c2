/*
 * Listens to the tile's state event and applies the chosen active flag when applyState comes up.
 */
#include "gameplay/TileObjectActive.h"

#include "gameplay/RoadTile.h"
#include "platform/engine/GameObject.h"

void TileObjectActive::OnCreated() {
    if (!tile.Get()) tile = gameObject().GetComponentInParent<RoadTile>(true);
    RoadTile* own = tile.Get();
    if (own == nullptr) return;
    // The listener is never removed, so it holds a handle that may come back empty.
    const engine::Handle<TileObjectActive> self(this);
    own->OnStateChanged.AddForever([self](std::int32_t value) {
        TileObjectActive* me = self.Get();
        if (me && static_cast<ObjectState>(value) == me->applyState) me->gameObject().SetActive(me->active);
    });
}
