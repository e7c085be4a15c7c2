#include "platform/input/PointerTarget.h"

#include "platform/input/Screen.h"

namespace engine {

bool PointerTarget::Contains(glm::vec2 screenPoint) const {
    glm::vec4 area = rect;
    if (!rectInPixels) {
        const glm::vec2 size(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
        area = glm::vec4(rect.x * size.x, rect.y * size.y, rect.z * size.x, rect.w * size.y);
    }
    // Edges inclusive, so a full-screen rect also takes a touch on the last pixel.
    return screenPoint.x >= area.x && screenPoint.x <= area.x + area.z && screenPoint.y >= area.y &&
           screenPoint.y <= area.y + area.w;
}

}  // namespace engine
