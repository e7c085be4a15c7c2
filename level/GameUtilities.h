#pragma once
#include "level/JumpData.h"
#include "platform/tween/TweenPath.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <string>
#include <vector>

// Jump maths shared by the level builders, the road and the ball.
class GameUtilities {
public:
    // Lifts the body hformTop above start and lands it on target after duration.
    static JumpData CalculateLaunchData(const glm::vec3& start, const glm::vec3& target, float hformTop,
                                        float duration);
    static JumpData CalculateLaunchDatav2(const glm::vec3& start, const glm::vec3& target, float hformTop,
                                          float duration) {
        return CalculateLaunchData(start, target, hformTop, duration);
    }
    // Offset from the jump's start at time t (clamped to 0..duration).
    static glm::vec3 GetJumpPositionAttime(const JumpData& jumpData, float t, float duration);
    static glm::vec3 Parabola(const glm::vec3& start, const glm::vec3& end, float height, float t);
    static glm::vec2 Parabola(const glm::vec2& start, const glm::vec2& end, float height, float t);

    // The path's waypoints turned, scaled and moved so that the path runs from
    // startPos and ends exactly on targetPos, its shape kept.
    static std::vector<glm::vec3> GetPathWps(const glm::vec3& startPos, const glm::vec3& targetPos,
                                             const engine::TweenPath& tweenPath);

    // Developer drawing of a jump arc: 10 pieces of the arc from start to
    // target, or 30 pieces of a given launch record, and one plain line.
    static void DrawJumpPath(const glm::vec3& start, const glm::vec3& target, float heightformlower, float duration,
                             const glm::vec4& color);
    static void DrawJumpPath(const JumpData& jumpData, const glm::vec3& start, float duration, const glm::vec4& color);
    static void DrawLine(const glm::vec3& start, const glm::vec3& target, const glm::vec4& color);

    template <class T>
    static void AddUnique(std::vector<T>& self, const std::vector<T>& items) {
        for (const T& item : items) {
            if (std::find(self.begin(), self.end(), item) == self.end()) self.push_back(item);
        }
    }
    // Every line of a local file; nothing when it does not exist.
    static std::vector<std::string> LoadStringFile(const std::string& csvUrl);
};
