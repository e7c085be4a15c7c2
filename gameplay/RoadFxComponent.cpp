/*
 * Plays a tile's effects as the tile changes state. Listen subscribes once to the watched tile,
 * and each change then runs through OnStateChanged, which restarts the entries set to that state.
 * Fixed effects are used as they are, while pooled ones come from roadFxSource and go back to
 * ObjectPool when the component is disabled or destroyed.
 */
#include "gameplay/RoadFxComponent.h"

#include "gameplay/ObjectPool.h"
#include "gameplay/RoadTile.h"
#include "platform/engine/StaticReset.h"

namespace {
const engine::StaticReset::Entry resetStatics{&RoadFxComponent::ResetStatics};

constexpr int PerfectID = 1;
constexpr int SizeID = 10;
constexpr int CircleID = 100;
}  // namespace

void RoadFxComponent::ResetStatics() {
    roadFxSource = nullptr;
}

int RoadFxComponent::GetRoadFxCallID(TileShape shape, int size, bool perfect) {
    // A perfect hit on a circle tile of size 2 gives 1 + 20 + 100 = 121; codes stay distinct for
    // sizes 0 to 9.
    return (perfect ? PerfectID : 0) + size * SizeID + (shape == TileShape::Circle ? CircleID : 0);
}

void RoadFxComponent::SetObjectBase(RoadTile* tile) {
    objectBase = tile;
    Listen();
}

void RoadFxComponent::OnCreated() {
    if (!objectBase) objectBase = gameObject().GetComponentInParent<RoadTile>(true);
    Listen();
}

void RoadFxComponent::Listen() {
    RoadTile* watched = objectBase.Get();
    // Both SetObjectBase and OnCreated come here, so the flag keeps one state change from playing
    // an effect twice.
    if (watched == nullptr || listening) return;
    // Companions never detach (they live on the tile's own tree).
    listening = true;
    const engine::Handle<RoadFxComponent> self(this);
    watched->OnStateChanged.AddForever([self](std::int32_t value) {
        if (RoadFxComponent* me = self.Get()) me->OnStateChanged(static_cast<ObjectState>(value));
    });
}

void RoadFxComponent::OnStateChanged(ObjectState state) {
    const RoadTile* tile = objectBase.Get();
    if (tile == nullptr || tile->type() != applyType) return;
    for (FxObject& fx : fxObjects) {
        if (fx.state != state) continue;
        if (useCallID) {
            if (!gameObject().activeInHierarchy()) continue;
            const TileShape shape = tile->data ? tile->data->shape : TileShape::Square;
            fx.callID = GetRoadFxCallID(shape, tile->size(), fx.state == ObjectState::DoActionPerfectLeft);
            fx.particleFx = roadFxSource ? roadFxSource(tile->renderTransform(), fx.callID, offset) : nullptr;
        }
        engine::GameObject* effect = fx.particleFx.Get();
        if (effect == nullptr) continue;
        // Off and on again restarts an effect that is still active.
        effect->SetActive(false);
        effect->SetActive(true);
        ++fx.plays;
    }
}

void RoadFxComponent::ReleasePooledFx() {
    if (!useCallID) return;
    for (FxObject& fx : fxObjects) {
        if (engine::GameObject* effect = fx.particleFx.Get()) ObjectPool::Recycle(effect);
        // Clearing the handle keeps a later call, such as destruction after disabling, from
        // recycling the effect twice.
        fx.particleFx = nullptr;
    }
}

void RoadFxComponent::OnDisabled() { ReleasePooledFx(); }

void RoadFxComponent::OnDestroyed() { ReleasePooledFx(); }
