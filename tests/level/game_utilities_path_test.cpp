/*
 * Feeds GetPathWps small paths and compares the waypoints it returns with positions worked out by
 * hand. A path runs from its origin to its last waypoint; that stretch is scaled, turned and moved
 * onto the way from start to target, and the other waypoints go along with it. The origin itself
 * is not part of the result, so as many points come out as went in.
 */
#include "level/GameUtilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct PathCase {
    const char* name;
    glm::vec3 origin;
    std::vector<glm::vec3> waypoints;
    glm::vec3 startPos;
    glm::vec3 targetPos;
    std::vector<glm::vec3> expected;
};

TEST(GameUtilitiesPathTest, WaypointsAreRemappedOntoStartAndTarget) {
    // In the quarter turn the path is 10 long and the way 20, so (2, 3, 5) doubles to (4, 6, 10),
    // turns from +z onto +x as (10, 6, -4) and lands at (11, 7, -3) once the start is added.
    const PathCase cases[] = {
        {"straight, stretched and moved", {0, 0, 0}, {{0, 0, 5}, {0, 0, 10}}, {1, 2, 3}, {1, 2, 23},
         {{1, 2, 13}, {1, 2, 23}}},
        {"measured from the path object's position", {5, 0, 0}, {{5, 1, 2}, {5, 0, 4}}, {0, 0, 0}, {0, 0, 8},
         {{0, 2, 4}, {0, 0, 8}}},
        {"yawed a quarter turn", {0, 0, 0}, {{2, 3, 5}, {0, 0, 10}}, {1, 1, 1}, {21, 1, 1},
         {{11, 7, -3}, {21, 1, 1}}},
        {"turned around", {0, 0, 0}, {{2, 3, 5}, {0, 0, 10}}, {1, 1, 1}, {1, 1, -19}, {{-3, 7, -9}, {1, 1, -19}}},
        {"pitched straight down", {0, 0, 0}, {{2, 3, 5}, {0, 0, 10}}, {0, 0, 0}, {0, -10, 0},
         {{2, -5, 3}, {0, -10, 0}}},
        // Turning +x onto +y is pure roll, which is dropped: the bump keeps pointing up.
        {"roll removed", {0, 0, 0}, {{5, 2, 0}, {10, 0, 0}}, {0, 0, 0}, {0, 20, 0}, {{10, 4, 0}, {0, 20, 0}}},
        {"path ends where it starts", {1, 1, 1}, {{2, 1, 1}, {1, 1, 1}}, {0, 0, 0}, {0, 0, 5},
         {{1, 0, 0}, {0, 0, 5}}},
        {"target on the start", {0, 0, 0}, {{0, 1, 5}, {0, 0, 10}}, {3, 3, 3}, {3, 3, 3}, {{3, 3, 3}, {3, 3, 3}}},
        {"no waypoints", {0, 0, 0}, {}, {0, 0, 0}, {1, 0, 0}, {}},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        const engine::TweenPath path{c.origin, c.waypoints, engine::PathType::CatmullRom};
        const std::vector<glm::vec3> wps = GameUtilities::GetPathWps(c.startPos, c.targetPos, path);
        ASSERT_EQ(wps.size(), c.expected.size());
        for (std::size_t i = 0; i < wps.size(); ++i) {
            SCOPED_TRACE(i);
            for (int axis = 0; axis < 3; ++axis) {
                // A path or a way of zero length leaves no direction or scale to divide by, and
                // those cases must still give finite numbers.
                ASSERT_TRUE(std::isfinite(wps[i][axis]));
                EXPECT_NEAR(wps[i][axis], c.expected[i][axis], 1e-4f);
            }
        }
    }
}

TEST(GameUtilitiesPathTest, LastWaypointIsTheTargetExactly) {
    const engine::TweenPath path{
        {0.3f, 0.1f, 0.7f}, {{1.1f, 2.3f, 0.4f}, {3.7f, -1.9f, 5.3f}}, engine::PathType::Linear};
    const glm::vec3 target(-7.31f, 4.17f, 11.9f);
    const std::vector<glm::vec3> wps = GameUtilities::GetPathWps({0.9f, -2.2f, 1.3f}, target, path);
    ASSERT_EQ(wps.size(), 2u);
    // Compared without tolerance: scaling and turning these uneven numbers could miss the target
    // by a rounding error.
    EXPECT_EQ(wps.back(), target);
}

}  // namespace
