#include "platform/physics/ShapeOverlap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace engine {
namespace {

using shape_detail::GapTo;
using shape_detail::ToLocal;

// Keeps the cross-product axes of nearly parallel edges from reading as
// separating through rounding.
constexpr float kParallelSlack = 1e-6f;

float ProjectedRadius(const glm::vec3& half, const float (&absRow)[3]) {
    return half.x * absRow[0] + half.y * absRow[1] + half.z * absRow[2];
}

// Edge-edge axes: a's axis i crossed with b's axis j. `distance(i1, i2, j)`
// gives the offset's size along that axis.
template <class Distance>
bool EdgeAxesHold(const glm::vec3& ha, const glm::vec3& hb, const float (&absR)[3][3], Distance distance) {
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3;
            const int j2 = (j + 2) % 3;
            const float ra = ha[i1] * absR[i2][j] + ha[i2] * absR[i1][j];
            const float rb = hb[j1] * absR[i][j2] + hb[j2] * absR[i][j1];
            if (distance(i1, i2, j) > ra + rb) return false;
        }
    }
    return true;
}

// The test below for two boxes with the world's axes, whose turn between
// them is then the identity to the bit: each term it would work out is
// known, and a term of the offset times a zero is a zero, for a finite
// offset. Every bound is still summed as there, in the same order.
bool OverlapsUnturned(const glm::vec3& ha, const glm::vec3& hb, const glm::vec3& t) {
    const float on = 1.0f + kParallelSlack;
    const float off = kParallelSlack;
    const float absR[3][3] = {{on, off, off}, {off, on, off}, {off, off, on}};
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(t[i]) > ha[i] + ProjectedRadius(hb, absR[i])) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = ha.x * absR[0][j] + ha.y * absR[1][j] + ha.z * absR[2][j];
        if (std::fabs(t[j]) > ra + hb[j]) return false;
    }
    // Of the two terms only the one with the axis itself is left.
    return EdgeAxesHold(ha, hb, absR, [&t](int i1, int i2, int j) {
        return j == i1 ? std::fabs(t[i2]) : j == i2 ? std::fabs(t[i1]) : 0.0f;
    });
}

}  // namespace

bool Overlaps(const OrientedBox& a, const OrientedBox& b) {
    // Tiles, notes and the ball's sweep all keep the world's axes.
    if (shape_detail::Unturned(a) && shape_detail::Unturned(b)) {
        const glm::vec3 t = b.center - a.center;
        if (std::isfinite(t.x) && std::isfinite(t.y) && std::isfinite(t.z))
            return OverlapsUnturned(a.halfExtents, b.halfExtents, t);
    }
    return shape_detail::OverlapsAnyTurn(a, b);
}

bool shape_detail::OverlapsAnyTurn(const OrientedBox& a, const OrientedBox& b) {
    // r[i][j]: b's axis j in a's frame.
    float r[3][3];
    float absR[3][3];
    const glm::vec3 t = ToLocal(a, b.center);
    const glm::vec3& ha = a.halfExtents;
    const glm::vec3& hb = b.halfExtents;

    // Each of a's axes needs only its own row: most pairs part on the first,
    // before the other rows are worked out.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[i][j] = glm::dot(a.axes[i], b.axes[j]);
            absR[i][j] = std::fabs(r[i][j]) + kParallelSlack;
        }
        if (std::fabs(t[i]) > ha[i] + ProjectedRadius(hb, absR[i])) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = ha.x * absR[0][j] + ha.y * absR[1][j] + ha.z * absR[2][j];
        const float dist = t.x * r[0][j] + t.y * r[1][j] + t.z * r[2][j];
        if (std::fabs(dist) > ra + hb[j]) return false;
    }
    return EdgeAxesHold(ha, hb, absR, [&t, &r](int i1, int i2, int j) {
        return std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]);
    });
}

bool Overlaps(const OrientedBox& box, const Sphere& sphere) {
    const glm::vec3 local = ToLocal(box, sphere.center);
    const glm::vec3 closest = glm::clamp(local, -box.halfExtents, box.halfExtents);
    const glm::vec3 gap = local - closest;
    return glm::dot(gap, gap) <= sphere.radius * sphere.radius;
}

bool Overlaps(const WorldShape& a, const WorldShape& b) {
    return std::visit(
        [](const auto& x, const auto& y) -> bool {
            using X = std::decay_t<decltype(x)>;
            using Y = std::decay_t<decltype(y)>;
            if constexpr (std::is_same_v<X, Sphere> && std::is_same_v<Y, OrientedBox>) {
                return Overlaps(y, x);
            } else {
                return Overlaps(x, y);
            }
        },
        a, b);
}

float FirstTouch(const OrientedBox& moving, const glm::vec3& travel, const OrientedBox& still) {
    // The two meet at a time where no axis of the separating axis test parts
    // them: each axis allows a span of times, and the spans must share one.
    glm::vec3 axes[15];
    int count = 0;
    for (int i = 0; i < 3; ++i) axes[count++] = moving.axes[i];
    // The very same axes, as two boxes with the world's have, give each span
    // twice over: once is enough.
    if (!SameBits(moving.axes, still.axes)) {
        for (int j = 0; j < 3; ++j) axes[count++] = still.axes[j];
    }
    // Two boxes with the world's axes, as the ball's and the notes' are:
    // each edge pair's cross is a face axis again or its reverse, which
    // gives the very same span of times, so the faces alone answer.
    const bool unturned = shape_detail::Unturned(moving) && shape_detail::Unturned(still);
    for (int i = 0; i < 3 && !unturned; ++i) {
        for (int j = 0; j < 3; ++j) {
            const glm::vec3 edge = glm::cross(moving.axes[i], still.axes[j]);
            // Parallel edges add no axis of their own.
            if (glm::dot(edge, edge) > kParallelSlack) axes[count++] = edge;
        }
    }
    const glm::vec3 gap = still.center - moving.center;
    float enter = 0.0f;
    float leave = 1.0f;
    for (int k = 0; k < count; ++k) {
        const glm::vec3& n = axes[k];
        float reach = 0.0f;
        for (int i = 0; i < 3; ++i) {
            reach += moving.halfExtents[i] * std::fabs(glm::dot(moving.axes[i], n)) +
                     still.halfExtents[i] * std::fabs(glm::dot(still.axes[i], n));
        }
        const float apart = glm::dot(gap, n);
        const float speed = glm::dot(travel, n);
        if (std::fabs(speed) <= std::numeric_limits<float>::min()) {
            if (std::fabs(apart) > reach) return -1.0f;
            continue;
        }
        float first = (apart - reach) / speed;
        float last = (apart + reach) / speed;
        if (first > last) std::swap(first, last);
        enter = std::max(enter, first);
        leave = std::min(leave, last);
        if (enter > leave) return -1.0f;
    }
    return enter;
}

Sphere BoundingSphere(const WorldShape& shape) {
    if (const auto* sphere = std::get_if<Sphere>(&shape)) return *sphere;
    const auto& box = std::get<OrientedBox>(shape);
    return Sphere{box.center, glm::length(box.halfExtents)};
}

SphereContact ContactOf(const WorldShape& shape, const Sphere& sphere) {
    if (const auto* other = std::get_if<Sphere>(&shape)) {
        const glm::vec3 gap = sphere.center - other->center;
        const float distance = glm::length(gap);
        const glm::vec3 normal = distance > 1e-6f ? gap / distance : glm::vec3(0.0f, 1.0f, 0.0f);
        return {normal, distance - other->radius - sphere.radius};
    }
    const auto& box = std::get<OrientedBox>(shape);
    return shape_detail::BoxContact(box, GapTo(box, sphere.center), sphere.radius);
}

}  // namespace engine
