#include "platform/physics/ShapeOverlap.h"
#include "platform/physics/ShapeRaycast.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace {

using engine::OrientedBox;
using engine::ShapeHit;
using engine::Sphere;

glm::mat3 Yaw(float degrees) { return glm::mat3_cast(glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0))); }

TEST(ShapeOverlap, BoxesSeparateOnlyWhereAnAxisSplitsThem) {
    const OrientedBox unit{glm::vec3(0.0f), glm::vec3(0.5f), glm::mat3(1.0f)};
    struct Case {
        const char* what;
        OrientedBox other;
        bool overlaps;
    };
    const Case cases[] = {
        {"apart on x", {glm::vec3(1.1f, 0, 0), glm::vec3(0.5f), glm::mat3(1.0f)}, false},
        {"touching faces", {glm::vec3(1.0f, 0, 0), glm::vec3(0.5f), glm::mat3(1.0f)}, true},
        // Axis-aligned bounds would overlap; the turned box's faces do not.
        {"turned 45, corner gap", {glm::vec3(1.15f, 0, 1.15f), glm::vec3(0.5f), Yaw(45.0f)}, false},
        {"turned 45, corner in", {glm::vec3(1.1f, 0, 0), glm::vec3(0.5f), Yaw(45.0f)}, true},
        {"turned 45, corner short", {glm::vec3(1.25f, 0, 0), glm::vec3(0.5f), Yaw(45.0f)}, false},
        {"thin plate inside", {glm::vec3(0.0f), glm::vec3(2.0f, 0.0f, 2.0f), glm::mat3(1.0f)}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Overlaps(unit, c.other), c.overlaps) << c.what;
        EXPECT_EQ(Overlaps(c.other, unit), c.overlaps) << c.what << " (swapped)";
    }
}

// Two boxes with the world's axes take a shorter way through the separating
// axis test: it must answer as the whole test does, also just touching, just
// apart, flat, far along the road, and with axes whose zeros are negative.
TEST(ShapeOverlap, UnturnedBoxesOverlapAsTheWholeTestSays) {
    glm::mat3 negativeZeros(1.0f);
    negativeZeros[0][1] = -0.0f;
    negativeZeros[2][0] = -0.0f;
    struct Case {
        const char* what;
        OrientedBox a;
        OrientedBox b;
    };
    const glm::mat3 same(1.0f);
    // Where the test's bound for two unit cubes lies, as it sums it.
    const float slack = 1e-6f;
    const float bound = 0.5f + (0.5f * (1.0f + slack) + 0.5f * slack + 0.5f * slack);
    const OrientedBox cube{{0, 0, 0}, {0.5f, 0.5f, 0.5f}, same};
    const Case cases[] = {
        {"on the very bound", cube, {{bound, 0, 0}, {0.5f, 0.5f, 0.5f}, same}},
        {"just past it", cube, {{std::nextafter(bound, 2.0f), 0, 0}, {0.5f, 0.5f, 0.5f}, same}},
        {"apart along x", {{0, 0, 0}, {0.5f, 0.5f, 0.5f}, same}, {{1.2f, 0, 0}, {0.5f, 0.5f, 0.5f}, same}},
        {"faces touching", {{0, 0, 0}, {0.5f, 0.5f, 0.5f}, same}, {{1.0f, 0, 0}, {0.5f, 0.5f, 0.5f}, same}},
        {"a hair apart", {{0, 0, 0}, {0.5f, 0.5f, 0.5f}, same}, {{1.0f + 3e-6f, 0, 0}, {0.5f, 0.5f, 0.5f}, same}},
        {"overlapping", {{0.1f, -0.2f, 0.3f}, {0.5f, 0.25f, 1.0f}, same}, {{0.4f, 0.0f, 1.1f}, {0.2f, 0.2f, 0.2f}, same}},
        {"edges crossing", {{0, 0, 0}, {0.5f, 0.5f, 0.5f}, same}, {{0.9f, 0.95f, 0}, {0.45f, 0.45f, 0.5f}, same}},
        {"apart on y only", {{0, 0, 0}, {2.0f, 0.1f, 2.0f}, same}, {{0.3f, 0.4f, -0.2f}, {0.5f, 0.25f, 0.5f}, same}},
        {"flat", {{0, 0, 0}, {0.5f, 0.0f, 0.5f}, same}, {{0.2f, 0.0f, 0.2f}, {0.5f, 0.0f, 0.5f}, same}},
        {"far along the road", {{0.5f, 0.25f, 1250.3f}, {0.4f, 0.4f, 0.4f}, same},
         {{0.1f, 0.0f, 1251.0f}, {0.5f, 0.25f, 0.3f}, same}},
        {"negative zeros", {{0, 0, 0}, {0.5f, 0.5f, 0.5f}, negativeZeros},
         {{0.99f, -0.3f, 0.2f}, {0.5f, 0.5f, 0.5f}, negativeZeros}},
        {"centre at infinity", {{0, 0, 0}, {0.5f, 0.5f, 0.5f}, same},
         {{INFINITY, 0, 0}, {0.5f, 0.5f, 0.5f}, same}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(engine::shape_detail::Unturned(c.a) && engine::shape_detail::Unturned(c.b)) << c.what;
        EXPECT_EQ(Overlaps(c.a, c.b), engine::shape_detail::OverlapsAnyTurn(c.a, c.b)) << c.what;
        EXPECT_EQ(Overlaps(c.b, c.a), engine::shape_detail::OverlapsAnyTurn(c.b, c.a)) << c.what << " (swapped)";
    }
}

// Where along its way a moving box first touches a still one: the start when
// they already overlap, the share at which they meet, or never (below 0),
// also where only the middle of the way reaches a corner.
TEST(ShapeOverlap, AMovingBoxFirstTouchesAStillOneWhereItsWayMeetsIt) {
    const OrientedBox still{glm::vec3(0.0f), glm::vec3(0.5f), glm::mat3(1.0f)};
    const auto unitAt = [](glm::vec3 at) { return OrientedBox{at, glm::vec3(0.5f), glm::mat3(1.0f)}; };
    struct Case {
        const char* what;
        OrientedBox moving;
        glm::vec3 travel;
        float first;
    };
    const Case cases[] = {
        {"overlapping at the start", unitAt({0.5f, 0, 0}), {3, 0, 0}, 0.0f},
        {"standing still, apart", unitAt({2, 0, 0}), {0, 0, 0}, -1.0f},
        {"head on", unitAt({-3, 0, 0}), {4, 0, 0}, 0.5f},
        {"touching at the end", unitAt({-3, 0, 0}), {2, 0, 0}, 1.0f},
        {"short of it", unitAt({-3, 0, 0}), {1.9f, 0, 0}, -1.0f},
        {"going away", unitAt({-3, 0, 0}), {-4, 0, 0}, -1.0f},
        {"passing beside", unitAt({-3, 1.1f, 0}), {6, 0, 0}, -1.0f},
        // Both ends miss; the way cuts the corner from 40 % to 50 %.
        {"across a corner", unitAt({1.1f, 0, 0.85f}), {-0.25f, 0, 0.3f}, 0.4f},
        {"past a corner", unitAt({1.1f, 0, 0.9f}), {-0.25f, 0, 0.3f}, -1.0f},
        // The turned box's corner reaches half a diagonal ahead of its centre.
        {"turned, head on", {glm::vec3(-3, 0, 0), glm::vec3(0.5f), Yaw(45.0f)}, {4, 0, 0},
         (2.5f - 0.5f * std::sqrt(2.0f)) / 4.0f},
    };
    for (const Case& c : cases) {
        const float first = FirstTouch(c.moving, c.travel, still);
        if (c.first < 0.0f) EXPECT_LT(first, 0.0f) << c.what;
        else EXPECT_NEAR(first, c.first, 1e-5f) << c.what;
    }
}

// Two boxes with the world's axes are tried on their faces alone: the same
// still box given as a quarter turn goes through every edge axis too, and
// must meet the moving one at the very same share, to the bit.
TEST(ShapeOverlap, UnturnedBoxesFirstTouchAsWithEveryEdgeAxis) {
    // A quarter turn about up: its right is the world's back, its forward the world's right.
    const glm::mat3 quarter(glm::vec3(0, 0, -1), glm::vec3(0, 1, 0), glm::vec3(1, 0, 0));
    struct Case {
        const char* what;
        glm::vec3 from;
        glm::vec3 half;
        glm::vec3 travel;
    };
    const glm::vec3 stillAt(0.3f, -0.2f, 0.7f);
    const glm::vec3 stillHalf(0.45f, 0.1f, 1.3f);
    const Case cases[] = {
        {"head on", {-3.0f, 0.0f, 0.5f}, {0.5f, 0.5f, 0.5f}, {4.1f, 0.0f, 0.0f}},
        // Both ends miss; the way cuts the corner from 40 % to 50 %.
        {"across a corner", {1.1f, 0.0f, 2.15f}, {0.25f, 0.5f, 0.3f}, {-0.25f, 0.0f, 0.3f}},
        {"past a corner", {1.1f, 0.0f, 2.2f}, {0.25f, 0.5f, 0.3f}, {-0.25f, 0.0f, 0.3f}},
        {"from above, slanting", {0.9f, 2.7f, -1.1f}, {0.2f, 0.5f, 0.2f}, {-0.7f, -2.9f, 0.9f}},
        {"overlapping at the start", {0.4f, 0.0f, 0.9f}, {0.5f, 0.5f, 0.5f}, {0.0f, 0.0f, 3.0f}},
        {"standing still beside", {1.3f, 0.0f, 0.7f}, {0.5f, 0.5f, 0.5f}, {0.0f, 0.0f, 0.0f}},
        {"far along the road", {0.1f, 0.3f, 1250.25f}, {0.4f, 0.4f, 0.4f}, {0.2f, -0.1f, -1249.9f}},
    };
    for (const Case& c : cases) {
        const OrientedBox moving{c.from, c.half, glm::mat3(1.0f)};
        const OrientedBox plain{stillAt, stillHalf, glm::mat3(1.0f)};
        const OrientedBox turned{stillAt, glm::vec3(stillHalf.z, stillHalf.y, stillHalf.x), quarter};
        ASSERT_FALSE(engine::shape_detail::Unturned(turned));
        const float faces = FirstTouch(moving, c.travel, plain);
        const float every = FirstTouch(moving, c.travel, turned);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(faces), std::bit_cast<std::uint32_t>(every)) << c.what;
    }
}

// Boxes turned every way, alike or not: the share at which one first
// touches the other is where a fine walk along the way first finds them
// overlapping, and the same when the other moves the opposite way.
TEST(ShapeOverlap, TurnedBoxesFirstTouchWhereAWalkAlongTheWayMeetsThem) {
    const glm::mat3 tumbled = glm::mat3_cast(glm::quat(glm::radians(glm::vec3(35.0f, 50.0f, 20.0f))));
    const glm::mat3 leaning = glm::mat3_cast(glm::quat(glm::radians(glm::vec3(-25.0f, 10.0f, 40.0f))));
    struct Case {
        const char* what;
        OrientedBox moving;
        glm::vec3 travel;
        OrientedBox still;
    };
    const glm::vec3 flat(1.2f, 0.15f, 0.9f);
    const Case cases[] = {
        {"onto a tumbled plate", {glm::vec3(-0.4f, 2.0f, 0.3f), glm::vec3(0.3f), glm::mat3(1.0f)}, {0.5f, -3.0f, -0.2f},
         {glm::vec3(0.0f), flat, tumbled}},
        {"alike, onto its face", {glm::vec3(-0.2f, 2.1f, 0.5f), glm::vec3(0.3f, 0.2f, 0.4f), tumbled},
         {0.3f, -3.2f, -0.6f}, {glm::vec3(0.0f), flat, tumbled}},
        {"alike, past its edge", {glm::vec3(1.9f, 1.6f, -0.8f), glm::vec3(0.2f), leaning}, {-0.9f, -2.4f, 1.3f},
         {glm::vec3(0.1f, 0.0f, 0.0f), flat, leaning}},
        {"leaning onto a tumbled plate", {glm::vec3(0.6f, -2.2f, 0.4f), glm::vec3(0.25f, 0.5f, 0.2f), leaning},
         {-0.4f, 3.1f, -0.1f}, {glm::vec3(0.0f), flat, tumbled}},
    };
    constexpr int kWalk = 4000;
    for (const Case& c : cases) {
        float walked = -1.0f;
        for (int i = 0; i <= kWalk && walked < 0.0f; ++i) {
            const float share = static_cast<float>(i) / kWalk;
            OrientedBox at = c.moving;
            at.center += c.travel * share;
            if (engine::Overlaps(at, c.still)) walked = share;
        }
        const float first = FirstTouch(c.moving, c.travel, c.still);
        const float back = FirstTouch(c.still, -c.travel, c.moving);
        if (walked < 0.0f) {
            EXPECT_LT(first, 0.0f) << c.what;
        } else {
            EXPECT_GE(first, walked - 1.0f / kWalk - 1e-5f) << c.what;
            EXPECT_LE(first, walked + 1e-5f) << c.what;
        }
        EXPECT_NEAR(back, first, 1e-6f) << c.what;
    }
}

TEST(ShapeOverlap, SphereAgainstBoxUsesTheNearestPoint) {
    const OrientedBox box{glm::vec3(0.0f), glm::vec3(0.5f), Yaw(45.0f)};
    const float corner = 0.5f * std::sqrt(2.0f);  // the turned box reaches this far on x
    EXPECT_TRUE(Overlaps(box, Sphere{glm::vec3(corner + 0.29f, 0, 0), 0.3f}));
    EXPECT_FALSE(Overlaps(box, Sphere{glm::vec3(corner + 0.31f, 0, 0), 0.3f}));
    // Their box bounds overlap, but the sphere stops short of the cube's corner.
    const OrientedBox cube{glm::vec3(0.0f), glm::vec3(0.5f), glm::mat3(1.0f)};
    EXPECT_FALSE(Overlaps(cube, Sphere{glm::vec3(0.8f, 0.8f, 0.8f), 0.5f}));
}

TEST(ShapeOverlap, ContactPushesOutThroughTheNearestFace) {
    const engine::WorldShape box = OrientedBox{glm::vec3(0.0f), glm::vec3(2.0f, 0.5f, 2.0f), glm::mat3(1.0f)};
    const engine::SphereContact resting = ContactOf(box, Sphere{glm::vec3(0.3f, 0.9f, 0.0f), 0.5f});
    EXPECT_NEAR(resting.separation, -0.1f, 1e-5f);
    EXPECT_NEAR(resting.normal.y, 1.0f, 1e-5f);
    // Centre inside the slab, nearer its top face than any other.
    const engine::SphereContact sunk = ContactOf(box, Sphere{glm::vec3(0.0f, 0.3f, 0.0f), 0.5f});
    EXPECT_NEAR(sunk.separation, -0.7f, 1e-5f);
    EXPECT_NEAR(sunk.normal.y, 1.0f, 1e-5f);
}

TEST(ShapeOverlap, TheGapAloneMatchesTheContactsGapToTheBit) {
    // The ball's push-out picks its deepest obstacle by the gap alone, then
    // asks that one for its contact: the two must never disagree.
    const engine::WorldShape turned = OrientedBox{glm::vec3(1.0f, -0.5f, 3.0f), glm::vec3(2.0f, 0.5f, 1.5f), Yaw(30.0f)};
    const engine::WorldShape ball = Sphere{glm::vec3(0.0f, 1.0f, 0.0f), 0.75f};
    struct Case {
        const char* what;
        const engine::WorldShape* shape;
        Sphere sphere;
    };
    const Case cases[] = {
        {"above the top face", &turned, {glm::vec3(1.3f, 0.37f, 3.1f), 0.5f}},
        {"past a corner", &turned, {glm::vec3(3.7f, 0.61f, 5.3f), 0.5f}},
        {"centre inside, nearest the top", &turned, {glm::vec3(1.1f, -0.1f, 3.2f), 0.5f}},
        {"centre inside, nearest a side", &turned, {glm::vec3(2.5f, -0.5f, 3.6f), 0.3f}},
        {"sphere apart", &ball, {glm::vec3(0.3f, 2.1f, -0.7f), 0.5f}},
        {"sphere overlapping", &ball, {glm::vec3(0.1f, 1.2f, 0.2f), 0.5f}},
        {"sphere on the same centre", &ball, {glm::vec3(0.0f, 1.0f, 0.0f), 0.5f}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::SeparationOf(*c.shape, c.sphere), ContactOf(*c.shape, c.sphere).separation) << c.what;
    }
}

// A box with the world's axes is met by the plain offset instead of the turn
// into its frame: the contact must come out the same to the bit, also where
// the offset holds zeros whose sign the turn may flip.
TEST(ShapeOverlap, AnUnturnedBoxGivesTheTurnedWaysContactToTheBit) {
    const OrientedBox box{glm::vec3(1.5f, -0.25f, 40.0f), glm::vec3(0.5f, 0.25f, 1.0f), glm::mat3(1.0f)};
    ASSERT_TRUE(engine::shape_detail::Unturned(box));
    EXPECT_FALSE(engine::shape_detail::Unturned(OrientedBox{box.center, box.halfExtents, Yaw(1e-3f)}));
    const glm::vec3 points[] = {
        {1.7f, 0.31f, 40.2f},     // above the top face
        {1.5f, 0.4f, 40.0f},      // over the centre: zero offsets on x and z
        {1.5f, -0.9f, 40.0f},     // under it
        {2.6f, 0.5f, 41.7f},      // past a corner
        {1.5f, -0.25f, 38.3f},    // in front, on the centre line
        {1.6f, -0.1f, 40.3f},     // inside, nearest the top
        {1.9f, -0.2f, 39.9f},     // inside, nearest a side
        {1.5f, -0.25f, 40.0f},    // on the centre
        {2.0f, 0.0f, 41.0f},      // on a corner
    };
    const auto bits = [](const glm::vec3& v) {
        return std::array{std::bit_cast<std::uint32_t>(v.x), std::bit_cast<std::uint32_t>(v.y),
                          std::bit_cast<std::uint32_t>(v.z)};
    };
    for (const glm::vec3& point : points) {
        const auto turned = engine::shape_detail::GapTo(box, point);
        const auto plain = engine::shape_detail::GapToUnturned(box, point);
        EXPECT_EQ(bits(turned.gap), bits(plain.gap)) << point.x << " " << point.y << " " << point.z;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(turned.distanceSq), std::bit_cast<std::uint32_t>(plain.distanceSq));
        for (const float radius : {0.3f, 0.5f}) {
            const auto a = engine::shape_detail::BoxContact(box, turned, radius);
            const auto b = engine::shape_detail::BoxContact(box, plain, radius);
            EXPECT_EQ(bits(a.normal), bits(b.normal)) << point.x << " " << point.y << " " << point.z;
            EXPECT_EQ(std::bit_cast<std::uint32_t>(a.separation), std::bit_cast<std::uint32_t>(b.separation));
            EXPECT_EQ(std::bit_cast<std::uint32_t>(engine::shape_detail::BoxSeparation(box, plain, radius)),
                      std::bit_cast<std::uint32_t>(a.separation));
        }
    }
}

TEST(ShapeRaycast, HitsTheFaceItLooksAtWithItsNormal) {
    const OrientedBox box{glm::vec3(0.0f), glm::vec3(1.0f, 0.5f, 2.0f), glm::mat3(1.0f)};
    struct Case {
        glm::vec3 origin;
        glm::vec3 direction;
        float distance;
        glm::vec3 normal;
    };
    const Case cases[] = {
        {{0, 5, 0}, {0, -1, 0}, 4.5f, {0, 1, 0}},  {{0, -5, 0}, {0, 1, 0}, 4.5f, {0, -1, 0}},
        {{5, 0, 0}, {-1, 0, 0}, 4.0f, {1, 0, 0}},  {{-5, 0, 0}, {1, 0, 0}, 4.0f, {-1, 0, 0}},
        {{0, 0, -5}, {0, 0, 1}, 3.0f, {0, 0, -1}}, {{0, 0, 5}, {0, 0, -1}, 3.0f, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        ShapeHit hit;
        ASSERT_TRUE(Raycast(box, c.origin, c.direction, 100.0f, hit));
        EXPECT_NEAR(hit.distance, c.distance, 1e-5f);
        EXPECT_NEAR(glm::distance(hit.normal, c.normal), 0.0f, 1e-5f);
    }
}

TEST(ShapeRaycast, TurnedBoxGivesTheTurnedNormal) {
    const OrientedBox box{glm::vec3(0.0f), glm::vec3(0.5f), Yaw(90.0f)};
    ShapeHit hit;
    ASSERT_TRUE(Raycast(box, {0, 0, -5}, {0, 0, 1}, 100.0f, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-5f);
    EXPECT_NEAR(glm::distance(hit.normal, glm::vec3(0, 0, -1)), 0.0f, 1e-5f);
}

TEST(ShapeRaycast, MissesBeyondReachBehindAndFromInside) {
    const OrientedBox box{glm::vec3(0.0f), glm::vec3(0.5f), glm::mat3(1.0f)};
    const Sphere sphere{glm::vec3(0.0f), 1.0f};
    ShapeHit hit;
    EXPECT_FALSE(Raycast(box, {0, 0, -5}, {0, 0, 1}, 4.0f, hit));
    EXPECT_FALSE(Raycast(box, {0, 0, -5}, {0, 0, -1}, 100.0f, hit));
    EXPECT_FALSE(Raycast(box, {0, 0, 0}, {0, 0, 1}, 100.0f, hit));
    EXPECT_FALSE(Raycast(box, {0, 2, -5}, {0, 0, 1}, 100.0f, hit));
    EXPECT_FALSE(Raycast(sphere, {0, 0, -5}, {0, 0, 1}, 3.5f, hit));
    EXPECT_FALSE(Raycast(sphere, {0, 0, 0.5f}, {0, 0, 1}, 100.0f, hit));
    EXPECT_FALSE(Raycast(sphere, {0, 1.01f, -5}, {0, 0, 1}, 100.0f, hit));
}

TEST(ShapeRaycast, SphereNormalPointsFromTheCentreToTheHit) {
    const Sphere sphere{glm::vec3(0, 0, 10), 2.0f};
    ShapeHit hit;
    ASSERT_TRUE(Raycast(sphere, {0, 1, 0}, {0, 0, 1}, 100.0f, hit));
    const float expected = 10.0f - std::sqrt(3.0f);
    EXPECT_NEAR(hit.distance, expected, 1e-4f);
    const glm::vec3 point(0, 1, expected);
    EXPECT_NEAR(glm::distance(hit.normal, (point - sphere.center) / 2.0f), 0.0f, 1e-4f);
}

}  // namespace
