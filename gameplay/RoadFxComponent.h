#pragma once
#include "gameplay/ObjectState.h"
#include "level/MoveType.h"
#include "level/TileShape.h"
#include "platform/engine/Component.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class RoadTile;

// Road effects of a tile: each entry plays when the tile reaches its state.
class RoadFxComponent : public engine::Cloneable<RoadFxComponent> {
public:
    // One effect entry. The effect object stands in for a particle system: it
    // is switched on (restarted) to play.
    struct FxObject {
        int callID = 0;
        ObjectState state = ObjectState::DoAction;
        engine::Handle<engine::GameObject> particleFx;
        int plays = 0;
    };
    // Where pooled road effects come from: (render transform, call id, lift)
    // to an effect object, or null. The effect manager installs it.
    using RoadFxSource = std::function<engine::GameObject*(engine::Transform&, int, float)>;
    static inline RoadFxSource roadFxSource;

    // The tile whose states it follows; the nearest one up the tree when unset.
    engine::Handle<RoadTile> objectBase;
    // A fixed effect is part of the tile's tree; a pooled one (useCallID) is
    // taken from the pools while it plays.
    std::vector<FxObject> fxObjects;
    MoveType applyType = MoveType::Run;
    bool useCallID = false;
    float offset = 0.1f;

    void Visit(engine::FieldVisitor& v) override {
        v("objectBase", objectBase);
        for (FxObject& fx : fxObjects) v("fxObjects.particleFx", fx.particleFx, engine::FieldVisitor::Need::Optional);
    }

    // (1 for perfect, else 0) + size x 10 + (100 for a circle tile).
    static int GetRoadFxCallID(TileShape shape, int size, bool perfect);

    void SetApply(MoveType type) { applyType = type; }
    void SetObjectBase(RoadTile* tile);
    virtual void OnStateChanged(ObjectState state);

    static void ResetStatics();

protected:
    void OnCreated() override;
    void OnDisabled() override;
    void OnDestroyed() override;

private:
    void Listen();
    void ReleasePooledFx();

    engine::NotCloned<bool> listening = false;
};
