#pragma once
// A dragged view over larger content: drag with a threshold, inertia after
// release, elastic (or clamped) edges, a velocity the lists can read.
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Handle.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEvents.h"

#include <glm/vec2.hpp>

namespace engine {

class ScrollRect : public Component, public UiPointerHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };
    Handle<RectTransform> content;
    // The own rectangle when not set.
    Handle<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    Event<glm::vec2> onValueChanged;
    // For components that follow the drag (snapping lists, tab strips); the
    // end is heard once dragging is over, with the release velocity kept.
    Event<const PointerEventData&> onBeginDrag;
    Event<const PointerEventData&> onEndDrag;

    glm::vec2 velocity{0.0f};
    bool dragging() const { return dragging_; }
    // 0..1 per axis: 0 left / bottom, 1 right / top.
    glm::vec2 normalizedPosition() const;
    void SetNormalizedPosition(glm::vec2 position);
    void StopMovement() { velocity = glm::vec2(0.0f); }

    bool TakesPointer() const override { return false; }
    bool TakesDrag() const override { return true; }
    void OnBeginDrag(const PointerEventData& data) override;
    void OnDrag(const PointerEventData& data) override;
    void OnEndDrag(const PointerEventData& data) override;

    // One step of inertia and elasticity; the late update runs it.
    void Step(float dt);

protected:
    void OnLateFrame() override;

private:
    RectTransform* View() const;
    // How far the content lies outside the allowed range (content units).
    glm::vec2 Offset(glm::vec2 delta) const;
    void SetContentPosition(glm::vec2 position);
    float ScreenToLocal() const;

    bool dragging_ = false;
    glm::vec2 pointerStart{0.0f};
    glm::vec2 contentStart{0.0f};
    glm::vec2 prevPosition{0.0f};
};

}  // namespace engine
