/*
 * Draws jump arcs and a line through GameUtilities and reads back the list that DebugDraw
 * collected. The list is shared, so the exact counts hold only while nothing else has drawn into
 * it.
 */
#include "level/GameUtilities.h"
#include "platform/render/DebugDraw.h"
#include "tests/support/GameTest.h"

#include <glm/geometric.hpp>

namespace {

using GameUtilitiesDrawTest = GameTest;

TEST_F(GameUtilitiesDrawTest, JumpArcIsDrawnInPiecesFromStartToTarget) {
    const glm::vec3 start(0.0f, 1.0f, 10.0f), target(2.0f, 1.0f, 20.0f);
    GameUtilities::DrawJumpPath(start, target, 3.0f, 0.8f, glm::vec4(1.0f));
    const auto& lines = engine::DebugDraw::Lines();
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines.front().start, start);
    EXPECT_LT(glm::distance(lines.back().end, target), 1e-3f);
    // Each piece must begin exactly where the one before ended, with no tolerance, so the arc has
    // no gaps.
    for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].start, lines[i - 1].end);
}

TEST_F(GameUtilitiesDrawTest, LaunchRecordArcHasThirtyPiecesAndLinesKeepTheirColour) {
    const JumpData data = GameUtilities::CalculateLaunchData(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 8.0f), 2.0f, 0.5f);
    GameUtilities::DrawJumpPath(data, glm::vec3(0.0f), 0.5f, glm::vec4(0.0f, 1.0f, 0.0f, 1.0f));
    GameUtilities::DrawLine(glm::vec3(0.0f), glm::vec3(1.0f), glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
    const auto& lines = engine::DebugDraw::Lines();
    // Thirty pieces of the arc and the single line after them make 31, which is why front is green
    // and back is red.
    ASSERT_EQ(lines.size(), 31u);
    EXPECT_EQ(lines.back().color, glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(lines.front().color, glm::vec4(0.0f, 1.0f, 0.0f, 1.0f));
}

}  // namespace
