/*
 * Checks the formulas behind the ball's jumps by putting their results back into the equations of
 * motion, without a scene or a moving ball. Three kinds of result are covered: a launch record
 * between two points, a jump given by its peak height, and the time a MoveActionSpot allows for a
 * jump. Each also gets input with no real answer, which must yield zero or at least a finite
 * number.
 */
#include "gameplay/MoveActionSpot.h"
#include "gameplay/MovementExtend.h"
#include "tests/support/GameTest.h"

#include "platform/engine/GameObject.h"

#include <cmath>

namespace {

using BallMathsTest = GameTest;

// GetPositionAtTime gives the way from the launch point, not a world position, so the start is
// added before comparing with the end.
TEST_F(BallMathsTest, ALaunchRecordReachesItsEndOnTime) {
    struct Case {
        glm::vec3 start, end, offset;
        float t;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 6}, {0, 2, 0}, 0.5f},
        {{1, 2, 3}, {-1, 0, 9}, {0.5f, 1, -1}, 0.75f},
        {{0, 5, 0}, {0, 1, 2}, {0, 0, 0}, 1.0f},
    };
    for (const Case& c : cases) {
        const JumpData3D jump = MovementExtend::CalculateJumpData(c.start, c.end, c.offset, c.t);
        const glm::vec3 reached = c.start + JumpDataExtend::GetPositionAtTime(jump, c.t);
        EXPECT_NEAR(reached.x, c.end.x, 1e-4f);
        EXPECT_NEAR(reached.y, c.end.y, 1e-4f);
        EXPECT_NEAR(reached.z, c.end.z, 1e-4f);
        // An axis without an offset moves at a constant speed.
        if (c.offset.x == 0.0f) {
            EXPECT_EQ(jump.gravity.x, 0.0f);
        }
        if (c.offset.z == 0.0f) {
            EXPECT_EQ(jump.gravity.z, 0.0f);
        }
    }
}

// The peak above the launch is v² / (-2g), and v·t + g·t² / 2 is the height after t. For h 2, p 0
// and t 1 that means v = 8 and g = -16: 64 / 32 = 2 and 8 - 8 = 0. A negative p lands below the
// launch.
TEST_F(BallMathsTest, AnApexJumpPeaksAtItsHeightAndLandsAtItsLandingHeight) {
    struct Case {
        float h, p, t;
    };
    const Case cases[] = {{2.0f, 0.0f, 1.0f}, {3.0f, 1.0f, 0.8f}, {1.0f, -2.0f, 0.6f}};
    for (const Case& c : cases) {
        const MovementExtend::JumpData jump = MovementExtend::CalculateJumpData(c.h, c.p, c.t);
        EXPECT_NEAR(jump.initialVelocity * jump.initialVelocity / (-2.0f * jump.gravity), c.h, 1e-3f);
        EXPECT_NEAR(jump.initialVelocity * c.t + jump.gravity * c.t * c.t * 0.5f, c.p, 1e-3f);
    }
}

TEST_F(BallMathsTest, NoTimeOrNoHeightGivesAStillRecordNeverANumberThatIsNot) {
    const JumpData3D still = MovementExtend::CalculateJumpData(glm::vec3(0.0f), glm::vec3(0, 0, 6), glm::vec3(0, 1, 0), 0.0f);
    EXPECT_EQ(still.initialVelocity, glm::vec3(0.0f));
    EXPECT_EQ(still.gravity, glm::vec3(0.0f));
    // A peak at or below the launch height gives no upward jump, so both values stay zero.
    for (const float h : {0.0f, -1.0f}) {
        const MovementExtend::JumpData flat = MovementExtend::CalculateJumpData(h, 0.0f, 1.0f);
        EXPECT_EQ(flat.gravity, 0.0f);
        EXPECT_EQ(flat.initialVelocity, 0.0f);
    }
    // Landing at 3 under a peak of 1 is impossible, so only finite results are asked for.
    const MovementExtend::JumpData high = MovementExtend::CalculateJumpData(1.0f, 3.0f, 1.0f);
    EXPECT_TRUE(std::isfinite(high.gravity) && std::isfinite(high.initialVelocity));
}

TEST_F(BallMathsTest, ASpotsJumpDurationIsNeverNegative) {
    auto* spot = engine::GameObject::Create("Spot")->AddComponent<MoveActionSpot>();
    spot->targetPosition = glm::vec3(0, 0, 26);
    struct Case {
        float speed, z, duration;
    };
    // From z 20 or 32 the target at 26 is 6 away, and 6 / 12 = 0.5 on either side; a speed of zero
    // or less gives 0, as does no distance.
    const Case cases[] = {{12, 20, 0.5f}, {12, 32, 0.5f}, {0, 20, 0}, {-4, 20, 0}, {12, 26, 0}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(spot->GetJumpDuration(c.speed, glm::vec3(0, 0, c.z)), c.duration) << c.speed << " " << c.z;
    }
}

}  // namespace
