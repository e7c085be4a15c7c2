#include "level/GameUtilities.h"

#include "platform/render/DebugDraw.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <fstream>

namespace {

// Shorter than this, a direction has no meaning.
constexpr float tinyLength = 1e-6f;

// The shortest turn from one direction onto another; identity when either has
// no length. Opposite directions turn about the up axis where they can, so the
// turn carries no roll.
glm::quat FromToRotation(const glm::vec3& from, const glm::vec3& to) {
    const float fromLength = glm::length(from);
    const float toLength = glm::length(to);
    const glm::quat identity(1.0f, 0.0f, 0.0f, 0.0f);
    if (fromLength < tinyLength || toLength < tinyLength) return identity;
    const glm::vec3 a = from / fromLength;
    const glm::vec3 b = to / toLength;
    const float d = glm::dot(a, b);
    if (d > 1.0f - 1e-6f) return identity;
    if (d < -1.0f + 1e-6f) {
        glm::vec3 axis = glm::vec3(0.0f, 1.0f, 0.0f) - a * a.y;
        if (glm::length(axis) < tinyLength) axis = glm::vec3(1.0f, 0.0f, 0.0f) - a * a.x;
        return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
    }
    const glm::vec3 c = glm::cross(a, b);
    return glm::normalize(glm::quat(1.0f + d, c.x, c.y, c.z));
}

// Keeps the pitch and yaw of a rotation (Euler order Z, X, Y) and drops its
// roll. Worked out from the turned axes with atan2, which stays precise
// where an arcsine of the pitch would not: near straight up or down.
glm::quat WithoutRoll(const glm::quat& rotation) {
    const glm::vec3 f = rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::vec3 r = rotation * glm::vec3(1.0f, 0.0f, 0.0f);
    const float horizontal = std::hypot(f.x, f.z);
    const float pitch = std::atan2(-f.y, horizontal);
    // Looking straight up or down, yaw and roll are one turn; the right axis holds it.
    const float yaw = horizontal > 1e-5f ? std::atan2(f.x, f.z) : std::atan2(-r.z, r.x);
    return glm::angleAxis(yaw, glm::vec3(0.0f, 1.0f, 0.0f)) * glm::angleAxis(pitch, glm::vec3(1.0f, 0.0f, 0.0f));
}

}  // namespace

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

namespace {

void DrawArc(const JumpData& jumpData, const glm::vec3& start, float duration, int pieces, const glm::vec4& color) {
    glm::vec3 previous = start;
    for (int i = 1; i <= pieces; ++i) {
        const float t = static_cast<float>(i) * duration / static_cast<float>(pieces);
        const glm::vec3 next = start + GameUtilities::GetJumpPositionAttime(jumpData, t, duration);
        engine::DebugDraw::Line(previous, next, color);
        previous = next;
    }
}

}  // namespace

void GameUtilities::DrawJumpPath(const glm::vec3& start, const glm::vec3& target, float heightformlower,
                                 float duration, const glm::vec4& color) {
    DrawArc(CalculateLaunchData(start, target, heightformlower, duration), start, duration, 10, color);
}

void GameUtilities::DrawJumpPath(const JumpData& jumpData, const glm::vec3& start, float duration,
                                 const glm::vec4& color) {
    DrawArc(jumpData, start, duration, 30, color);
}

void GameUtilities::DrawLine(const glm::vec3& start, const glm::vec3& target, const glm::vec4& color) {
    engine::DebugDraw::Line(start, target, color);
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

std::vector<glm::vec3> GameUtilities::GetPathWps(const glm::vec3& startPos, const glm::vec3& targetPos,
                                                 const engine::TweenPath& tweenPath) {
    std::vector<glm::vec3> wps;
    if (tweenPath.waypoints.empty()) return wps;
    const glm::vec3 pathDirection = tweenPath.waypoints.back() - tweenPath.origin;
    const glm::vec3 targetDirection = targetPos - startPos;
    // Only pitch and yaw: a path laid out upright stays upright.
    const glm::quat rotation = WithoutRoll(FromToRotation(pathDirection, targetDirection));
    const float pathLength = glm::length(pathDirection);
    // A path that ends where it starts cannot be stretched; it keeps its size.
    const float scale = pathLength < tinyLength ? 1.0f : glm::length(targetDirection) / pathLength;
    wps.reserve(tweenPath.waypoints.size());
    for (const glm::vec3& wp : tweenPath.waypoints) {
        wps.push_back(startPos + rotation * (wp - tweenPath.origin) * scale);
    }
    wps.back() = targetPos;
    return wps;
}
