/*
 * Answers overlap and ray queries against the colliders that PhysicsWorld lists as taking part,
 * and hands settings, stepping and reset on to that shared world. A query checks its input, then
 * turns its extent into a Reach, an interval compared with each listed collider's own before any
 * closer test. Both overlap queries end in Collect, which goes on to bounding spheres and exact
 * shapes; Raycast walks its list itself and shortens the search with every hit it takes. Nothing
 * is kept here between calls, as the state lives in PhysicsWorld.
 */
#include "platform/physics/Physics.h"

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/SameBits.h"
#include "platform/engine/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/ShapeOverlap.h"
#include "platform/physics/ShapeRaycast.h"

#include <cmath>

namespace engine {
namespace {

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool SeesTriggers(TriggerQuery triggers) {
    if (triggers == TriggerQuery::UseGlobal) return PhysicsWorld::Instance().queriesHitTriggers;
    return triggers == TriggerQuery::Collide;
}

// Only for colliders that take part.
bool Accepts(const PhysicsWorld::Taking& taking, LayerMask layerMask, bool seeTriggers) {
    return (seeTriggers || !taking.collider->isTrigger()) && layerMask.Contains(taking.layer);
}

glm::mat3 AxesOf(const glm::quat& rotation) {
    // Most queries pass the unturned quaternion: its matrix is the
    // identity, to the bit, without the square root and the division.
    if (SameBits(rotation, glm::quat(1.0f, 0.0f, 0.0f, 0.0f))) return glm::mat3(1.0f);
    const float length = glm::length(rotation);
    // Written as a negation so that a NaN length also falls back to unturned axes, like a zero
    // quaternion. Anything else is scaled to unit length, as the cast needs: (0, 0, 0, 2) turns
    // like (0, 0, 0, 1).
    if (!(length > 1e-6f) || !std::isfinite(length)) return glm::mat3(1.0f);
    return glm::mat3_cast(rotation / length);
}

// The exact test of a query against a collider's shape, each pair as the
// shape overlap answers it.
bool Meets(const Sphere& query, const WorldShape& shape) {
    if (const auto* box = std::get_if<OrientedBox>(&shape)) return Overlaps(*box, query);
    // Whatever is not a box is taken to be a sphere, so a further kind of shape needs its own
    // branch here and in the box version below.
    return Overlaps(query, *std::get_if<Sphere>(&shape));
}

bool Meets(const OrientedBox& query, const WorldShape& shape) {
    if (const auto* box = std::get_if<OrientedBox>(&shape)) return Overlaps(query, *box);
    return Overlaps(query, *std::get_if<Sphere>(&shape));
}

// Shared by the overlap queries: first come, first written, until full.
// `queryBounds` is the smallest sphere around the query.
template <class Shape>
int Collect(const Shape& query, const Sphere& queryBounds, std::span<Collider*> results, LayerMask layerMask,
            TriggerQuery triggers) {
    // The loop tests for a full span only after writing, so an empty one must never get that far.
    if (results.empty()) return 0;
    const bool seeTriggers = SeesTriggers(triggers);
    std::size_t count = 0;
    PhysicsWorld& world = PhysicsWorld::Instance();
    const Reach reach = Reach::Of(queryBounds);
    const std::vector<PhysicsWorld::Taking>& list = world.TakingPartNear(layerMask, reach);
    const bool sifted = world.Sifted(list);
    const Reach* const reaches = world.reaches();
    for (const PhysicsWorld::Taking& taking : list) {
        // Reaches are indexed by the collider's slot, not by its position in the list.
        if (!reaches[taking.slot].Meets(reach)) continue;
        if (!seeTriggers && taking.collider->isTrigger()) continue;
        if (!sifted && !layerMask.Contains(taking.layer)) continue;
        Collider& collider = *taking.collider;
        // Both bounds must enclose their shapes fully, or a true overlap would be dropped before
        // the exact test.
        if (!Overlaps(queryBounds, QuickBounds(collider))) continue;
        if (!Meets(query, collider.worldShape())) continue;
        results[count++] = &collider;
        if (count == results.size()) break;
    }
    return static_cast<int>(count);
}

}  // namespace

int Physics::OverlapBox(const glm::vec3& center, const glm::vec3& halfExtents, std::span<Collider*> results,
                        const glm::quat& rotation, LayerMask layerMask, TriggerQuery triggers) {
    if (!Finite(center) || !Finite(halfExtents)) {
        Log::Warning("Physics", "OverlapBox with a non-finite centre or size finds nothing");
        return 0;
    }
    // Negative half extents count by their size: (-1, 2, 3) gives the same box as (1, 2, 3).
    const OrientedBox box{center, glm::abs(halfExtents), AxesOf(rotation)};
    return Collect(box, BoundingSphere(box), results, layerMask, triggers);
}

int Physics::OverlapSphere(const glm::vec3& center, float radius, std::span<Collider*> results, LayerMask layerMask,
                           TriggerQuery triggers) {
    if (!Finite(center) || !std::isfinite(radius)) {
        Log::Warning("Physics", "OverlapSphere with a non-finite centre or radius finds nothing");
        return 0;
    }
    const Sphere sphere{center, std::fabs(radius)};
    return Collect(sphere, sphere, results, layerMask, triggers);
}

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& hit,
                      LayerMask layerMask, TriggerQuery triggers) {
    const float length = glm::length(direction);
    // The negated comparisons also turn away NaN, while an infinite maxDistance passes. On any
    // false return, hit is left untouched.
    if (!Finite(origin) || !(length > 1e-9f) || !std::isfinite(length) || !(maxDistance >= 0.0f)) return false;
    // With a unit direction, distances are in world units: direction (0, 0, 5) and maxDistance 10
    // still search 10 units, not 50.
    const glm::vec3 unit = direction / length;
    const bool seeTriggers = SeesTriggers(triggers);
    bool found = false;
    float nearest = maxDistance;
    PhysicsWorld& world = PhysicsWorld::Instance();
    const std::vector<PhysicsWorld::Taking>& list = world.TakingPartIn(layerMask);
    // A hit lies on the segment and in the collider's reach: a collider whose
    // reach misses the segment's is never hit, so the answer stays the same.
    const float half = std::isfinite(maxDistance) ? maxDistance * 0.5f : 0.0f;
    // The sphere around the segment's middle covers it end to end: for maxDistance 10 it sits 5
    // along the ray with radius 5. An endless ray has no middle, so its reach meets every finite
    // one.
    const Reach reach = std::isfinite(maxDistance) ? Reach::Of(Sphere{origin + unit * half, half})
                                                   : Reach{-INFINITY, INFINITY};
    const Reach* const reaches = world.reaches();
    for (const PhysicsWorld::Taking& taking : list) {
        if (!reaches[taking.slot].Meets(reach)) continue;
        if (!Accepts(taking, layerMask, seeTriggers)) continue;
        Collider& collider = *taking.collider;
        ShapeHit shapeHit;
        // Passing nearest as the limit narrows the search after each hit. The engine:: prefix is
        // needed because the member Raycast hides the free function of that name.
        if (!engine::Raycast(collider.worldShape(), origin, unit, nearest, shapeHit)) continue;
        // Strictly nearer only, so ties go to the earlier collider.
        if (found && shapeHit.distance >= nearest) continue;
        found = true;
        nearest = shapeHit.distance;
        hit = RaycastHit{&collider, origin + unit * shapeHit.distance, shapeHit.normal, shapeHit.distance};
    }
    return found;
}

glm::vec3 Physics::gravity() { return PhysicsWorld::Instance().gravity; }

void Physics::SetGravity(const glm::vec3& gravity) {
    // A non-finite gravity is ignored and the old value stays, since Step feeds it to the bodies
    // it moves.
    if (Finite(gravity)) PhysicsWorld::Instance().gravity = gravity;
}

bool Physics::queriesHitTriggers() { return PhysicsWorld::Instance().queriesHitTriggers; }

void Physics::SetQueriesHitTriggers(bool hit) { PhysicsWorld::Instance().queriesHitTriggers = hit; }

void Physics::Step(float deltaTime) { PhysicsWorld::Instance().Step(deltaTime); }

void Physics::Install() {
    PhysicsWorld& world = PhysicsWorld::Instance();
    Application& app = Application::Instance();
    // Calling again while the system is still registered does nothing, so the world never steps
    // twice per fixed step; once the loop has dropped it, the stale id fails HasSystem and a new
    // system is added.
    if (world.systemId && app.HasSystem(*world.systemId)) return;
    world.systemId = app.AddSystem(FrameStage::FixedStep, [] { Step(Time::fixedDeltaTime()); });
}

// Colliders and bodies stay enlisted, and the system id is kept, so the frame loop goes on
// stepping the world.
void Physics::Reset() { PhysicsWorld::Instance().Reset(); }

}  // namespace engine
