#pragma once
// A screen area that receives pointer events from the EventSystem. The
// topmost active, enabled target under the press wins: higher sortOrder
// first, then the one created later (drawn on top).
#include "platform/engine/Component.h"
#include "platform/input/PointerEventData.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace engine {

class PointerTarget : public Component {
public:
    // x, y, width, height; normalised to the screen unless rectInPixels.
    glm::vec4 rect{0.0f, 0.0f, 1.0f, 1.0f};
    bool rectInPixels = false;
    int sortOrder = 0;

    // Whether the screen point (pixels) lies inside the rect.
    bool Contains(glm::vec2 screenPoint) const;

    virtual void OnPointerDown(const PointerEventData& /*data*/) {}
    virtual void OnPointerUp(const PointerEventData& /*data*/) {}
    virtual void OnBeginDrag(const PointerEventData& /*data*/) {}
    virtual void OnDrag(const PointerEventData& /*data*/) {}
    virtual void OnEndDrag(const PointerEventData& /*data*/) {}
};

}  // namespace engine
