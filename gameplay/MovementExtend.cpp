#include "gameplay/MovementExtend.h"

#include <algorithm>
#include <cmath>

namespace {

// One axis that must cover d in time t, bent by the given pull.
void SolveAxis(float end, float offset, float d, float t, bool bent, float& gravity, float& velocity) {
    gravity = bent ? -2.0f * (end + offset) / (t * t) : 0.0f;
    velocity = (d - gravity * t * t * 0.5f) / t;
}

}  // namespace

JumpData3D MovementExtend::CalculateJumpData(const glm::vec3& start, const glm::vec3& end, const glm::vec3& offset,
                                             float t) {
    // No time to travel: nothing moves rather than an infinite launch.
    if (!(t > 0.0f)) return {};
    const glm::vec3 d = end - start;
    JumpData3D data;
    SolveAxis(end.x, offset.x, d.x, t, offset.x != 0.0f, data.gravity.x, data.initialVelocity.x);
    SolveAxis(end.y, offset.y, d.y, t, true, data.gravity.y, data.initialVelocity.y);
    SolveAxis(end.z, offset.z, d.z, t, offset.z != 0.0f, data.gravity.z, data.initialVelocity.z);
    return data;
}

MovementExtend::JumpData MovementExtend::CalculateJumpData(float h, float p, float t) {
    if (!(t > 0.0f) || !(h > 0.0f)) return {};
    // A landing above the apex has no fall left: the rise takes the whole time.
    const float t1 = t / (1.0f + std::sqrt(std::max(0.0f, (h - p) / h)));
    JumpData data;
    data.gravity = -2.0f * h / (t1 * t1);
    data.initialVelocity = std::sqrt(-2.0f * data.gravity * h);
    return data;
}

glm::vec3 JumpDataExtend::GetPositionAtTime(const JumpData3D& jumpData, float t) {
    return (2.0f * jumpData.initialVelocity + jumpData.gravity * t) * t * 0.5f;
}
