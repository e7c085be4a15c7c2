#pragma once
// Paths for tweens that move a point along waypoints: the record game code
// keeps as a setting, and the curve a path tween follows.
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace engine {

namespace path_lanes {

// Four floats in one register: a point's x, y and z and an idle fourth, or
// one coordinate of four samples of the arc-length table.
using Lanes = float __attribute__((vector_size(16)));

inline Lanes ToLanes(const glm::vec4& v) {
    Lanes lanes;
    std::memcpy(&lanes, &v, sizeof lanes);
    return lanes;
}

// The Catmull-Rom point at u is 0.5 * (a + b u + c u^2 + d u^3): the terms
// hold a, b, c and d, summed just as the whole formula would sum them, a
// coordinate to a lane.
inline Lanes CatmullRomLanes(const Lanes& constant, const Lanes& linear, const Lanes& square, const Lanes& cube,
                             float u, float u2, float u3) {
    return 0.5f * (constant + linear * u + square * u2 + cube * u3);
}

}  // namespace path_lanes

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
    // end directions. Inline, search and all: a path tween asks once a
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

    // Samples per curved segment for the arc-length table; a straight one
    // needs only its ends.
    static constexpr std::size_t kCurveSamples = 16;

private:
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
    // The arc-length table: the distance along the curve at the start and
    // after each sample. Its place tells the rest: sample j of a curved
    // segment s sits at 1 + 16 s + j, at u = (j + 1) / 16; a straight
    // segment s has one sample, at 1 + s and u = 1.
    std::vector<float> samples_;
    // One for each segment of a Catmull-Rom curve; none for a straight path.
    std::vector<Terms> terms_;
    PathType type_ = PathType::Linear;
    glm::vec3 start_{0.0f};
    glm::vec3 end_{0.0f};
    float length_ = 0.0f;
    // Where the last distance search ended; only ever a place to start from.
    mutable std::size_t searchFrom_ = 1;
};

// Both inline here: a path tween asks for a point every frame, and the call
// cost about as much as the search.
[[gnu::always_inline]] inline void PathCurve::SegmentPoint(std::size_t segment, float u, glm::vec3& point) const {
    const glm::vec3& p1 = points_[segment];
    const glm::vec3& p2 = points_[segment + 1];
    // The ends are the waypoints themselves, free of rounding.
    if (u <= 0.0f) {
        point = p1;
    } else if (u >= 1.0f) {
        point = p2;
    } else if (type_ == PathType::Linear) {
        point = p1 + (p2 - p1) * u;
    } else {
        using namespace path_lanes;
        const Terms& t = terms_[segment];
        const float u2 = u * u;
        const Lanes p = CatmullRomLanes(ToLanes(t.constant), ToLanes(t.linear), ToLanes(t.square), ToLanes(t.cube), u,
                                        u2, u2 * u);
        point = {p[0], p[1], p[2]};
    }
}

inline void PathCurve::AtDistance(float distance, glm::vec3& point) const {
    const std::size_t n = samples_.size();
    if (n < 2 || !(distance > 0.0f)) {
        point = start_;
        return;
    }
    // The first sample from 1 on not short of the distance, as a binary
    // search would find it; a mover asks about nearby distances frame after
    // frame, so the search walks from where the last one ended.
    const float* samples = samples_.data();
    // Past the last sample: none is. Else the last stops a walk forwards.
    // The walk then starts from the last, where a walk from past it would
    // have stepped back to first: the place stays within 1 and n - 1.
    if (samples[n - 1] < distance) {
        searchFrom_ = n - 1;
        point = end_;
        return;
    }
    std::size_t i = searchFrom_;
    if (samples[i] < distance) {
        // Each sample passed is short of the distance: no walk back.
        do ++i;
        while (samples[i] < distance);
    } else {
        while (i > 1 && !(samples[i - 1] < distance)) --i;
    }
    searchFrom_ = i;
    const float b = samples[i];
    const float a = samples[i - 1];
    const float span = b - a;
    const float t = span > 0.0f ? (distance - a) / span : 1.0f;
    // The sample before a segment's first one is the previous segment's
    // end, at u = 0 of this one. Sample places are whole sixteenths, so
    // the step between two is a sixteenth exactly.
    const std::size_t at = i - 1;
    if (type_ == PathType::Linear) {
        SegmentPoint(at, 0.0f + 1.0f * t, point);
        return;
    }
    const float ua = static_cast<float>(at % kCurveSamples) / static_cast<float>(kCurveSamples);
    SegmentPoint(at / kCurveSamples, ua + (1.0f / static_cast<float>(kCurveSamples)) * t, point);
}

}  // namespace engine
