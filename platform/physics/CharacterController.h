#pragma once
// Moves its object as a sphere through the solid colliders: blocked by
// them, sliding along them, passing through triggers. It is a collider
// itself (solid, on its object's layer), and it sets off triggers.
#include "platform/physics/Collider.h"
#include "platform/physics/CollisionFlags.h"
#include "platform/physics/LayerMask.h"

#include <cstdint>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace engine {

struct SphereContact;

class CharacterController final : public Collider {
public:
    CharacterController() { isController_ = true; }
    CharacterController(const CharacterController& other);

    std::unique_ptr<Component> Clone() const override { return std::make_unique<CharacterController>(*this); }
    WorldShape worldShape() const override;
    // The sphere itself, without a shape made and taken apart around it:
    // the world asks for it whenever the ball moved.
    Sphere worldBounds() const override;

    // Moves by motion, stopped and turned by the solid colliders in the way,
    // and reports what it touched. Does nothing while disabled or inactive.
    CollisionFlags Move(const glm::vec3& motion);
    // Touched something below during the last move.
    bool isGrounded() const { return HasFlag(flags_, CollisionFlags::Below); }
    CollisionFlags collisionFlags() const { return flags_; }

    const glm::vec3& center() const { return center_; }
    void SetCenter(const glm::vec3& center) {
        center_ = center;
        Reshaped();
    }
    float radius() const { return radius_; }
    void SetRadius(float radius) {
        radius_ = radius;
        Reshaped();
    }
    // Surfaces within this gap still count as touched, so a body resting on
    // a tile stays grounded while it rolls along it.
    float skinWidth = 0.02f;
    // Steepest surface, in degrees, that counts as ground; the same angle
    // from below counts as ceiling, anything between as a side.
    float slopeLimit = 45.0f;
    // Layers that block the move.
    LayerMask collisionMask = LayerMask::Everything();

private:
    // The sphere in world space, worked out again only once it changed:
    // inlined into the move and into each of the two above.
    const Sphere& KeptSphereInline() const;
    // The centre's offset and the radius worked out anew under `turn`.
    [[gnu::noinline]] void KeepFrame(std::uint64_t turn) const;
    // `length` is the motion's.
    void GatherObstacles(const Sphere& start, const glm::vec3& motion, float length);
    // What may block the move, in creation order.
    struct Obstacle {
        WorldShape shape;
        // A finite box with the world's axes, met by the plain offset.
        bool unturned = false;
        // Such a box's centre, negated half size and half size, each in four
        // lanes with a zero last: its gap is worked out lane by lane, each
        // load a whole aligned four.
        alignas(16) float lanes[3][4] = {};
        // What the shape was made from: a box met again in the next move,
        // with its transform, centre and size as they were, keeps it all.
        const Collider* collider = nullptr;
        std::uint64_t stamp = 0;
        glm::vec3 boxCenter{0.0f};
        glm::vec3 boxSize{0.0f};
        bool boxUnturned = false;
        bool finiteShape = false;
    };
    // The obstacle at `index` of this move, made from `collider`.
    const Obstacle& Take(std::size_t index, const Collider& collider);
    // Whether `obstacle` was made from `collider` as it stands now.
    static bool Holds(const Obstacle& obstacle, const Collider& collider);
    static void Make(Obstacle& obstacle, const Collider& collider);
    static float SeparationAt(const Obstacle& obstacle, const glm::vec3& position, float radius);
#if defined(__SSE2__)
    static bool LaneGap(const Obstacle& obstacle, __m128 place, __m128& gap, float& distance);
    static __m128 LaneNormal(const Obstacle& obstacle, __m128 gap, float distance);
#endif
    // The same for a position already in four lanes.
    static float SeparationAt(const Obstacle& obstacle, const glm::vec3& position, const float (&at)[4],
                              float radius);
    static SphereContact ContactAt(const Obstacle& obstacle, const glm::vec3& position, float radius);
    // Where the centre stands through a move: in four lanes with a zero
    // last where they serve, so no sub-step or push takes it apart.
#if defined(__SSE2__)
    using Place = __m128;
#else
    using Place = glm::vec3;
#endif
    Place PushOut(Place center, float radius, float floor);
    void NoteTouches(Place center, float radius, float floor);
    // Least upward normal that still counts as ground.
    float FloorLimit() const;
    // Only the normal's upward part tells what was touched.
    void AddFlag(float up, float floor);

    glm::vec3 center_{0.0f};
    float radius_ = 0.5f;
    CollisionFlags flags_ = CollisionFlags::None;
    // The move, the trigger pass and the world's reach each ask for the
    // sphere between two moves: it is kept while the transform, the centre
    // and the radius stay as they were, bit for bit.
    mutable std::uint64_t keptStamp_ = 0;
    mutable glm::vec3 keptCenter_{0.0f};
    mutable float keptRadius_ = 0.0f;
    mutable Sphere kept_;
    // The floor limit of the slope limit last asked with.
    mutable bool keptFloorSet_ = false;
    mutable float keptSlope_ = 0.0f;
    mutable float keptFloor_ = 0.0f;
    mutable bool keptFrame_ = false;
    // The transform's turn stamp the offset and radius were made under.
    mutable std::uint64_t keptTurn_ = 0;
    mutable glm::vec3 keptOffset_{0.0f};
    mutable float keptWorldRadius_ = 0.0f;
    // Reused between moves: no allocation once warmed up.
    std::vector<Obstacle> obstacles_;
};

}  // namespace engine
