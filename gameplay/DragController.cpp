/*
 * Turns the panel's drag positions into a sideways movement of this object. The drag handlers only
 * work out a bounded target x, and OnFrame then eases the object towards it, a share of the gap
 * per frame. Frames are rested while no drag is running, and the first OnDrag wakes them. The
 * slider, when there is one, sets how strongly drags count and how fast the object follows.
 */
#include "gameplay/DragController.h"

#include "gameplay/TouchPanelEventScript.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Time.h"
#include "ui/UISlider.h"

#include <algorithm>
#include <cmath>

namespace {

// Marks dragPlayerBeginX as unset; OnDrag treats this value and anything below it as no recorded
// start.
constexpr float NotRecorded = -100.0f;

void SetLocalX(engine::Transform& transform, float x) {
    glm::vec3 local = transform.localPosition();
    local.x = x;
    transform.SetLocalPosition(local);
}

}  // namespace

void DragController::OnCreated() {
    TouchPanelEventScript::OnDragBeginHandle.Add(*this, [this](glm::vec3 p) { OnDragBegin(p); });
    TouchPanelEventScript::OnDragEndHandle.Add(*this, [this](glm::vec3 p) { OnDragEnd(p); });
    TouchPanelEventScript::OnDragHandle.Add(*this, [this](glm::vec3 p) { OnDrag(p); });
}

void DragController::OnFirstFrame() {
    if (dragSliderUI == nullptr) return;
    // The slider keeps its listeners for ever: hold this controller weakly.
    const engine::Handle<DragController> self(this);
    dragSliderUI->OnChangedAction([self](float) {
        if (DragController* live = self.Get()) live->ApplySlider();
    });
    // Applies the slider's present position too, since the listener only hears later changes.
    ApplySlider();
}

void DragController::ApplySlider() {
    if (dragSliderUI == nullptr) return;
    const float value = dragSliderUI->ScaleValue();
    dragSpeed = value + dragExtent;
    dragDelta = value + dragExtent;
    // Runs against the slider: a higher value follows faster at the centre but gains less with
    // distance. With value 3, maximum 5 and extent 1, speed and delta are 4 and this is 2.25.
    dragDependDistanceDelta = dragSliderUI->MaxScaleValue() - value + dragExtent * 0.25f;
}

void DragController::OnEnabled() { Reset(); }

void DragController::Reset() {
    SetLocalX(transform(), 0.0f);
    isDragging = false;
    dragBeginX = 0.0f;
    dragTargetX = 0.0f;
    dragPlayerBeginX = NotRecorded;
    offsetX = 0.0f;
}

// Records the start without setting isDragging, so a press without movement leaves the object at
// rest.
void DragController::OnDragBegin(const glm::vec3& position) {
    dragBeginX = position.x;
    dragPlayerBeginX = transform().localPosition().x;
}

void DragController::OnDrag(const glm::vec3& position) {
    if (!isDragging) RestFrames(false);
    isDragging = true;
    const float targetLocalX = target != nullptr ? target->transform().localPosition().x : 0.0f;
    if (dragPlayerBeginX <= NotRecorded) {
        // No begin seen: start from where the target stands.
        dragBeginX = position.x;
        const engine::Transform* parent = transform().parent();
        const glm::vec3 targetWorld = target != nullptr ? target->transform().position() : transform().position();
        // The recorded start is a local x, so the target's world position is brought into the
        // parent's space.
        dragPlayerBeginX = parent != nullptr ? parent->InverseTransformPoint(targetWorld).x : targetWorld.x;
    }
    // The bounds shift by the target's own x, so that both together stay within the range. For a
    // drag of 0.5 with delta 4 from a start of 0.5, wanted is 2.5; with range 2.5 and the target
    // at 0.5, the result is cut to 2.
    const float wanted = (position.x - dragBeginX) * dragDelta + dragPlayerBeginX;
    // max/min rather than clamp: a negative range must not be undefined.
    dragTargetX = std::max(-dragRangeX - targetLocalX, std::min(wanted, dragRangeX - targetLocalX));
}

void DragController::OnDragEnd(const glm::vec3& /*position*/) {
    isDragging = false;
    // Clears the start, so a later drag that arrives without a begin takes a new one instead of
    // this old one.
    dragPlayerBeginX = NotRecorded;
}

void DragController::OnFrame() {
    if (!isDragging) {
        // Nothing moves until a drag: OnDrag wakes it.
        offsetX = 0.0f;
        RestFrames(true);
        return;
    }
    const float current = transform().localPosition().x;
    const float rate = engine::Time::deltaTime() * dragSpeed *
                       (dragSpeedScale + std::abs(current) * dragDependDistanceDelta);
    // The share is capped at 1, so a long frame lands on the target instead of overshooting. At
    // 0.02 s, speed 1.5, scale 10, x 1 and gain 1.75 it is 0.3525.
    const float x = current + (dragTargetX - current) * std::clamp(rate, 0.0f, 1.0f);
    SetLocalX(transform(), x);
    offsetX = dragTargetX - x;
}
