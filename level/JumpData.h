#pragma once

#include <glm/vec3.hpp>

// Launch record of a jump: the ball starts with this velocity and falls with
// `gravity` along world up.
struct JumpData {
    glm::vec3 initialVelocity{0.0f};
    float gravity = 0.0f;
};
