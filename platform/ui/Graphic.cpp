/*
 * Builds single textured quads for graphics and tints the vertices of a finished mesh with a
 * gradient.
 */
#include "platform/ui/Graphic.h"

#include <glm/glm.hpp>

namespace engine {

// Corners run lower left, upper left, upper right, lower right.
UiMeshQuad Graphic::MakeQuad(const Texture* texture, glm::vec2 lo, glm::vec2 hi, glm::vec4 uv, glm::vec4 color) {
    UiMeshQuad q;
    q.texture = texture;
    q.quad[0] = UiVertex{{lo.x, lo.y}, {uv.x, uv.y}, color};
    q.quad[1] = UiVertex{{lo.x, hi.y}, {uv.x, uv.w}, color};
    q.quad[2] = UiVertex{{hi.x, hi.y}, {uv.z, uv.w}, color};
    q.quad[3] = UiVertex{{hi.x, lo.y}, {uv.z, uv.y}, color};
    return q;
}

void GradientEffect::ModifyMesh(UiMesh& mesh, const UiRect& rect) {
    const int axis = horizontal ? 0 : 1;
    const float start = rect.min()[axis];
    const float span = rect.size()[axis];
    for (UiMeshQuad& q : mesh) {
        for (UiVertex& v : q.quad) {
            // With start 100 and span 200, a vertex at 150 gets t 0.25; a rectangle without extent
            // takes bottom throughout.
            const float t = span > 0.0f ? glm::clamp((v.position[axis] - start) / span, 0.0f, 1.0f) : 0.0f;
            v.color *= glm::mix(bottom, top, t);
        }
    }
}

}  // namespace engine
