#pragma once
// The physics world's state behind the Physics facade: registered colliders
// and bodies, trigger pairs and settings. Main thread only.
#include "platform/physics/LayerMask.h"
#include "platform/physics/ObjectRegistry.h"
#include "platform/physics/TriggerTracker.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace engine {

class Collider;
class Rigidbody;

class PhysicsWorld {
public:
    static constexpr glm::vec3 kDefaultGravity{0.0f, -9.81f, 0.0f};

    static PhysicsWorld& Instance();

    // Bodies move in creation order, then trigger pairs are brought up to date.
    void Step(float deltaTime);
    // Settings back to their defaults, pairs forgotten without exits. The
    // registries stay: they drop destroyed objects by themselves.
    void Reset();

    // The colliders that take part (enabled, on active objects), in creation
    // order, with their layers. Rebuilt only when something was made,
    // destroyed, switched or moved to another layer since the last call.
    struct Taking {
        Collider* collider;
        int layer;
    };
    const std::vector<Taking>& TakingPart();
    // Those of them a query with this mask can see, still in creation
    // order: a one-layer mask (the ball's note and spot probes) gets only
    // its layer's colliders, any other mask all of them.
    const std::vector<Taking>& TakingPartIn(LayerMask mask);

    ObjectRegistry<Collider> colliders;
    ObjectRegistry<Rigidbody> bodies;
    TriggerTracker triggers;
    glm::vec3 gravity = kDefaultGravity;
    bool queriesHitTriggers = true;
    std::optional<std::uint64_t> systemId;

private:
    PhysicsWorld() = default;

    std::vector<Taking> takingPart_;
    std::array<std::vector<Taking>, LayerMask::kLayerCount> takingOnLayer_;
    std::uint64_t takingStamp_ = 0;
};

}  // namespace engine
