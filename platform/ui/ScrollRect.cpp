/*
 * Moves a content rectangle inside a view by dragging, then lets it glide and spring back.
 * OnBeginDrag notes where pointer and content stood, OnDrag places the content from those two
 * points, and Step measures the velocity during a drag and spends it afterwards. Both use Offset,
 * the move that would bring the content back within the view, and write through
 * SetContentPosition, which holds locked axes still and raises onValueChanged.
 */
#include "platform/ui/ScrollRect.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

#include <glm/glm.hpp>

#include <cmath>

namespace engine {
namespace {

// The stretch grows ever more slowly and stays below the view size: 100 past the edge of a view of
// 200 gives about 43.
float RubberDelta(float overStretching, float viewSize) {
    return (1.0f - 1.0f / ((std::abs(overStretching) * 0.55f / viewSize) + 1.0f)) * viewSize *
           (overStretching < 0 ? -1.0f : 1.0f);
}

// Critically damped approach of a value toward a target.
float SmoothDamp(float current, float target, float& speed, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    // Approximates e to the power -x; it stays between 0 and 1 however long the frame.
    const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (speed + omega * change) * dt;
    speed = (speed - omega * temp) * exp;
    return target + (change + temp) * exp;
}

}  // namespace

RectTransform* ScrollRect::View() const {
    if (RectTransform* v = viewport.Get()) return v;
    return RectTransform::Of(&gameObject());
}

float ScrollRect::ScreenToLocal() const {
    const RectTransform* v = View();
    // The x scale serves both axes: at a scale of 2, ten pixels of drag move the content 5 units.
    // A zero or negative scale counts as 1.
    const float scale = v ? v->transform().lossyScale().x : 1.0f;
    return scale > 0.0f ? 1.0f / scale : 1.0f;
}

glm::vec2 ScrollRect::Offset(glm::vec2 delta) const {
    const RectTransform* c = content.Get();
    const RectTransform* v = View();
    if (c == nullptr || v == nullptr || movementType == MovementType::Unrestricted) return glm::vec2(0.0f);
    // Content bounds in the view's space.
    const glm::vec2 contentMin = glm::vec2(c->transform().localPosition()) + c->rect().min() + delta;
    const glm::vec2 contentMax = contentMin + c->size();
    const UiRect view = v->rect();
    glm::vec2 offset(0.0f);
    for (int i = 0; i < 2; ++i) {
        if (!(i == 0 ? horizontal : vertical)) continue;
        const float viewMin = view.min()[i];
        const float viewMax = view.max()[i];
        const float size = contentMax[i] - contentMin[i];
        if (size <= viewMax - viewMin) {
            // Short content rests at the start: left, or the top.
            offset[i] = i == 0 ? viewMin - contentMin[i] : viewMax - contentMax[i];
        } else if (contentMin[i] > viewMin) {
            // Content from -80 to 220 in a view from -100 to 100 leaves a gap of 20, so the offset
            // is -20.
            offset[i] = viewMin - contentMin[i];
        } else if (contentMax[i] < viewMax) {
            offset[i] = viewMax - contentMax[i];
        }
    }
    return offset;
}

void ScrollRect::SetContentPosition(glm::vec2 position) {
    RectTransform* c = content.Get();
    if (c == nullptr) return;
    if (!horizontal) position.x = c->anchoredPosition().x;
    if (!vertical) position.y = c->anchoredPosition().y;
    if (position != c->anchoredPosition()) {
        c->SetAnchoredPosition(position);
        onValueChanged.Invoke(normalizedPosition());
    }
}

void ScrollRect::OnBeginDrag(const PointerEventData& data) {
    if (content.Get() == nullptr) return;
    dragging_ = true;
    velocity = glm::vec2(0.0f);
    pointerStart = data.position;
    contentStart = content->anchoredPosition();
    onBeginDrag.Invoke(data);
}

void ScrollRect::OnDrag(const PointerEventData& data) {
    RectTransform* c = content.Get();
    if (!dragging_ || c == nullptr) return;
    // Worked out from the start of the drag, so the damping below does not build up from one event
    // to the next.
    glm::vec2 position = contentStart + (data.position - pointerStart) * ScreenToLocal();
    const glm::vec2 offset = Offset(position - c->anchoredPosition());
    position += offset;
    if (movementType == MovementType::Elastic) {
        const glm::vec2 viewSize = View()->size();
        // The offset has put the content at the edge; taking off the damped part, which has the
        // same sign, lets it out again by that much.
        for (int i = 0; i < 2; ++i)
            if (offset[i] != 0.0f) position[i] -= RubberDelta(offset[i], viewSize[i]);
    }
    SetContentPosition(position);
}

void ScrollRect::OnEndDrag(const PointerEventData& data) {
    // A drag that never began, for want of content, ends without an event.
    const bool was = dragging_;
    dragging_ = false;
    if (was) onEndDrag.Invoke(data);
}

void ScrollRect::Step(float dt) {
    RectTransform* c = content.Get();
    if (c == nullptr || dt <= 0.0f) return;
    const glm::vec2 offset = Offset(glm::vec2(0.0f));
    if (!dragging_ && (offset != glm::vec2(0.0f) || velocity != glm::vec2(0.0f))) {
        glm::vec2 position = c->anchoredPosition();
        for (int i = 0; i < 2; ++i) {
            if (movementType == MovementType::Elastic && offset[i] != 0.0f) {
                float speed = velocity[i];
                position[i] = SmoothDamp(position[i], position[i] + offset[i], speed, elasticity, dt);
                if (std::abs(speed) < 1.0f) speed = 0.0f;
                velocity[i] = speed;
            } else if (inertia) {
                // The rate is per second whatever the frame length: at 0.135 a speed of 1000 falls
                // to 135 after one second.
                velocity[i] *= std::pow(decelerationRate, dt);
                if (std::abs(velocity[i]) < 1.0f) velocity[i] = 0.0f;
                position[i] += velocity[i] * dt;
            } else {
                velocity[i] = 0.0f;
            }
        }
        if (movementType == MovementType::Clamped) position += Offset(position - c->anchoredPosition());
        SetContentPosition(position);
    }
    if (dragging_ && inertia) {
        const glm::vec2 newVelocity = (c->anchoredPosition() - prevPosition) / dt;
        // Blending lets a pointer held still bleed the speed off before release; with dt at 0.02
        // each step takes a fifth of the new value.
        velocity = glm::mix(velocity, newVelocity, std::min(1.0f, dt * 10.0f));
    }
    prevPosition = c->anchoredPosition();
}

void ScrollRect::OnLateFrame() { Step(Time::unscaledDeltaTime()); }

glm::vec2 ScrollRect::normalizedPosition() const {
    const RectTransform* c = content.Get();
    const RectTransform* v = View();
    if (c == nullptr || v == nullptr) return glm::vec2(0.0f);
    glm::vec2 result(0.0f);
    const glm::vec2 contentMin = glm::vec2(c->transform().localPosition()) + c->rect().min();
    for (int i = 0; i < 2; ++i) {
        const float range = c->size()[i] - v->size()[i];
        if (range <= 0.0f) {
            // Content that fits reads as left and top, where Offset rests it.
            result[i] = i == 0 ? 0.0f : 1.0f;
            continue;
        }
        result[i] = (v->rect().min()[i] - contentMin[i]) / range;
    }
    return result;
}

void ScrollRect::SetNormalizedPosition(glm::vec2 target) {
    const RectTransform* c = content.Get();
    const RectTransform* v = View();
    if (c == nullptr || v == nullptr) return;
    const glm::vec2 now = normalizedPosition();
    glm::vec2 position = c->anchoredPosition();
    for (int i = 0; i < 2; ++i) {
        const float range = c->size()[i] - v->size()[i];
        // The content moves against the target: with a range of 300, going from 0.5 to 1 shifts it
        // by -150. The velocity is left alone, so a gliding list moves on from there.
        if (range > 0.0f) position[i] -= (target[i] - now[i]) * range;
    }
    SetContentPosition(position);
}

}  // namespace engine
