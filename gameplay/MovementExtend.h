#pragma once
#include <glm/vec3.hpp>

// A per-axis launch record: initialVelocity t + gravity t^2 / 2 from the start.
struct JumpData3D {
    glm::vec3 gravity{0.0f};
    glm::vec3 initialVelocity{0.0f};
};

// Projectile maths of the scripted movers.
class MovementExtend {
public:
    // A one-axis launch record. Nested: the three-axis launch record of the
    // level maths already owns the plain name.
    struct JumpData {
        float gravity = 0.0f;
        float initialVelocity = 0.0f;
    };

    // Reaches end at time t; an x or z axis with a zero offset moves at constant speed.
    static JumpData3D CalculateJumpData(const glm::vec3& start, const glm::vec3& end, const glm::vec3& offset,
                                        float t);
    // Apex height h, landing height p, total time t.
    static JumpData CalculateJumpData(float h, float p, float t);
};

class JumpDataExtend {
public:
    // Offset from the start at time t.
    static glm::vec3 GetPositionAtTime(const JumpData3D& jumpData, float t);
};
