#pragma once
#include "gameplay/ObjectState.h"
#include "level/MoveType.h"
#include "level/TileShape.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class RoadTile;

// Road effects of a tile: each entry plays when the tile reaches its state.
class RoadFxComponent : public engine::Component {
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

    engine::Handle<RoadTile> objectBase;
    std::vector<FxObject> fxObjects;
    MoveType applyType = MoveType::Run;
    bool useCallID = false;
    float offset = 0.1f;

    RoadFxComponent() = default;
    RoadFxComponent(const RoadFxComponent& other);
    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<RoadFxComponent>(*this); }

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

    // In a copy: how far up the watched tile sits (-1: outside the tree), and
    // where each fixed effect sits below this object.
    int objectBaseDepth = -1;
    std::vector<std::optional<std::vector<int>>> fxPaths;
    bool listening = false;
};
