#pragma once
// The game's door to the physics world: overlap queries and ray casts over
// the registered colliders, world settings, and the fixed-step hook.
//
// Overlap queries write at most results.size() colliders, in the order the
// colliders were created, and answer how many they wrote: with more
// overlaps than room, the first ones made win. Colliders that are disabled,
// on inactive objects or outside the layer mask are never answered.
#include "platform/physics/LayerMask.h"
#include "platform/physics/RaycastHit.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <limits>
#include <span>

namespace engine {

class Collider;

// Whether a query sees trigger colliders.
enum class TriggerQuery { UseGlobal, Ignore, Collide };

class Physics {
public:
    static int OverlapBox(const glm::vec3& center, const glm::vec3& halfExtents, std::span<Collider*> results,
                          const glm::quat& rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
                          LayerMask layerMask = LayerMask::Everything(),
                          TriggerQuery triggers = TriggerQuery::UseGlobal);
    static int OverlapSphere(const glm::vec3& center, float radius, std::span<Collider*> results,
                             LayerMask layerMask = LayerMask::Everything(),
                             TriggerQuery triggers = TriggerQuery::UseGlobal);
    // The nearest surface the ray enters within maxDistance; on a tie the
    // earlier-made collider. Rays starting inside a shape pass out of it.
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& hit,
                        LayerMask layerMask = LayerMask::Everything(),
                        TriggerQuery triggers = TriggerQuery::UseGlobal);
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                        float maxDistance = std::numeric_limits<float>::infinity(),
                        LayerMask layerMask = LayerMask::Everything()) {
        return Raycast(origin, direction, maxDistance, hit, layerMask);
    }

    // Pulls on bodies that use gravity; (0, -9.81, 0) to begin with.
    static glm::vec3 gravity();
    static void SetGravity(const glm::vec3& gravity);
    // What TriggerQuery::UseGlobal means; true to begin with.
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);

    // One fixed step: bodies move, then trigger pairs begin and end.
    static void Step(float deltaTime);
    // Runs Step once per fixed step of the frame loop (after the components'
    // OnFixedStep); call again after a static reset dropped the loop's systems.
    static void Install();
    // Settings back to the defaults, pairs forgotten; for tests.
    static void Reset();
};

}  // namespace engine
