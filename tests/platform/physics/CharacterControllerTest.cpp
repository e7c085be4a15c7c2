/*
 * Drives CharacterController through scripted moves and checks where the ball ends up, which flags
 * it reports and whether it counts as grounded. Some cases use numbers worked out by hand, such as
 * a ball of radius 0.5 held at z = 2.0 by a face at z = 2.5. Others replay each move in PlainMove,
 * a slow reference that walks a given list of shapes, and compare position and flags exactly.
 * Several cases move the ball once before they change the scene, so that anything kept from the
 * earlier move would show up as a wrong result in the next.
 */
#include "PhysicsTestKit.h"

#include "platform/physics/CharacterController.h"
#include "platform/physics/ShapeOverlap.h"

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using engine::CharacterController;
using engine::CollisionFlags;
using engine::GameObject;
using engine::HasFlag;
using physics_test::PhysicsTest;

constexpr float kFrame = 1.0f / 60.0f;
// 12 units a second over one frame is 0.2 units. That is more than the 0.02 skin, so a resting
// ball is driven into its floor and pushed out again, and less than half the radius, so the plain
// move takes a pure fall of this size in one step.
constexpr float kFall = 12.0f * kFrame;  // constant-speed fall, as the ball does

class CharacterControllerTest : public PhysicsTest {
protected:
    // Road tiles 10 wide and 1 long, top face at y = 0, covering z in [-0.5, count - 0.5].
    void LayRoad(int count) {
        // Tile i is centred on z = i and reaches half a unit either way, so neighbours meet
        // without a gap: tile 0 ends at z = 0.5, where tile 1 begins. These seams are what the
        // rolling cases run over.
        for (int i = 0; i < count; ++i) {
            Box("tile" + std::to_string(i), {0.0f, -0.1f, static_cast<float>(i)}, {10.0f, 0.2f, 1.0f});
        }
    }

    // The object is placed before the controller is added, so the component starts out at the
    // wanted position. Radius and slope limit keep their defaults, and the numbers in the cases
    // count on a radius of 0.5: on a top face at y = 0 the ball rests with its centre at y = 0.5.
    CharacterController* MakeBall(const glm::vec3& position) {
        GameObject* object = GameObject::Create("ball");
        object->transform().SetPosition(position);
        return object->AddComponent<CharacterController>();
    }

    static glm::vec3 At(const CharacterController& c) { return c.transform().position(); }
};

// The move worked out one obstacle and one float at a time, over every solid
// shape given, in creation order.
struct PlainMove {
    // The shape is a copy taken when the obstacle is added, and so is the answer to whether the
    // box is unturned. A test that changes a collider afterwards has to fill the list anew, or the
    // reference would still meet the old shape.
    struct Obstacle {
        engine::WorldShape shape;
        bool unturned;
    };
    // Order counts here: of two obstacles at the same depth the earlier one does the pushing, so
    // the list has to be filled in the order in which the colliders were made.
    std::vector<Obstacle> obstacles;
    float radius = 0.5f;
    float skin = 0.02f;
    // The smallest upward part of a contact normal that still counts as ground, about 0.707. A
    // steeper surface has a smaller n.y: at 30 degrees it is 0.866 and passes, at 60 degrees it is
    // 0.5 and does not.
    float floor = std::cos(glm::radians(45.0f));
    CollisionFlags flags = CollisionFlags::None;

    // Two ways to work out the same gap can round differently, and the results are compared to the
    // bit. The flag stored with the obstacle therefore decides which function is used, instead of
    // sending each box through the general one.
    static engine::shape_detail::BoxGap GapOf(const Obstacle& o, const engine::OrientedBox& box, const glm::vec3& p) {
        return o.unturned ? engine::shape_detail::GapToUnturned(box, p) : engine::shape_detail::GapTo(box, p);
    }
    // Negative when the ball overlaps the obstacle. Move asks this of each obstacle in every push,
    // and asks ContactAt for the normal only where it needs one: for the deepest obstacle, and
    // once for each after the last step.
    float SeparationAt(const Obstacle& o, const glm::vec3& p) const {
        if (const auto* box = std::get_if<engine::OrientedBox>(&o.shape))
            return engine::shape_detail::BoxSeparation(*box, GapOf(o, *box, p), radius);
        return engine::SeparationOf(o.shape, engine::Sphere{p, radius});
    }
    engine::SphereContact ContactAt(const Obstacle& o, const glm::vec3& p) const {
        if (const auto* box = std::get_if<engine::OrientedBox>(&o.shape))
            return engine::shape_detail::BoxContact(*box, GapOf(o, *box, p), radius);
        return engine::ContactOf(o.shape, engine::Sphere{p, radius});
    }
    // Sorts one contact by its normal. The extra tests against zero keep a level normal, n.y = 0,
    // among the sides even if the floor value were zero. Flags add up over a move, so a ball in a
    // corner can report Below and Sides together.
    void Flag(const glm::vec3& n) {
        if (n.y >= floor && n.y > 0.0f) flags |= CollisionFlags::Below;
        else if (n.y <= -floor && n.y < 0.0f) flags |= CollisionFlags::Above;
        else flags |= CollisionFlags::Sides;
    }
    // The centre after the move from `start`.
    glm::vec3 Move(const glm::vec3& start, const glm::vec3& motion) {
        flags = CollisionFlags::None;
        const float length = glm::length(motion);
        // Each step is at most half a radius long, 0.25 here, so the ball cannot jump over
        // something thin. A fall of 3 becomes 12 steps, and a move of 0.2 down and 0.18 ahead,
        // 0.269 long, becomes 2. No motion still gives one step, which pushes the ball out of
        // whatever it already overlaps, and 256 caps the work.
        const int steps = std::clamp(static_cast<int>(std::ceil(length / (radius * 0.5f))), 1, 256);
        const glm::vec3 step = motion / static_cast<float>(steps);
        glm::vec3 p = start;
        for (int i = 0; i < steps; ++i) {
            p += step;
            // Pushing out of one obstacle can drive the ball into its neighbour, so the search
            // starts over after each push. After four pushes the step ends even if some overlap
            // remains, and the next step goes on from there.
            for (int push = 0; push < 4; ++push) {
                const Obstacle* deepest = nullptr;
                float depth = 0.0f;
                for (const Obstacle& o : obstacles) {
                    const float s = SeparationAt(o, p);
                    // Strictly less, so an equal depth leaves the earlier obstacle in place. A
                    // separation of exactly zero is touching, not overlapping, and causes no push.
                    if (s < 0.0f && (deepest == nullptr || s < depth)) {
                        deepest = &o;
                        depth = s;
                    }
                }
                if (deepest == nullptr) break;
                const engine::SphereContact c = ContactAt(*deepest, p);
                // The separation is negative here, so the ball moves out along the normal by just
                // the depth: at -0.2 over a floor it rises by 0.2. Motion along the surface is
                // left alone, which is what makes the ball slide.
                p += c.normal * -c.separation;
                Flag(c.normal);
            }
        }
        // A ball that only touches a surface is never pushed, so the loop above would report
        // nothing for it. This pass flags each surface within the skin at the final place, and
        // that is how a ball rolling level over a floor still gets Below.
        for (const Obstacle& o : obstacles) {
            const engine::SphereContact c = ContactAt(o, p);
            if (c.separation <= skin) Flag(c.normal);
        }
        return p;
    }
};

// Compares the stored bytes, so 0.0 and -0.0 differ, which == on floats would treat as equal.
bool SameBits(const glm::vec3& a, const glm::vec3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// However the controller sifts and lines up its work, every place it takes
// the ball to and every flag is the plain push-out's, to the bit: over
// seams, onto a plate with no height, into a wall, a slope and a sphere,
// from deep inside a box, and with zeros of either sign.
TEST_F(CharacterControllerTest, MovesToTheBitAsThePlainPushOut) {
    std::vector<engine::Collider*> solids;
    for (int lane = -2; lane <= 2; ++lane) {
        for (int row = 0; row < 12; ++row) {
            // Rows 3 and 8 stand 0.25 higher than the rest, which gives the ball edges to run
            // against and drop from. Row 3 is centred on z = 4.5 and spans 3.75 to 5.25.
            const float lift = (row % 5 == 3) ? 0.25f : 0.0f;
            solids.push_back(Box("tile", {static_cast<float>(lane), -0.1f + lift, static_cast<float>(row) * 1.5f},
                                 {1.0f, 0.2f, 1.5f}));
        }
    }
    solids.push_back(Box("plate", {-0.0f, 0.0f, 20.0f}, {6.0f, 0.0f, 3.0f}));
    solids.push_back(Box("wall", {0.0f, 1.0f, 24.0f}, {6.0f, 2.0f, 0.5f}));
    engine::BoxCollider* slope = Box("slope", {3.0f, 0.0f, 6.0f}, {2.0f, 1.0f, 4.0f});
    slope->transform().SetRotation(glm::angleAxis(glm::radians(25.0f), glm::vec3(0.0f, 0.0f, 1.0f)));
    solids.push_back(slope);
    solids.push_back(Ball("knob", {-1.0f, 0.3f, 9.0f}, 0.4f));
    solids.push_back(Box("block", {0.4f, 0.3f, 13.0f}, {0.6f, 0.9f, 0.6f}));

    PlainMove plain;
    for (engine::Collider* solid : solids) {
        // The shapes are read once for the whole test, which holds because nothing but the ball
        // moves after this point.
        const engine::WorldShape shape = solid->worldShape();
        const auto* box = std::get_if<engine::OrientedBox>(&shape);
        plain.obstacles.push_back({shape, box != nullptr && engine::shape_detail::Unturned(*box)});
    }
    // Straight on, weaving across the lane seams, and wide over the road's edges.
    for (const auto& [startX, weave] : {std::pair{-0.0f, 0.06f}, {0.0f, 0.06f}, {0.37f, 0.2f}, {-1.0f, 0.45f}}) {
        SCOPED_TRACE(startX);
        CharacterController* ball = MakeBall({startX, 0.5f, -0.0f});
        for (int frame = 0; frame < 150; ++frame) {
            const float t = static_cast<float>(frame);
            // The mix is meant to visit each branch of the move: sideways drift that is -0.0 in
            // every ninth frame, a jump of 0.9 in frames 7, 47, 87 and 127, and a step back of 0.4
            // in frames 30, 61, 92 and 123. The jump is longer than 0.75 and so takes at least
            // four steps.
            const glm::vec3 motion{frame % 9 == 0 ? -0.0f : weave * std::sin(t * 0.3f),
                                   frame % 40 == 7 ? 0.9f : -kFall, frame % 31 == 30 ? -0.4f : 0.18f};
            // Position and sphere both have to be read before the controller moves, since its move
            // changes them.
            const glm::vec3 before = At(*ball);
            const engine::Sphere start = std::get<engine::Sphere>(ball->worldShape());
            const glm::vec3 centre = plain.Move(start.center, motion);
            const CollisionFlags flags = ball->Move(motion);
            ASSERT_EQ(flags, plain.flags) << "frame " << frame;
            // The object is expected to shift by the distance its sphere's centre travelled.
            // Writing the sum in this form matters, because another order of the same additions
            // could round to other bits.
            ASSERT_TRUE(SameBits(At(*ball), before + (centre - start.center)))
                << "frame " << frame << " at " << At(*ball).x << " " << At(*ball).y << " " << At(*ball).z;
        }
        // A controller is a collider too. Left standing, this ball could get in the way of the
        // next one, while the plain move knows nothing of it.
        engine::Object::DestroyImmediate(&ball->gameObject());
    }
}

// The floor a ball rests on, changed between two moves in every way that
// places or sizes it, carries the ball in the next move exactly as a floor
// met for the first time would.
TEST_F(CharacterControllerTest, AFloorChangedUnderTheBallIsMetAsItNowStands) {
    GameObject* segment = GameObject::Create("segment");
    engine::BoxCollider* floor = Box("floor", {0.0f, -0.1f, 0.0f}, {4.0f, 0.2f, 4.0f});
    floor->transform().SetParent(&segment->transform(), true);
    // The changes pile up on one floor and are never undone, so each starts from the result of
    // those before: the floor is already raised when it is thickened, and the segment already
    // lowered when it is scaled.
    const std::pair<const char*, void (*)(engine::BoxCollider&)> changes[] = {
        {"nothing", [](engine::BoxCollider&) {}},
        {"raised",
         [](engine::BoxCollider& f) {
             f.transform().SetPosition(f.transform().position() + glm::vec3(0.0f, 0.05f, 0.0f));
         }},
        {"thickened", [](engine::BoxCollider& f) { f.SetSize({4.0f, 0.3f, 4.0f}); }},
        {"centre lifted", [](engine::BoxCollider& f) { f.SetCenter({0.0f, 0.04f, 0.0f}); }},
        {"segment lowered", [](engine::BoxCollider& f) { f.transform().parent()->SetPosition({0.0f, -0.08f, 0.0f}); }},
        {"segment scaled", [](engine::BoxCollider& f) { f.transform().parent()->SetLocalScale({1.0f, 1.5f, 1.0f}); }},
        {"tilted",
         [](engine::BoxCollider& f) { f.transform().SetRotation(glm::angleAxis(0.1f, glm::vec3(1.0f, 0.0f, 0.0f))); }},
        {"levelled", [](engine::BoxCollider& f) { f.transform().SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f)); }},
        {"nothing again", [](engine::BoxCollider&) {}},
    };
    CharacterController* ball = MakeBall({0.0f, 0.5f, 0.0f});
    PlainMove plain;
    const glm::vec3 motion{0.01f, -kFall, 0.02f};
    for (const auto& [change, apply] : changes) {
        SCOPED_TRACE(change);
        // This move meets the floor as the previous change left it. Only then is the next change
        // applied, so the second move would go wrong if it relied on what the first one found.
        ball->Move(motion);
        apply(*floor);
        const engine::WorldShape shape = floor->worldShape();
        plain.obstacles = {{shape, engine::shape_detail::Unturned(std::get<engine::OrientedBox>(shape))}};
        const glm::vec3 before = At(*ball);
        const engine::Sphere start = std::get<engine::Sphere>(ball->worldShape());
        const glm::vec3 centre = plain.Move(start.center, motion);
        ASSERT_EQ(ball->Move(motion), plain.flags);
        ASSERT_TRUE(SameBits(At(*ball), before + (centre - start.center))) << At(*ball).y;
    }
}

// Floors under the ball that join or leave between two moves shift the
// others in the move's work; each is still met as it now stands, and the
// move is the plain push-out over those taking part, to the bit.
TEST_F(CharacterControllerTest, FloorsJoiningOrLeavingBetweenMovesLeaveTheOthersAsTheyStand) {
    struct Case {
        const char* change;
        // Which of the three floors, made in this order, stand before and after.
        std::array<bool, 3> before;
        std::array<bool, 3> after;
        // The one raised along with the change, or none.
        int raised;
    };
    // The tops lie at y = -0.02, 0.0 and 0.01 in the order made, and a raised floor gains 0.03.
    // The change thus often decides which floor carries the ball: with the second raised its top
    // is at 0.03, above the third at 0.01. In the last case the first is raised to about 0.01,
    // level with the third that joins.
    const Case cases[] = {
        {"an earlier one joins", {false, true, true}, {true, true, true}, -1},
        {"an earlier one joins as the next is raised", {false, true, true}, {true, true, true}, 1},
        {"an earlier one leaves", {true, true, true}, {false, true, true}, -1},
        {"an earlier one leaves as the last is raised", {true, true, true}, {false, true, true}, 2},
        {"the middle one leaves as the last is raised", {true, true, true}, {true, false, true}, 2},
        {"two change places", {true, false, true}, {false, true, true}, 2},
        {"a later one joins as the first is raised", {true, false, false}, {true, false, true}, 0},
    };
    const glm::vec3 motion{0.01f, -kFall, 0.02f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        std::array<engine::BoxCollider*, 3> floors{
            Box("first", {0.3f, -0.12f, 0.2f}, {4.0f, 0.2f, 4.0f}),
            Box("second", {0.0f, -0.1f, 0.0f}, {4.0f, 0.2f, 4.0f}),
            Box("third", {-0.2f, -0.09f, -0.1f}, {4.0f, 0.2f, 3.0f}),
        };
        for (std::size_t i = 0; i < floors.size(); ++i) floors[i]->SetEnabled(c.before[i]);
        CharacterController* ball = MakeBall({0.0f, 0.5f, 0.0f});
        // Two moves let the ball settle on the floors of the first set before any of them joins,
        // leaves or is raised.
        ball->Move(motion);
        ball->Move(motion);
        for (std::size_t i = 0; i < floors.size(); ++i) floors[i]->SetEnabled(c.after[i]);
        if (c.raised >= 0) {
            engine::Transform& raised = floors[static_cast<std::size_t>(c.raised)]->transform();
            raised.SetPosition(raised.position() + glm::vec3(0.0f, 0.03f, 0.0f));
        }
        PlainMove plain;
        // Walks the floors in the order they were made and leaves out those switched off, so that
        // the reference holds just those taking part, in creation order.
        for (std::size_t i = 0; i < floors.size(); ++i) {
            if (!c.after[i]) continue;
            const engine::WorldShape shape = floors[i]->worldShape();
            plain.obstacles.push_back({shape, engine::shape_detail::Unturned(std::get<engine::OrientedBox>(shape))});
        }
        for (int move = 0; move < 3; ++move) {
            const glm::vec3 before = At(*ball);
            const engine::Sphere start = std::get<engine::Sphere>(ball->worldShape());
            const glm::vec3 centre = plain.Move(start.center, motion);
            ASSERT_EQ(ball->Move(motion), plain.flags) << "move " << move;
            ASSERT_TRUE(SameBits(At(*ball), before + (centre - start.center))) << "move " << move << " " << At(*ball).y;
        }
        engine::Object::DestroyImmediate(&ball->gameObject());
        for (engine::BoxCollider* floor : floors) engine::Object::DestroyImmediate(&floor->gameObject());
    }
}

TEST_F(CharacterControllerTest, RollsAlongFlatTilesGroundedAndOnTop) {
    LayRoad(4);
    CharacterController* ball = MakeBall({0.0f, 0.5f, 0.0f});
    for (int frame = 0; frame < 60; ++frame) {
        // 60 frames of 2.5 / 60 cover 2.5 units, which takes the ball over the seams at z = 0.5
        // and 1.5 and up to the one at 2.5, with the fall pressing it down all the way.
        const CollisionFlags flags = ball->Move({0.0f, -kFall, 2.5f * kFrame});
        ASSERT_TRUE(HasFlag(flags, CollisionFlags::Below)) << "frame " << frame;
        ASSERT_FALSE(HasFlag(flags, CollisionFlags::Sides)) << "frame " << frame;  // seams are no edges
        ASSERT_TRUE(ball->isGrounded());
        ASSERT_NEAR(At(*ball).y, 0.5f, 1e-4f) << "frame " << frame;
    }
    EXPECT_NEAR(At(*ball).z, 2.5f, 1e-3f);  // the seams took nothing off the forward motion
}

TEST_F(CharacterControllerTest, RestingBallMovingSidewaysStaysGrounded) {
    LayRoad(1);
    CharacterController* ball = MakeBall({0.0f, 0.5f, 0.0f});
    // The motion has no downward part, so the ball is never pushed out of the tile. It is grounded
    // only because the tile lies within the skin when the move ends.
    EXPECT_EQ(ball->Move({0.3f, 0.0f, 0.0f}), CollisionFlags::Below);
    EXPECT_NEAR(At(*ball).x, 0.3f, 1e-5f);
}

TEST_F(CharacterControllerTest, WalkingOffTheEdgeFalls) {
    LayRoad(3);  // the road ends at z = 2.5
    CharacterController* ball = MakeBall({0.0f, 0.5f, 1.5f});
    int firstAirborne = -1;
    for (int frame = 0; frame < 60; ++frame) {
        ball->Move({0.0f, -kFall, 0.1f});
        if (!ball->isGrounded() && firstAirborne < 0) firstAirborne = frame;
        // Once off the road the ball must stay airborne. A later contact, for instance with the
        // end face of the last tile, would fail here.
        if (firstAirborne >= 0) {
            ASSERT_FALSE(ball->isGrounded()) << "grounded again at frame " << frame;
        }
    }
    // Airborne once the centre is clear of the edge by about the radius.
    ASSERT_GE(firstAirborne, 0);
    // Frame 0 already ends at z = 1.6, hence the + 1. The latest allowed value, 3.1, is the edge
    // at 2.5 plus the radius plus one step; it is reached in frame 15, which leaves 44 frames of
    // falling by 0.2, or 8.8 units, well past the -5 asked for below.
    const float zWhenAirborne = 1.5f + 0.1f * static_cast<float>(firstAirborne + 1);
    EXPECT_GT(zWhenAirborne, 2.5f);  // not while the centre is still over the tile
    EXPECT_LE(zWhenAirborne, 2.5f + 0.5f + 0.1f);
    // Rolling over the edge nudges the ball forward a little, never back.
    EXPECT_GE(At(*ball).z, 7.5f - 1e-3f);
    EXPECT_LE(At(*ball).z, 7.5f + 0.5f);
    EXPECT_LT(At(*ball).y, -5.0f);
}

TEST_F(CharacterControllerTest, FrontFaceBlocksAndTheBallSlidesAlongIt) {
    LayRoad(3);
    // A step 1 high whose front face stands at z = 2.5.
    Box("step", {0.0f, 0.5f, 3.0f}, {10.0f, 1.0f, 1.0f});
    CharacterController* ball = MakeBall({0.0f, 0.5f, 1.0f});
    CollisionFlags flags = CollisionFlags::None;
    // The ball covers the one unit from z = 1 to 2 in ten frames and is pressed against the face
    // for the other twenty. Only the flags of the last move are kept, so they describe the ball in
    // the corner of floor and step.
    for (int frame = 0; frame < 30; ++frame) flags = ball->Move({0.05f, -kFall, 0.1f});

    EXPECT_TRUE(HasFlag(flags, CollisionFlags::Sides));
    EXPECT_TRUE(HasFlag(flags, CollisionFlags::Below));
    EXPECT_NEAR(At(*ball).z, 2.0f, 1e-3f);       // held at the face
    EXPECT_NEAR(At(*ball).x, 30 * 0.05f, 1e-3f);  // the sideways part goes on
    EXPECT_NEAR(At(*ball).y, 0.5f, 1e-3f);
}

TEST_F(CharacterControllerTest, SlidesDownAWallWithoutGround) {
    Box("wall", {0.0f, 0.0f, 1.0f}, {10.0f, 10.0f, 1.0f});  // face at z = 0.5
    CharacterController* ball = MakeBall({0.0f, 0.0f, 0.0f});
    // The ball starts just touching the face, so the forward half unit has to be undone entirely
    // while the full unit of fall remains.
    const CollisionFlags flags = ball->Move({0.0f, -1.0f, 0.5f});
    EXPECT_EQ(flags, CollisionFlags::Sides);
    EXPECT_FALSE(ball->isGrounded());
    EXPECT_NEAR(At(*ball).z, 0.0f, 1e-3f);
    EXPECT_NEAR(At(*ball).y, -1.0f, 1e-3f);
}

// A surface 30 degrees steep is ground under a limit above that and a side
// under one below it, whichever the limit was at the move before.
TEST_F(CharacterControllerTest, EachMoveReadsTheSlopeLimitItIsMadeWith) {
    engine::BoxCollider* slope = Box("slope", glm::vec3(0.0f), {10.0f, 1.0f, 10.0f});
    slope->transform().SetRotation(glm::angleAxis(glm::radians(30.0f), glm::vec3(0.0f, 0.0f, 1.0f)));
    CharacterController* ball = MakeBall({0.0f, 0.99f, 0.0f});
    // The normal of the slope has n.y = cos 30 = 0.866. Against cos 45 = 0.707 that is ground,
    // against cos 20 = 0.940 it is a side. Going back to 45 at the end shows that a limit is not
    // held over in either direction.
    for (const auto& [limit, ground] : {std::pair{45.0f, true}, {20.0f, false}, {45.0f, true}}) {
        ball->slopeLimit = limit;
        const CollisionFlags flags = ball->Move({0.0f, -0.05f, 0.0f});
        EXPECT_EQ(HasFlag(flags, CollisionFlags::Below), ground) << limit;
        EXPECT_EQ(HasFlag(flags, CollisionFlags::Sides), !ground) << limit;
    }
}

TEST_F(CharacterControllerTest, CeilingStopsARiseWithAbove) {
    Box("ceiling", {0.0f, 2.0f, 0.0f}, {10.0f, 1.0f, 10.0f});  // underside at y = 1.5
    CharacterController* ball = MakeBall(glm::vec3(0.0f));
    // Made in one jump, the rise would end at y = 3, on top of the slab that spans 1.5 to 2.5.
    // Stopping at 1.0, a radius under it, takes checks along the way.
    EXPECT_EQ(ball->Move({0.0f, 3.0f, 0.0f}), CollisionFlags::Above);
    EXPECT_NEAR(At(*ball).y, 1.0f, 1e-3f);
}

TEST_F(CharacterControllerTest, FastFallLandsOnAThinTile) {
    Box("plate", glm::vec3(0.0f), {4.0f, 0.01f, 4.0f});
    CharacterController* ball = MakeBall({0.0f, 5.0f, 0.0f});
    ball->Move({0.0f, -3.0f, 0.0f});
    // The second fall starts at y = 2 and would end at -1, clear of the plate on its far side. The
    // plate's top is at 0.005, so the resting height is 0.505.
    ball->Move({0.0f, -3.0f, 0.0f});
    EXPECT_TRUE(ball->isGrounded());
    EXPECT_NEAR(At(*ball).y, 0.505f, 1e-3f);
}

TEST_F(CharacterControllerTest, SkipsMaskedOutLayersAndItsOwnObject) {
    auto* masked = Box("masked", {0.0f, -0.5f, 0.0f}, {4.0f, 1.0f, 4.0f});
    masked->gameObject().SetLayer(5);
    CharacterController* ball = MakeBall({0.0f, 0.5f, 0.0f});
    // This box surrounds the ball and sits on a layer the mask lets through, so only the rule that
    // a controller passes over its own object keeps it from blocking the move.
    auto* own = ball->gameObject().AddComponent<engine::BoxCollider>();
    own->SetSize(glm::vec3(3.0f));
    ball->collisionMask = engine::LayerMask::FromLayer(0);
    EXPECT_EQ(ball->Move({0.0f, -1.0f, 0.0f}), CollisionFlags::None);
    EXPECT_NEAR(At(*ball).y, -0.5f, 1e-4f);
}

// A controller's own sweep passes over its reach, which is worked out only
// once another query can see it: moved by its own sweeps, or changed right
// after one, it is met where it now stands by queries of its layer or of
// all, and by another controller's sweep, also one moved itself just before.
TEST_F(CharacterControllerTest, AControllerMovedByItsOwnSweepIsMetWhereItNowStands) {
    struct Case {
        const char* change;
        void (*apply)(CharacterController& a);
    };
    const Case cases[] = {
        {"moved by its own sweep", [](CharacterController& a) { a.Move({0.0f, 0.0f, -50.0f}); }},
        {"moved by two sweeps, another layer asked between",
         [](CharacterController& a) {
             a.Move({0.0f, 0.0f, -25.0f});
             std::array<engine::Collider*, 4> results{};
             EXPECT_EQ(engine::Physics::OverlapSphere(glm::vec3(0.0f), 0.1f, results, engine::LayerMask::FromLayer(0)), 0);
             a.Move({0.0f, 0.0f, -25.0f});
         }},
        {"placed right after its own sweep",
         [](CharacterController& a) {
             a.Move({0.0f, 0.0f, -1.0f});
             a.transform().SetPosition(glm::vec3(0.0f));
         }},
        {"grown right after its own sweep",
         [](CharacterController& a) {
             a.Move({0.0f, 0.0f, -1.0f});
             // From z = 49 a radius of 49.5 reaches down to z = -0.5, the same near side that a
             // ball of radius 0.5 has at the origin. The checks below therefore hold for this case
             // unchanged.
             a.SetRadius(49.5f);
         }},
    };
    for (const Case& c : cases) {
        // Whichever query comes first after the change has to find the new place, so each case
        // runs once with the other controller's sweep in front and once with the overlap queries.
        for (const bool sweepFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.change) + (sweepFirst ? ", swept into first" : ", asked for first"));
            engine::StaticReset::ResetAll();
            engine::Physics::Install();
            // Alone on its layer, so that its own sweeps walk only itself.
            CharacterController* a = MakeBall({0.0f, 0.0f, 50.0f});
            a->gameObject().SetLayer(4);
            a->collisionMask = engine::LayerMask::FromLayer(4);
            CharacterController* b = MakeBall({0.0f, 0.0f, -3.5f});
            b->Move({0.0f, 0.0f, 0.5f});
            c.apply(*a);
            const auto check = [&] {
                for (const engine::LayerMask mask : {engine::LayerMask::Everything(), engine::LayerMask::FromLayer(4)}) {
                    std::array<engine::Collider*, 4> results{};
                    ASSERT_EQ(engine::Physics::OverlapSphere(glm::vec3(0.0f), 0.1f, results, mask), 1);
                    EXPECT_EQ(results[0], a);
                }
            };
            if (!sweepFirst) check();
            // Blocked by the one now in its way, not passing where it was.
            b->Move({0.0f, 0.0f, 6.0f});
            // Free of obstacles, b would go from z = -3 to 3. It meets the near side at -0.5 and
            // stops a radius short, at about -1, which also keeps it clear of the 0.1 sphere that
            // the check asks about.
            EXPECT_LT(At(*b).z, -0.9f);
            if (sweepFirst) check();
        }
    }
}

TEST_F(CharacterControllerTest, DisabledControllerDoesNotMove) {
    CharacterController* ball = MakeBall(glm::vec3(0.0f));
    ball->SetEnabled(false);
    EXPECT_EQ(ball->Move({1.0f, 0.0f, 0.0f}), CollisionFlags::None);
    EXPECT_EQ(At(*ball), glm::vec3(0.0f));
    ball->SetEnabled(true);
    // A motion that is not a number must leave the ball where it is, as a single bad value added
    // to the position would stay in it from then on.
    ball->Move({std::nanf(""), 0.0f, 0.0f});
    EXPECT_EQ(At(*ball), glm::vec3(0.0f));
}

// Whatever the controller keeps between moves, a wall changed along the road
// right after a move stands, or is gone, in the next one.
TEST_F(CharacterControllerTest, WallsChangedBetweenMovesShowInTheNext) {
    struct Case {
        const char* change;
        engine::BoxCollider* (*lay)();
        // Takes the pointer by reference because two of the cases replace it: one clears it after
        // destroying the wall, the other fills it with a wall that did not exist before.
        void (*apply)(engine::BoxCollider*&);
        bool blocked;
    };
    // A wall whose face at z = 0.5 stops a ball coming from z = -1.
    static auto wallAt = [](float z) { return Box("wall", {0.0f, 0.0f, z}, {10.0f, 10.0f, 1.0f}); };
    const Case cases[] = {
        {"moved into the way", [] { return wallAt(60.0f); },
         [](engine::BoxCollider*& w) { w->transform().SetPosition({0.0f, 0.0f, 1.0f}); }, true},
        {"moved out of the way", [] { return wallAt(1.0f); },
         [](engine::BoxCollider*& w) { w->transform().SetPosition({0.0f, 0.0f, 60.0f}); }, false},
        {"parent moved into the way",
         [] {
             engine::BoxCollider* w = wallAt(0.0f);
             engine::GameObject* segment = GameObject::Create("segment");
             segment->transform().SetPosition({0.0f, 0.0f, 60.0f});
             // The wall keeps its local position, zero, under the new parent, so it stands at z =
             // 60 and later follows the parent to z = 1.
             w->transform().SetParent(&segment->transform(), false);
             return w;
         },
         [](engine::BoxCollider*& w) { w->transform().parent()->SetPosition({0.0f, 0.0f, 1.0f}); }, true},
        {"grandparent moved into the way",
         [] {
             engine::BoxCollider* w = wallAt(0.0f);
             engine::GameObject* road = GameObject::Create("road");
             engine::GameObject* segment = GameObject::Create("segment", &road->transform());
             road->transform().SetPosition({0.0f, 0.0f, 60.0f});
             w->transform().SetParent(&segment->transform(), false);
             return w;
         },
         [](engine::BoxCollider*& w) { w->transform().parent()->parent()->SetPosition({0.0f, 0.0f, 1.0f}); }, true},
        {"moved into the way while switched off",
         [] {
             engine::BoxCollider* w = wallAt(60.0f);
             w->SetEnabled(false);
             return w;
         },
         [](engine::BoxCollider*& w) {
             w->transform().SetPosition({0.0f, 0.0f, 1.0f});
             w->SetEnabled(true);
         },
         true},
        {"grown along the road", [] { return wallAt(30.0f); },
         [](engine::BoxCollider*& w) { w->SetSize({w->size().x, w->size().y, 59.0f}); }, true},
        {"centre shifted into the way", [] { return wallAt(30.0f); },
         [](engine::BoxCollider*& w) { w->SetCenter({w->center().x, w->center().y, -29.0f}); }, true},
        {"switched off", [] { return wallAt(1.0f); },
         [](engine::BoxCollider*& w) { w->gameObject().SetActive(false); }, false},
        {"switched back on",
         [] {
             engine::BoxCollider* w = wallAt(1.0f);
             w->SetEnabled(false);
             return w;
         },
         [](engine::BoxCollider*& w) { w->SetEnabled(true); }, true},
        {"destroyed", [] { return wallAt(1.0f); },
         [](engine::BoxCollider*& w) {
             engine::Object::DestroyImmediate(&w->gameObject());
             w = nullptr;
         },
         false},
        {"made", [] { return static_cast<engine::BoxCollider*>(nullptr); },
         [](engine::BoxCollider*& w) { w = wallAt(1.0f); }, true},
    };
    for (const Case& c : cases) {
        engine::BoxCollider* wall = c.lay();
        CharacterController* ball = MakeBall({0.0f, 0.0f, -1.0f});
        // Takes the ball to z = -0.75 without touching anything, so that the change falls between
        // two moves. The next move of 1.0 ends at 0.25 on a free road, or at 0.0, a radius short
        // of the face at 0.5.
        ASSERT_EQ(ball->Move({0.0f, 0.0f, 0.25f}), CollisionFlags::None) << c.change;
        c.apply(wall);
        const CollisionFlags flags = ball->Move({0.0f, 0.0f, 1.0f});
        EXPECT_EQ(flags, c.blocked ? CollisionFlags::Sides : CollisionFlags::None) << c.change;
        EXPECT_NEAR(At(*ball).z, c.blocked ? 0.0f : 0.25f, 1e-3f) << c.change;
        engine::Object::DestroyImmediate(&ball->gameObject());
        // Destroys from the root, so that the segment and road objects above a nested wall go with
        // it.
        if (wall != nullptr) engine::Object::DestroyImmediate(&wall->transform().root().gameObject());
    }
}

// The sphere is kept between moves: each change to what places or sizes
// it, made right after it was asked for, shows at once, also for a centre
// off the object's origin that a turn or a scale carries along.
TEST_F(CharacterControllerTest, SphereFollowsEveryChangeToItsPlaceAndSize) {
    struct Case {
        const char* change;
        void (*apply)(CharacterController& ball);
        engine::Sphere expected;
        glm::vec3 center{0.0f};
    };
    const glm::vec3 up(0.0f, 0.5f, 0.0f);
    const Case cases[] = {
        {"moved", [](CharacterController& b) { b.transform().SetPosition({1.0f, 2.0f, 3.0f}); },
         {{1.0f, 2.0f, 3.0f}, 0.5f}},
        {"parent moved", [](CharacterController& b) { b.transform().parent()->SetPosition({0.0f, 0.0f, 7.0f}); },
         {{0.0f, 0.0f, 7.0f}, 0.5f}},
        {"parent scaled", [](CharacterController& b) { b.transform().parent()->SetLocalScale(glm::vec3(2.0f)); },
         {{0.0f, 0.0f, 0.0f}, 1.0f}},
        {"centre shifted", [](CharacterController& b) { b.SetCenter({0.0f, 0.25f, 0.0f}); },
         {{0.0f, 0.25f, 0.0f}, 0.5f}},
        {"radius changed", [](CharacterController& b) { b.SetRadius(0.75f); }, {{0.0f, 0.0f, 0.0f}, 0.75f}},
        {"moved, centre up", [](CharacterController& b) { b.transform().SetPosition({1.0f, 2.0f, 3.0f}); },
         {{1.0f, 2.5f, 3.0f}, 0.5f}, up},
        {"parent turned, centre up",
         [](CharacterController& b) {
             // A quarter turn about z takes the offset (0, 0.5, 0) to (-0.5, 0, 0). Without an
             // offset the turn would leave the sphere as it was, so the case needs the raised
             // centre.
             b.transform().parent()->SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0.0f, 0.0f, 1.0f)));
         },
         {{-0.5f, 0.0f, 0.0f}, 0.5f}, up},
        {"parent scaled, centre up",
         [](CharacterController& b) { b.transform().parent()->SetLocalScale(glm::vec3(2.0f)); },
         {{0.0f, 1.0f, 0.0f}, 1.0f}, up},
        {"turned, centre up",
         [](CharacterController& b) {
             b.transform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0.0f, 0.0f, 1.0f)));
         },
         {{-0.5f, 0.0f, 0.0f}, 0.5f}, up},
        {"scaled, centre up", [](CharacterController& b) { b.transform().SetLocalScale(glm::vec3(2.0f)); },
         {{0.0f, 1.0f, 0.0f}, 1.0f}, up},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        GameObject* holder = GameObject::Create("holder");
        CharacterController* ball = MakeBall(glm::vec3(0.0f));
        ball->transform().SetParent(&holder->transform(), false);
        ball->SetCenter(c.center);
        // Asks for the sphere before the change, so that a kept value exists and would be seen if
        // it were handed out again.
        ASSERT_EQ(std::get<engine::Sphere>(ball->worldShape()).center, c.center);
        c.apply(*ball);
        const auto sphere = std::get<engine::Sphere>(ball->worldShape());
        EXPECT_NEAR(glm::distance(sphere.center, c.expected.center), 0.0f, 1e-5f);
        EXPECT_NEAR(sphere.radius, c.expected.radius, 1e-5f);
        EXPECT_NEAR(ball->worldBounds().radius, c.expected.radius, 1e-5f);
        engine::Object::DestroyImmediate(holder);
    }
}

}  // namespace
