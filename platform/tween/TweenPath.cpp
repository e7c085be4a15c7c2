#include "platform/tween/TweenPath.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace engine {

namespace {

// Closer than this, two points count as one.
constexpr float samePoint = 1e-6f;
constexpr int curveSamples = static_cast<int>(PathCurve::kCurveSamples);

using path_lanes::Lanes;
using path_lanes::ToLanes;

Lanes ToLanes(const glm::vec3& v) {
    return Lanes{v.x, v.y, v.z, 0.0f};
}

glm::vec4 ToVec4(const Lanes& lanes) {
    glm::vec4 v;
    std::memcpy(&v, &lanes, sizeof v);
    return v;
}

// The sample places of a curved segment, j / 16 for j from 1 to 16, with
// their square and cube, four places to a register: the table is worked out
// one coordinate of four samples at a time, by the same products as at any u.
struct SamplePlaces {
    Lanes u[curveSamples / 4];
    Lanes u2[curveSamples / 4];
    Lanes u3[curveSamples / 4];
};

const SamplePlaces& Places() {
    static const SamplePlaces places = [] {
        SamplePlaces p{};
        for (int j = 1; j <= curveSamples; ++j) {
            const float u = static_cast<float>(j) / static_cast<float>(curveSamples);
            const int group = (j - 1) / 4;
            const int lane = (j - 1) % 4;
            p.u[group][lane] = u;
            p.u2[group][lane] = u * u;
            p.u3[group][lane] = p.u2[group][lane] * u;
        }
        return p;
    }();
    return places;
}

// One value in every lane, its sign of zero kept.
Lanes Spread(float v) {
    return Lanes{v, v, v, v};
}

// The last lane of previous, then the first three of next: each sample
// beside the one before it.
Lanes ShiftIn(const Lanes& previous, const Lanes& next) {
#if defined(__SSE2__)
    // previous 3, previous 3, next 0, next 0; then lanes 0 and 2 of that
    // with next 1 and 2.
    const __m128 ends = _mm_shuffle_ps(previous, next, _MM_SHUFFLE(0, 0, 3, 3));
    return _mm_shuffle_ps(ends, next, _MM_SHUFFLE(2, 1, 2, 0));
#else
    return Lanes{previous[3], next[0], next[1], next[2]};
#endif
}

// Four square roots at once, each as std::sqrt answers it.
Lanes SquareRoots(const Lanes& v) {
#if defined(__SSE2__)
    return _mm_sqrt_ps(v);
#else
    return Lanes{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
#endif
}

glm::vec3 Direction(const glm::vec3& from, const glm::vec3& to) {
    const glm::vec3 d = to - from;
    const float len = glm::length(d);
    return len > samePoint ? d / len : glm::vec3(0.0f);
}

float Finite(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

}  // namespace

PathCurve::PathCurve(const glm::vec3& start, const std::vector<glm::vec3>& waypoints, PathType type) {
    Rebuild(start, waypoints, type);
}

void PathCurve::Rebuild(const glm::vec3& start, const std::vector<glm::vec3>& waypoints, PathType type) {
    type_ = type;
    start_ = start;
    end_ = start;
    length_ = 0.0f;
    searchFrom_ = 1;
    points_.clear();
    pointDistinct_.clear();
    // Made for every path tween that starts: each list is given its room once
    // (or keeps the room an earlier curve left), and nothing else is taken.
    // The sample and term lists keep their size too: every entry is written
    // anew, and a curve of the same shape constructs none.
    points_.reserve(waypoints.size() + 1);
    pointDistinct_.reserve(waypoints.size() + 1);
    points_.push_back(start);
    // Each given point notes which distinct point it is; its progress is
    // worked out when asked, which a mover never does.
    pointDistinct_.push_back(0);
    for (const glm::vec3& p : waypoints) {
        if (glm::length(p - points_.back()) > samePoint) {
            points_.push_back(p);
        }
        pointDistinct_.push_back(static_cast<std::uint32_t>(points_.size() - 1));
    }
    end_ = points_.back();
    BuildTerms();
    BuildSamples();
}

void PathCurve::BuildTerms() {
    if (type_ == PathType::Linear) {
        terms_.clear();
        return;
    }
    const std::size_t n = points_.size();
    terms_.resize(n > 0 ? n - 1 : 0);
    for (std::size_t segment = 0; segment + 1 < n; ++segment) {
        // A coordinate to a lane, each summed as glm sums it; the idle
        // fourth lane works out to the padding's zero.
        const Lanes p1 = ToLanes(points_[segment]);
        const Lanes p2 = ToLanes(points_[segment + 1]);
        // Mirrored neighbours past the ends make the curve leave and arrive
        // along its first and last chords.
        const Lanes p0 = segment > 0 ? ToLanes(points_[segment - 1]) : 2.0f * p1 - p2;
        const Lanes p3 = segment + 2 < n ? ToLanes(points_[segment + 2]) : 2.0f * p2 - p1;
        Terms& t = terms_[segment];
        t.constant = ToVec4(2.0f * p1);
        t.linear = ToVec4(p2 - p0);
        t.square = ToVec4(2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3);
        t.cube = ToVec4(3.0f * p1 - p0 - 3.0f * p2 + p3);
    }
}

void PathCurve::BuildSamples() {
    const std::size_t segments = points_.size() - 1;
    // Every sample is written in place: a segment's last one is its end
    // point itself, free of rounding, as SegmentPoint answers at u = 1.
    if (type_ == PathType::Linear) {
        samples_.resize(1 + segments);
        samples_[0] = 0.0f;
        float distance = 0.0f;
        for (std::size_t segment = 0; segment < segments; ++segment) {
            distance += glm::length(points_[segment + 1] - points_[segment]);
            samples_[segment + 1] = distance;
        }
        length_ = distance;
        return;
    }
    samples_.resize(1 + segments * static_cast<std::size_t>(curveSamples));
    samples_[0] = 0.0f;
    const SamplePlaces& places = Places();
    float distance = 0.0f;
    float* out = samples_.data() + 1;
    for (std::size_t segment = 0; segment < segments; ++segment) {
        const Terms& t = terms_[segment];
        // Four samples side by side, a coordinate at a time: each lane does
        // the very sums and products of the formula and of glm::length, in
        // their order. The point before the first is the segment's start.
        Lanes terms[3][4];
        Lanes before[3];
        for (int k = 0; k < 3; ++k) {
            terms[k][0] = Spread(t.constant[k]);
            terms[k][1] = Spread(t.linear[k]);
            terms[k][2] = Spread(t.square[k]);
            terms[k][3] = Spread(t.cube[k]);
            before[k] = Spread(points_[segment][k]);
        }
        for (int group = 0; group < curveSamples / 4; ++group) {
            Lanes squares{};
            for (int k = 0; k < 3; ++k) {
                Lanes at = 0.5f * (terms[k][0] + terms[k][1] * places.u[group] + terms[k][2] * places.u2[group] +
                                   terms[k][3] * places.u3[group]);
                // A segment's last sample is its end point itself, free of
                // rounding, as SegmentPoint answers at u = 1.
                if (group == curveSamples / 4 - 1) at[3] = points_[segment + 1][k];
                const Lanes d = at - ShiftIn(before[k], at);
                squares = k == 0 ? d * d : squares + d * d;
                before[k] = at;
            }
            const Lanes lengths = SquareRoots(squares);
            for (int lane = 0; lane < 4; ++lane) {
                distance += lengths[lane];
                *out++ = distance;
            }
        }
    }
    length_ = distance;
}

glm::vec3 PathCurve::AtDistance(float distance) const {
    glm::vec3 point;
    AtDistance(distance, point);
    return point;
}

glm::vec3 PathCurve::EvaluateOutside(float progress) const {
    progress = Finite(progress);
    if (progress < 0.0f) {
        return start_ + StartDirection() * (progress * length_);
    }
    if (progress > 1.0f) {
        return end_ + EndDirection() * ((progress - 1.0f) * length_);
    }
    return AtDistance(progress * length_);
}

glm::vec3 PathCurve::EvaluateRepeating(float progress) const {
    progress = Finite(progress);
    const float laps = std::floor(progress);
    return AtDistance((progress - laps) * length_) + (end_ - start_) * laps;
}

float PathCurve::ProgressAt(std::size_t point) const {
    if (point >= pointDistinct_.size()) return 1.0f;
    // A distinct point past the start ends a segment, whose last sample holds
    // its distance along the curve.
    const std::size_t distinct = pointDistinct_[point];
    const std::size_t perSegment = type_ == PathType::Linear ? 1 : static_cast<std::size_t>(curveSamples);
    return distinct == 0 ? 0.0f : length_ > 0.0f ? samples_[distinct * perSegment] / length_ : 1.0f;
}

glm::vec3 PathCurve::StartDirection() const {
    return points_.size() > 1 ? Direction(points_[0], points_[1]) : glm::vec3(0.0f);
}

glm::vec3 PathCurve::EndDirection() const {
    const std::size_t n = points_.size();
    return n > 1 ? Direction(points_[n - 2], points_[n - 1]) : glm::vec3(0.0f);
}

}  // namespace engine
