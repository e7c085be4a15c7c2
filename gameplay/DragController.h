#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"

class UISlider;

// Moves its own object sideways after the panel's drags, bounded around the
// target's local x; the follow rate grows with the distance from the centre.
class DragController : public engine::Component {
public:
    // Whose lane the drags are bounded around.
    engine::Handle<engine::GameObject> target;
    engine::Handle<UISlider> dragSliderUI;
    float dragExtent = 1.0f;
    float dragDelta = 4.0f;
    float dragRangeX = 2.5f;
    float dragDependDistanceDelta = 1.75f;
    float dragSpeedScale = 10.0f;
    float dragSpeed = 1.5f;
    float dragBeginX = 0.0f;
    float dragTargetX = 0.0f;
    // -100: no drag start recorded.
    float dragPlayerBeginX = -100.0f;
    bool isDragging = false;

    float OffsetX() const { return offsetX; }
    void Reset();

    // Handlers of the panel's drag events (world positions).
    void OnDragBegin(const glm::vec3& position);
    void OnDrag(const glm::vec3& position);
    void OnDragEnd(const glm::vec3& position);

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    void ApplySlider();

    float offsetX = 0.0f;
};
