/*
 * Colours a mesh by sampling a gradient at each vertex's place along one axis. ModifyMesh measures
 * the mesh, turns each position into a 0..1 value less the offset, looks the colour up with
 * Evaluate and merges it through BlendColor.
 */
#include "ui/UIGradient.h"

#include "ui/Theme.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <limits>

ColorGradient ColorGradient::Default() {
    return {{{0.0f, Theme::Color::stageGradientFrom}, {1.0f, Theme::Color::stageGradientTo}}};
}

// Keys must be stored in ascending position, since the scan stops at the first one not below t.
// Outside the keys the end colours hold.
glm::vec4 ColorGradient::Evaluate(float t) const {
    if (keys.empty()) return glm::vec4(1.0f);
    if (t <= keys.front().first) return keys.front().second;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (t > keys[i].first) continue;
        const auto& [t0, c0] = keys[i - 1];
        const auto& [t1, c1] = keys[i];
        // With keys at 0 and 1, t = 0.25 gives three quarters of the first colour and one quarter
        // of the second.
        return t1 > t0 ? glm::mix(c0, c1, (t - t0) / (t1 - t0)) : c1;
    }
    return keys.back().second;
}

glm::vec4 UIGradient::colorFirst() const {
    return effectGradient.keys.empty() ? glm::vec4(1.0f) : effectGradient.keys.front().second;
}

glm::vec4 UIGradient::colorLast() const {
    return effectGradient.keys.empty() ? glm::vec4(1.0f) : effectGradient.keys.back().second;
}

ColorGradient UIGradient::Set(const glm::vec4& first, const glm::vec4& last) { return {{{0.0f, first}, {1.0f, last}}}; }

// Alpha is blended like the other channels, and sums are not clamped.
glm::vec4 UIGradient::BlendColor(const glm::vec4& colorA, const glm::vec4& colorB) const {
    switch (blendMode) {
        case Blend::Add: return colorA + colorB;
        case Blend::Multiply: return colorA * colorB;
        case Blend::Override: break;
    }
    return colorB;
}

void UIGradient::ModifyMesh(engine::UiMesh& mesh, const engine::UiRect&) {
    if (!isActiveAndEnabled() || mesh.empty()) return;
    const int axis = gradientType == Type::Horizontal ? 0 : 1;
    float lo = std::numeric_limits<float>::max();
    float hi = std::numeric_limits<float>::lowest();
    // The full extent is needed before any vertex can be coloured, so one gradient spans all quads
    // instead of restarting in each.
    for (const engine::UiMeshQuad& quad : mesh)
        for (const engine::UiVertex& v : quad.quad) {
            lo = std::min(lo, v.position[axis]);
            hi = std::max(hi, v.position[axis]);
        }
    const float span = hi - lo;
    for (engine::UiMeshQuad& quad : mesh)
        for (engine::UiVertex& v : quad.quad) {
            // An offset of 0.25 makes the midpoint sample 0.5 - 0.25 = 0.25. A mesh with no extent
            // counts as position 0, which avoids dividing by zero.
            const float t = (span > 0.0f ? (v.position[axis] - lo) / span : 0.0f) - _offset;
            v.color = BlendColor(v.color, effectGradient.Evaluate(t));
        }
}
