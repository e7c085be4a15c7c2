/*
 * Turns a tile's state changes into calls on a motion: Init prepares it, and applyState sets off
 * DoMotion. Motions that must land on the beat of their piece get their wait from MotionDelay and
 * pass it to AfterDelay.
 */
#include "gameplay/TileMotionComponent.h"

#include "gameplay/QualityManager.h"
#include "gameplay/RoadPiece.h"
#include "gameplay/RoadTile.h"
#include "level/LevelManager.h"
#include "platform/tween/TweenManager.h"

void TileMotionBase::OnCreated() {
    if (!tile.Get()) tile = gameObject().GetComponent<RoadTile>();
    RoadTile* own = tile.Get();
    if (own == nullptr) return;
    const auto hear = [](engine::Component& me, ObjectState value) {
        static_cast<TileMotionBase&>(me).OnStateChanged(value);
    };
    // Just one route is used: the event is subscribed to only when the tile does not take the
    // companion.
    if (own->AddCompanion(*this, hear)) return;
    const engine::Handle<TileMotionBase> self(this);
    own->OnStateChanged.AddForever([self](std::int32_t value) {
        if (TileMotionBase* me = self.Get()) me->OnStateChanged(static_cast<ObjectState>(value));
    });
}

void TileMotionBase::OnStateChanged(ObjectState state) {
    // Init returns early, so an applyState of Init never reaches DoMotion.
    if (state == ObjectState::Init) {
        Init();
        return;
    }
    if (state != applyState) return;
    // Dropping passed tiles away is left out on weaker machines.
    if (state == ObjectState::Hide && QualityManager::Quality() < Quality::High) return;
    DoMotion();
}

float TileMotionBase::MotionDelay(bool skipMotionDuration) const {
    const RoadTile* own = tile.Get();
    const RoadPiece* piece = own ? own->parent.Get() : nullptr;
    if (piece == nullptr || doNotWait) return 0.0f;
    // With the piece at 12.0, the song at 10.0 and a motion of 0.3, the wait is 1.7, or 2.0 when
    // the length is skipped.
    const float delay = piece->attime() - LevelManager::GetRealtime() - (skipMotionDuration ? 0.0f : motionDuration);
    return delay > 0.0f ? delay : 0.0f;
}

void TileMotionBase::AfterDelay(float delay, std::function<void()> action) {
    if (delay <= 0.0f) {
        action();
        return;
    }
    const engine::Handle<TileMotionBase> self(this);
    engine::TweenManager::DelayedCall(
        delay,
        [self, action = std::move(action)] {
            // The action may hold raw pointers, so it is dropped if this component has gone
            // meanwhile.
            if (self.Get()) action();
        },
        true)
        .SetTarget(&gameObject());
}
