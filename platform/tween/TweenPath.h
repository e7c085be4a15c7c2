#pragma once
// Paths for tweens that move a point along waypoints: the record game code
// keeps as a setting, and the curve a path tween follows.
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

enum class PathType { Linear, CatmullRom };

// A path object: waypoints in world space plus the object's own position,
// which re-mapping code treats as the path's start.
struct TweenPath {
    glm::vec3 origin{0.0f};
    std::vector<glm::vec3> waypoints;
    PathType type = PathType::CatmullRom;
};

// From a start point through every waypoint. Progress 0..1 is spread by arc
// length, so the mover keeps an even speed across segments of any length.
class PathCurve {
public:
    PathCurve() = default;
    PathCurve(const glm::vec3& start, const std::vector<glm::vec3>& waypoints, PathType type);
    // Becomes the curve the constructor would make, in the room its lists
    // already hold.
    void Rebuild(const glm::vec3& start, const std::vector<glm::vec3>& waypoints, PathType type);

    // Outside 0..1 (overshooting eases) the curve goes on straight along its
    // end directions. Inline as far as the search: a path tween asks once a
    // frame, and mostly within 0..1 (a NaN fails both checks).
    glm::vec3 Evaluate(float progress) const {
        glm::vec3 point;
        Evaluate(progress, point);
        return point;
    }
    // The same point, written where the caller keeps it: a mover hands it
    // straight on by reference.
    void Evaluate(float progress, glm::vec3& point) const {
        if (progress >= 0.0f && progress <= 1.0f) AtDistance(progress * length_, point);
        else point = EvaluateOutside(progress);
    }
    // As Evaluate, but outside 0..1 the path repeats, each copy starting where
    // the previous one ended; incremental loops walk along it.
    glm::vec3 EvaluateRepeating(float progress) const;
    // Progress at which the curve passes point i: 0 is the start, i > 0 the
    // waypoint i - 1. Out of range answers 1.
    float ProgressAt(std::size_t point) const;

    float length() const { return length_; }
    const glm::vec3& start() const { return start_; }
    const glm::vec3& end() const { return end_; }

private:
    struct Sample {
        float distance = 0.0f;
        std::uint32_t segment = 0;
        float u = 0.0f;
    };
    // A curved segment's polynomial terms, worked out once: the sums that do
    // not depend on u, in the order the curve's formula adds them.
    // Each padded with a zero to four floats, so that it loads as one.
    struct Terms {
        glm::vec4 constant{0.0f};
        glm::vec4 linear{0.0f};
        glm::vec4 square{0.0f};
        glm::vec4 cube{0.0f};
    };

    void SegmentPoint(std::size_t segment, float u, glm::vec3& point) const;
    void AtDistance(float distance, glm::vec3& point) const;
    glm::vec3 AtDistance(float distance) const;
    glm::vec3 EvaluateOutside(float progress) const;
    void BuildTerms();
    void BuildSamples();
    glm::vec3 StartDirection() const;
    glm::vec3 EndDirection() const;

    // Distinct consecutive points; repeats would make Catmull-Rom loop in place.
    std::vector<glm::vec3> points_;
    // For every given point (start included), which of points_ it is.
    std::vector<std::uint32_t> pointDistinct_;
    std::vector<Sample> samples_;
    // One for each segment of a Catmull-Rom curve; none for a straight path.
    std::vector<Terms> terms_;
    PathType type_ = PathType::Linear;
    glm::vec3 start_{0.0f};
    glm::vec3 end_{0.0f};
    float length_ = 0.0f;
    // Where the last distance search ended; only ever a place to start from.
    mutable std::size_t searchFrom_ = 1;
};

}  // namespace engine
