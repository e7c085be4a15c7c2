#include "level/GameUtilities.h"

#include <cmath>
#include <fstream>

JumpData GameUtilities::CalculateLaunchData(const glm::vec3& start, const glm::vec3& target, float hformTop,
                                            float duration) {
    // A jump of no duration has no arc to follow.
    if (!(duration > 0.0f)) return {};
    const float h = hformTop;
    const float dy = target.y - start.y;
    const glm::vec3 horizontal(target.x - start.x, 0.0f, target.z - start.z);
    // A target above the apex would need a root of a negative number; the arc
    // then peaks at the target instead.
    const float root = std::sqrt(std::max(0.0f, h * (h - dy)));
    const float g = -2.0f * (2.0f * h - dy + 2.0f * root) / (duration * duration);
    const float vUp = std::sqrt(std::max(0.0f, -2.0f * g * h));
    const float sign = g > 0.0f ? 1.0f : (g < 0.0f ? -1.0f : 0.0f);
    JumpData data;
    data.initialVelocity = horizontal / duration + glm::vec3(0.0f, 1.0f, 0.0f) * vUp * -sign;
    data.gravity = g;
    return data;
}

glm::vec3 GameUtilities::GetJumpPositionAttime(const JumpData& jumpData, float t, float duration) {
    const float c = std::clamp(t, 0.0f, std::max(0.0f, duration));
    return jumpData.initialVelocity * c + glm::vec3(0.0f, 1.0f, 0.0f) * jumpData.gravity * c * c / 2.0f;
}

glm::vec3 GameUtilities::Parabola(const glm::vec3& start, const glm::vec3& end, float height, float t) {
    glm::vec3 p = start + (end - start) * t;
    p.y = 4.0f * height * t - 4.0f * height * t * t + (start.y + (end.y - start.y) * t);
    return p;
}

glm::vec2 GameUtilities::Parabola(const glm::vec2& start, const glm::vec2& end, float height, float t) {
    glm::vec2 p = start + (end - start) * t;
    p.y = 4.0f * height * t - 4.0f * height * t * t + (start.y + (end.y - start.y) * t);
    return p;
}

std::vector<std::string> GameUtilities::LoadStringFile(const std::string& csvUrl) {
    std::vector<std::string> lines;
    std::ifstream in(csvUrl);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}
