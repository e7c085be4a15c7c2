#include "gameplay/RoadFxComponent.h"

#include "gameplay/ObjectPool.h"
#include "gameplay/RoadTile.h"
#include "gameplay/WatchedObject.h"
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

// A copy keeps the scene values; the watched tile and the fixed effects are
// found again inside the copied tree.
RoadFxComponent::RoadFxComponent(const RoadFxComponent& other)
    : engine::Component(other),
      objectBase(other.objectBase),
      fxObjects(other.fxObjects),
      applyType(other.applyType),
      useCallID(other.useCallID),
      offset(other.offset),
      objectBaseDepth(WatchedObject::DepthAbove(other, other.objectBase.Get())) {
    for (FxObject& fx : fxObjects) {
        const engine::GameObject* effect = fx.particleFx.Get();
        fxPaths.push_back(effect ? WatchedObject::PathBelow(other.transform(), &effect->transform()) : std::nullopt);
        fx.plays = 0;
    }
}

int RoadFxComponent::GetRoadFxCallID(TileShape shape, int size, bool perfect) {
    return (perfect ? PerfectID : 0) + size * SizeID + (shape == TileShape::Circle ? CircleID : 0);
}

void RoadFxComponent::SetObjectBase(RoadTile* tile) {
    objectBase = tile;
    Listen();
}

void RoadFxComponent::OnCreated() {
    if (objectBaseDepth >= 0) {
        objectBase = dynamic_cast<RoadTile*>(WatchedObject::AtDepth(*this, objectBaseDepth));
    }
    if (!objectBase) objectBase = gameObject().GetComponentInParent<RoadTile>(true);
    for (std::size_t i = 0; i < fxPaths.size() && i < fxObjects.size(); ++i) {
        if (fxPaths[i]) fxObjects[i].particleFx = WatchedObject::AtPath(transform(), *fxPaths[i]);
    }
    fxPaths.clear();
    Listen();
}

void RoadFxComponent::Listen() {
    RoadTile* watched = objectBase.Get();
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
        effect->SetActive(false);
        effect->SetActive(true);
        ++fx.plays;
    }
}

void RoadFxComponent::ReleasePooledFx() {
    if (!useCallID) return;
    for (FxObject& fx : fxObjects) {
        if (engine::GameObject* effect = fx.particleFx.Get()) ObjectPool::Recycle(effect);
        fx.particleFx = nullptr;
    }
}

void RoadFxComponent::OnDisabled() { ReleasePooledFx(); }

void RoadFxComponent::OnDestroyed() { ReleasePooledFx(); }
