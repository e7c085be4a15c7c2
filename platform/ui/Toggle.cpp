#include "platform/ui/Toggle.h"

#include "platform/engine/GameObject.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Toggle::SetIsOnWithoutNotify(bool on) { isOn_ = on; }

void Toggle::SetIsOn(bool on) {
    if (on == isOn_) return;
    isOn_ = on;
    onValueChanged.Invoke(on);
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) SetIsOn(!isOn_);
}

std::unique_ptr<Component> Toggle::Clone() const {
    auto copy = std::make_unique<Toggle>();
    copy->CopySettings(*this);
    copy->isOn_ = isOn_;
    // A check mark on the control's own object stays the copy's own; one
    // further down is found again on the copy's first frame.
    const Graphic* check = graphic.Get();
    if (check != nullptr && check->gameObject().transform().IsChildOf(transform())) copy->checkPath_ = ChildPath(*check);
    return copy;
}

std::vector<int> Toggle::ChildPath(const Graphic& check) const {
    std::vector<int> path;
    for (const Transform* t = &check.transform(); t != nullptr && t != &transform(); t = t->parent())
        path.insert(path.begin(), t->GetSiblingIndex());
    return path;
}

void Toggle::OnFrame() {
    if (checkPath_) {
        Transform* t = &transform();
        for (const int index : *checkPath_) t = t ? t->GetChild(index) : nullptr;
        if (t != nullptr) graphic = t->gameObject().GetComponent<Graphic>();
        checkPath_.reset();
    }
    Selectable::OnFrame();
    if (Graphic* check = graphic.Get()) check->SetEnabled(isOn_);
}

float Slider::Clamp(float v) const {
    const float lo = std::min(minValue, maxValue);
    const float hi = std::max(minValue, maxValue);
    v = std::clamp(std::isnan(v) ? lo : v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValueWithoutNotify(float v) {
    value_ = Clamp(v);
    UpdateVisuals();
}

void Slider::SetValue(float v) {
    const float before = value_;
    SetValueWithoutNotify(v);
    if (value_ != before) onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const {
    return maxValue == minValue ? 0.0f : (value_ - minValue) / (maxValue - minValue);
}

void Slider::SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * std::clamp(t, 0.0f, 1.0f)); }

void Slider::FromPointer(glm::vec2 screen) {
    const RectTransform* rt = RectTransform::Of(&gameObject());
    glm::vec2 local;
    if (rt == nullptr || !rt->ScreenPointToLocal(screen, local)) return;
    const UiRect r = rt->rect();
    const bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    float t = horizontal ? (local.x - r.x) / std::max(1e-6f, r.width) : (local.y - r.y) / std::max(1e-6f, r.height);
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) t = 1.0f - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(const PointerEventData& data) {
    Selectable::OnPointerDown(data);
    if (IsInteractable()) FromPointer(data.position);
}

void Slider::OnDrag(const PointerEventData& data) {
    if (IsInteractable()) FromPointer(data.position);
}

void Slider::UpdateVisuals() {
    const float t = std::clamp(normalizedValue(), 0.0f, 1.0f);
    const int axis = direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
    const bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    if (RectTransform* fill = fillRect.Get()) {
        glm::vec2 lo(0.0f), hi(1.0f);
        if (reversed) lo[axis] = 1.0f - t;
        else hi[axis] = t;
        fill->SetAnchorMin(lo);
        fill->SetAnchorMax(hi);
        fill->Apply();
    }
    if (RectTransform* handle = handleRect.Get()) {
        glm::vec2 lo(0.0f), hi(1.0f);
        lo[axis] = hi[axis] = reversed ? 1.0f - t : t;
        handle->SetAnchorMin(lo);
        handle->SetAnchorMax(hi);
        handle->Apply();
    }
}

void Slider::OnFrame() {
    Selectable::OnFrame();
    UpdateVisuals();
}

}  // namespace engine
