#include "platform/physics/CharacterController.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/SameBits.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/ShapeOverlap.h"
#include "platform/physics/WorldFrame.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace engine {
namespace {

// Sub-steps no longer than this share of the radius never carry the centre
// through a thin tile between two checks.
constexpr float kStepShare = 0.5f;
constexpr int kMaxSubsteps = 256;
// Push-outs per sub-step: the deepest contact first, so a seam between two
// flush tiles reads as floor rather than an edge.
constexpr int kMaxPushes = 4;
constexpr float kMinRadius = 1e-3f;

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

#if defined(__SSE2__)
inline __m128 LanesOf(const glm::vec3& v) { return _mm_setr_ps(v.x, v.y, v.z, 0.0f); }

inline glm::vec3 PointOf(__m128 lanes) {
    float at[4];
    _mm_storeu_ps(at, lanes);
    return glm::vec3(at[0], at[1], at[2]);
}

inline float UpOf(__m128 lanes) { return _mm_cvtss_f32(_mm_shuffle_ps(lanes, lanes, _MM_SHUFFLE(1, 1, 1, 1))); }

// Keeps the last lane a zero, as a place taken from three floats has it.
inline __m128 FirstThree(__m128 lanes) {
    return _mm_and_ps(lanes, _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0)));
}

// All four lanes the same to the bit.
inline bool SameLanes(__m128 a, __m128 b) {
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_castps_si128(a), _mm_castps_si128(b))) == 0xFFFF;
}
#else
inline glm::vec3 LanesOf(const glm::vec3& v) { return v; }
inline glm::vec3 PointOf(const glm::vec3& v) { return v; }
#endif

inline shape_detail::BoxGap GapOf(bool unturned, const OrientedBox& box, const glm::vec3& position) {
    return unturned ? shape_detail::GapToUnturned(box, position) : shape_detail::GapTo(box, position);
}

}  // namespace

CharacterController::CharacterController(const CharacterController& other)
    : Collider(other),
      skinWidth(other.skinWidth),
      slopeLimit(other.slopeLimit),
      collisionMask(other.collisionMask),
      center_(other.center_),
      radius_(other.radius_) {
    isController_ = true;
}

[[gnu::always_inline]] inline const Sphere& CharacterController::KeptSphereInline() const {
    const Transform& own = transform();
    const std::uint64_t stamp = own.worldStamp();
    if (stamp == keptStamp_ && SameBits(keptCenter_, center_) && SameBits(keptRadius_, radius_))
        return kept_;
    const glm::mat4& matrix = own.localToWorldMatrix();
    const std::uint64_t turn = own.turnStamp();
    // A rolling ball only moves: while the turn and scale stay, which the
    // transform's turn stamp tells without a look at the matrix, so do the
    // centre's offset from the origin and the radius, the frame's product
    // kept as it was made.
    if (!keptFrame_ || turn != keptTurn_ || !SameBits(keptCenter_, center_) || !SameBits(keptRadius_, radius_))
        KeepFrame(turn);
    // As WorldFrame::Point adds the origin to the product.
    kept_ = Sphere{glm::vec3(matrix[3]) + keptOffset_, keptWorldRadius_};
    keptStamp_ = stamp;
    return kept_;
}

// Apart from the sphere's every working out: the frame seldom changes.
void CharacterController::KeepFrame(std::uint64_t turn) const {
    const WorldFrame frame = WorldFrame::Of(transform());
    keptOffset_ = frame.axes * (center_ * frame.scale);
    keptWorldRadius_ = std::max(kMinRadius, std::fabs(radius_) * frame.largestScale());
    keptTurn_ = turn;
    keptFrame_ = true;
    // Otherwise already as they stand.
    keptCenter_ = center_;
    keptRadius_ = radius_;
}

WorldShape CharacterController::worldShape() const { return KeptSphereInline(); }

Sphere CharacterController::worldBounds() const { return KeptSphereInline(); }

CollisionFlags CharacterController::Move(const glm::vec3& motion) {
    flags_ = CollisionFlags::None;
    if (!takesPart() || !Finite(motion)) return flags_;
    const Sphere start = KeptSphereInline();
    const float length = glm::length(motion);
    GatherObstacles(start, motion, length);

    const float reach = start.radius * kStepShare;
    const int steps = std::clamp(static_cast<int>(std::ceil(length / reach)), 1, kMaxSubsteps);
    const glm::vec3 step = motion / static_cast<float>(steps);
    // The slope limit cannot change during a move: its cosine is taken once.
    const float floor = FloorLimit();
    // Each lane's sum is the float sum of that coordinate, the last a zero.
    Place place = LanesOf(start.center);
#if defined(__SSE2__)
    const __m128 stride = LanesOf(step);
    for (int i = 0; i < steps; ++i) place = PushOut(_mm_add_ps(place, stride), start.radius, floor);
#else
    for (int i = 0; i < steps; ++i) place = PushOut(place + step, start.radius, floor);
#endif
    NoteTouches(place, start.radius, floor);

    const glm::vec3 position = PointOf(place);
    transform().SetPosition(transform().position() + (position - start.center));
    return flags_;
}

void CharacterController::GatherObstacles(const Sphere& start, const glm::vec3& motion, float length) {
    std::size_t count = 0;
    // Everything the sphere could touch anywhere along the move.
    const Sphere sweep{start.center + motion * 0.5f, length * 0.5f + start.radius + skinWidth};
    const GameObject* self = &gameObject();
    // From a finite start by finite steps past finite shapes, every place the
    // move takes stays finite: only then is an unturned box met by the offset.
    bool finite = Finite(start.center) && std::isfinite(start.radius);
    PhysicsWorld& world = PhysicsWorld::Instance();
    const Reach reach = Reach::Of(sweep);
    const std::vector<PhysicsWorld::Taking>& list = world.TakingPartNear(collisionMask, reach, this);
    const bool sifted = world.Sifted(list);
    const Reach* const reaches = world.reaches();
    for (const PhysicsWorld::Taking& taking : list) {
        if (!reaches[taking.slot].Meets(reach)) continue;
        const Collider& collider = *taking.collider;
        if (&collider == this || collider.isTrigger()) continue;
        if (!sifted && !collisionMask.Contains(taking.layer)) continue;
        if (&collider.gameObject() == self) continue;
        if (!Overlaps(sweep, QuickBounds(collider))) continue;
        const Obstacle& obstacle = Take(count++, collider);
        finite = finite && obstacle.finiteShape;
    }
    obstacles_.resize(count);
    for (Obstacle& obstacle : obstacles_) obstacle.unturned = finite && obstacle.boxUnturned;
}

// Mostly the very obstacles of the move before, in the same order; one that
// joins or leaves shifts the rest, which are then moved rather than made anew.
inline const CharacterController::Obstacle& CharacterController::Take(std::size_t index, const Collider& collider) {
    if (index == obstacles_.size()) {
        Make(obstacles_.emplace_back(), collider);
        return obstacles_.back();
    }
    Obstacle& here = obstacles_[index];
    if (Holds(here, collider)) return here;
    // Those past this place are the move before's still unclaimed.
    for (std::size_t later = index + 1; later < obstacles_.size(); ++later) {
        if (obstacles_[later].collider != &collider) continue;
        if (!Holds(obstacles_[later], collider)) break;
        std::swap(here, obstacles_[later]);
        return here;
    }
    // The one standing here may be claimed further on.
    if (here.collider != nullptr) obstacles_.push_back(here);
    Obstacle& made = obstacles_[index];
    Make(made, collider);
    return made;
}

inline bool CharacterController::Holds(const Obstacle& obstacle, const Collider& collider) {
    if (obstacle.collider != &collider || !collider.isBox()) return false;
    // The very inputs the box keeps its own world shape by.
    const auto& box = static_cast<const BoxCollider&>(collider);
    return obstacle.stamp == collider.gameObject().transform().worldStamp() &&
           SameBits(obstacle.boxCenter, box.center()) && SameBits(obstacle.boxSize, box.size());
}

void CharacterController::Make(Obstacle& obstacle, const Collider& collider) {
    obstacle.shape = collider.worldShape();
    obstacle.collider = &collider;
    if (collider.isBox()) {
        const auto& box = static_cast<const BoxCollider&>(collider);
        obstacle.stamp = collider.gameObject().transform().worldStamp();
        obstacle.boxCenter = box.center();
        obstacle.boxSize = box.size();
    } else {
        // Never held: another kind is made anew each move.
        obstacle.collider = nullptr;
    }
    if (const auto* box = std::get_if<OrientedBox>(&obstacle.shape)) {
        obstacle.boxUnturned = shape_detail::Unturned(*box);
        for (int axis = 0; axis < 3; ++axis) {
            obstacle.lanes[0][axis] = box->center[axis];
            // Negation is exact: the clamp's low corner as GapTo makes it.
            obstacle.lanes[1][axis] = -box->halfExtents[axis];
            obstacle.lanes[2][axis] = box->halfExtents[axis];
        }
        obstacle.finiteShape = Finite(box->center) && Finite(box->halfExtents);
    } else {
        const auto& sphere = *std::get_if<Sphere>(&obstacle.shape);
        obstacle.boxUnturned = false;
        obstacle.finiteShape = Finite(sphere.center) && std::isfinite(sphere.radius);
    }
}

// Both from where the centre stands against a box, worked out alike, so the
// deepest obstacle's contact has the very gap it was picked by.
inline float CharacterController::SeparationAt(const Obstacle& obstacle, const glm::vec3& position, float radius) {
    if (const auto* box = std::get_if<OrientedBox>(&obstacle.shape))
        return shape_detail::BoxSeparation(*box, GapOf(obstacle.unturned, *box, position), radius);
    return SeparationOf(obstacle.shape, Sphere{position, radius});
}

#if defined(__SSE2__)
// GapToUnturned's gap four lanes at a time: each lane's subtraction, clamp
// (glm's max then min, operands in its order) and square are the very
// operations it does one float at a time, and the squares are summed as its
// dot product sums them. False for a centre inside, the rare case left to it.
// Always inline, as the normal below: a call for each obstacle looked at
// would cost about as much as the work.
[[gnu::always_inline]] inline bool CharacterController::LaneGap(const Obstacle& obstacle, __m128 place, __m128& gap,
                                                               float& distance) {
    const __m128 local = _mm_sub_ps(place, _mm_load_ps(obstacle.lanes[0]));
    // glm::max(x, y) is (x < y) ? y : x, and glm::min(x, y) is (y < x) ? y : x.
    const __m128 raised = _mm_max_ps(_mm_load_ps(obstacle.lanes[1]), local);
    const __m128 closest = _mm_min_ps(_mm_load_ps(obstacle.lanes[2]), raised);
    gap = _mm_sub_ps(local, closest);
    const __m128 square = _mm_mul_ps(gap, gap);
    // Summed in the first lane, where the root is then taken as it stands.
    const __m128 distanceSq =
        _mm_add_ss(_mm_add_ss(square, _mm_shuffle_ps(square, square, 1)), _mm_movehl_ps(square, square));
    if (!(_mm_cvtss_f32(distanceSq) > shape_detail::kOutsideSq)) return false;
    // The one rounding of the square root, without the library's check for
    // a negative, which a sum of squares never is.
    distance = _mm_cvtss_f32(_mm_sqrt_ss(distanceSq));
    return true;
}

// BoxContact's outside normal, lane by lane in its order: the axes times the
// gap over its length.
[[gnu::always_inline]] inline __m128 CharacterController::LaneNormal(const Obstacle& obstacle, __m128 gap,
                                                                   float distance) {
    const glm::mat3& axes = std::get_if<OrientedBox>(&obstacle.shape)->axes;
    const __m128 unit = _mm_div_ps(gap, _mm_set1_ps(distance));
    const __m128 x = _mm_shuffle_ps(unit, unit, _MM_SHUFFLE(0, 0, 0, 0));
    const __m128 y = _mm_shuffle_ps(unit, unit, _MM_SHUFFLE(1, 1, 1, 1));
    const __m128 z = _mm_shuffle_ps(unit, unit, _MM_SHUFFLE(2, 2, 2, 2));
    // The third column read from within the matrix, then moved down a lane.
    const __m128 third = _mm_loadu_ps(&axes[1][2]);
    __m128 normal = _mm_mul_ps(_mm_loadu_ps(&axes[0][0]), x);
    normal = _mm_add_ps(normal, _mm_mul_ps(_mm_loadu_ps(&axes[1][0]), y));
    return _mm_add_ps(normal, _mm_mul_ps(_mm_shuffle_ps(third, third, _MM_SHUFFLE(3, 3, 2, 1)), z));
}
#endif

inline float CharacterController::SeparationAt(const Obstacle& obstacle, const glm::vec3& position,
                                               const float (&at)[4], float radius) {
#if defined(__SSE2__)
    __m128 gap;
    float distance;
    if (obstacle.unturned && LaneGap(obstacle, _mm_loadu_ps(at), gap, distance)) return distance - radius;
#else
    (void)at;
#endif
    return SeparationAt(obstacle, position, radius);
}

inline SphereContact CharacterController::ContactAt(const Obstacle& obstacle, const glm::vec3& position,
                                                    float radius) {
    if (const auto* box = std::get_if<OrientedBox>(&obstacle.shape))
        return shape_detail::BoxContact(*box, GapOf(obstacle.unturned, *box, position), radius);
    return ContactOf(obstacle.shape, Sphere{position, radius});
}

// Inline into the move's one call: a move runs a push-out or two, and the
// call's own upkeep was a good share of each. A push that leaves the place
// as it was, to the bit, is the last: each push after it would start from
// the same place, take the same deepest the same way and set the same flag
// again. At rest on a tile the push after the first mostly ends so, a
// rounding short of the surface.
[[gnu::always_inline]] inline CharacterController::Place CharacterController::PushOut(Place place, float bodyRadius,
                                                                                     float floor) {
    for (int push = 0; push < kMaxPushes; ++push) {
        // Only the deepest obstacle's normal is ever used: the others give
        // their gap alone.
        const Obstacle* deepest = nullptr;
        float deepestSeparation = 0.0f;
#if defined(__SSE2__)
        // The deepest's gap and distance where the lanes gave them: its
        // contact is then made from them rather than worked out again.
        __m128 deepestGap = _mm_setzero_ps();
        float deepestDistance = -1.0f;
        for (const Obstacle& obstacle : obstacles_) {
            __m128 gap = _mm_setzero_ps();
            float distance = -1.0f;
            float separation;
            if (obstacle.unturned && LaneGap(obstacle, place, gap, distance)) {
                // A difference of two floats is below zero just when the
                // first is below the second.
                if (!(distance < bodyRadius)) continue;
                separation = distance - bodyRadius;
            } else {
                separation = SeparationAt(obstacle, PointOf(place), bodyRadius);
            }
            if (separation < 0.0f && (deepest == nullptr || separation < deepestSeparation)) {
                deepest = &obstacle;
                deepestSeparation = separation;
                deepestGap = gap;
                deepestDistance = distance;
            }
        }
        if (deepest == nullptr) break;
        if (deepestDistance >= 0.0f) {
            // Pushed out by the separation along the normal, lane by lane.
            const __m128 normal = LaneNormal(*deepest, deepestGap, deepestDistance);
            const __m128 before = place;
            place = FirstThree(_mm_add_ps(place, _mm_mul_ps(normal, _mm_set1_ps(-deepestSeparation))));
            AddFlag(UpOf(normal), floor);
            if (SameLanes(place, before)) break;
            continue;
        }
        glm::vec3 position = PointOf(place);
#else
        glm::vec3& position = place;
        const float at[4] = {position.x, position.y, position.z, 0.0f};
        for (const Obstacle& obstacle : obstacles_) {
            const float separation = SeparationAt(obstacle, position, at, bodyRadius);
            if (separation < 0.0f && (deepest == nullptr || separation < deepestSeparation)) {
                deepest = &obstacle;
                deepestSeparation = separation;
            }
        }
        if (deepest == nullptr) break;
#endif
        const SphereContact contact = ContactAt(*deepest, position, bodyRadius);
        const glm::vec3 before = position;
        position += contact.normal * -contact.separation;
        AddFlag(contact.normal.y, floor);
#if defined(__SSE2__)
        place = LanesOf(position);
#endif
        if (SameBits(position, before)) break;
    }
    return place;
}

// Inline as the push-out is: once a move, and most of it the call's upkeep.
[[gnu::always_inline]] inline void CharacterController::NoteTouches(Place place, float bodyRadius, float floor) {
    const float gap = std::max(0.0f, skinWidth);
    const glm::vec3 position = PointOf(place);
#if !defined(__SSE2__)
    const float at[4] = {position.x, position.y, position.z, 0.0f};
#endif
    for (const Obstacle& obstacle : obstacles_) {
#if defined(__SSE2__)
        __m128 lanes;
        float distance;
        if (obstacle.unturned && LaneGap(obstacle, place, lanes, distance)) {
            // The contact's separation and normal from the same lanes.
            if (!(distance - bodyRadius <= gap)) continue;
            AddFlag(UpOf(LaneNormal(obstacle, lanes, distance)), floor);
            continue;
        }
        // The gap alone is the contact's to the bit: most obstacles met
        // along the way stand clear of where the move ends.
        if (!(SeparationAt(obstacle, position, bodyRadius) <= gap)) continue;
#else
        if (!(SeparationAt(obstacle, position, at, bodyRadius) <= gap)) continue;
#endif
        const SphereContact contact = ContactAt(obstacle, position, bodyRadius);
        if (contact.separation <= gap) AddFlag(contact.normal.y, floor);
    }
}

float CharacterController::FloorLimit() const {
    // Kept while the limit stays as it was, bit for bit: a cosine a move is dear.
    if (!keptFloorSet_ || !SameBits(keptSlope_, slopeLimit)) {
        keptFloor_ = std::cos(glm::radians(std::clamp(slopeLimit, 0.0f, 90.0f)));
        keptSlope_ = slopeLimit;
        keptFloorSet_ = true;
    }
    return keptFloor_;
}

void CharacterController::AddFlag(float up, float floor) {
    if (up >= floor && up > 0.0f) flags_ |= CollisionFlags::Below;
    else if (up <= -floor && up < 0.0f) flags_ |= CollisionFlags::Above;
    else flags_ |= CollisionFlags::Sides;
}

}  // namespace engine
