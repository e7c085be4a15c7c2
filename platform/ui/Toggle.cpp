/*
 * Runs two controls, one holding an on/off state and one a number in a range. Pointer input and
 * code go through the same setters, which store the state before telling listeners, and tell them
 * only of a real change. The toggle's check graphic follows its state on the next frame, while the
 * slider moves its fill and handle as soon as a value is set. The slider's frame step then repeats
 * that work only when something the parts depend on has changed.
 */
#include "platform/ui/Toggle.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"

#include <algorithm>
#include <cmath>

namespace engine {

// The check graphic is not touched here; OnFrame brings it in line.
void Toggle::SetIsOnWithoutNotify(bool on) { isOn_ = on; }

void Toggle::SetIsOn(bool on) {
    if (on == isOn_) return;
    // Stored before the event, so a listener that reads isOn() sees the new state and one that
    // sets it again stops at the test above.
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

// Sibling indices from this control down to the check, in walking order: the first child of the
// control's third child gives {2, 0}. The check's own object being the control gives an empty
// path.
std::vector<int> Toggle::ChildPath(const Graphic& check) const {
    std::vector<int> path;
    for (const Transform* t = &check.transform(); t != nullptr && t != &transform(); t = t->parent())
        path.insert(path.begin(), t->GetSiblingIndex());
    return path;
}

void Toggle::OnFrame() {
    // Done once and then reset, so a graphic assigned later is not replaced. If the walk meets a
    // null, graphic is left as it was.
    if (checkPath_) {
        Transform* t = &transform();
        for (const int index : *checkPath_) t = t ? t->GetChild(index) : nullptr;
        if (t != nullptr) graphic = t->gameObject().GetComponent<Graphic>();
        checkPath_.reset();
    }
    Selectable::OnFrame();
    if (Graphic* check = graphic.Get()) check->SetEnabled(isOn_);
}

// The limits may be given in either order, but std::clamp needs the lower one first. NaN would
// pass through the clamp, so it becomes the lower limit.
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
    // Compares the stored values, not the argument: asking for 12 on a slider already at its
    // maximum of 10 announces nothing.
    if (value_ != before) onValueChanged.Invoke(value_);
}

// An empty range gives 0 instead of dividing by zero. The result can leave 0..1 when the public
// limits change after the value was set, which is why UpdateVisuals clamps it.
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
    // A press 30 into a width of 120 gives 0.25, or 0.75 when reversed. The floor on the size
    // avoids dividing by zero, and SetNormalizedValue clamps presses beyond the ends.
    float t = horizontal ? (local.x - r.x) / std::max(1e-6f, r.width) : (local.y - r.y) / std::max(1e-6f, r.height);
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) t = 1.0f - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(const PointerEventData& data) {
    Selectable::OnPointerDown(data);
    if (IsInteractable()) FromPointer(data.position);
}

void Slider::OnDrag(const PointerEventData& data) {
    // Uses the pointer's absolute position, so the value follows the pointer and gathers no error
    // from small steps.
    if (IsInteractable()) FromPointer(data.position);
}

void Slider::UpdateVisuals() {
    const float t = std::clamp(normalizedValue(), 0.0f, 1.0f);
    const int axis = direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
    const bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    if (RectTransform* fill = fillRect.Get()) {
        glm::vec2 lo(0.0f), hi(1.0f);
        // At t = 0.25 a reversed fill spans 0.75 to 1 and a normal one 0 to 0.25; the other axis
        // stays at full extent.
        if (reversed) lo[axis] = 1.0f - t;
        else hi[axis] = t;
        fill->SetAnchorMin(lo);
        fill->SetAnchorMax(hi);
        fill->Apply();
    }
    if (RectTransform* handle = handleRect.Get()) {
        glm::vec2 lo(0.0f), hi(1.0f);
        // Both anchors meet at the value's point on the sliding axis.
        lo[axis] = hi[axis] = reversed ? 1.0f - t : t;
        handle->SetAnchorMin(lo);
        handle->SetAnchorMax(hi);
        handle->Apply();
    }
}

namespace {

// Whether the transforms above `t` are still those read from `at` on
// (a run ended by a null); moves `at` past the run.
bool SameAbove(const Transform* t, const std::vector<const Transform*>& above, std::size_t& at) {
    // `at` runs on through both parts' runs, so the calls must come in the order See wrote them.
    // The closing null is checked too, or a chain that had become shorter would pass as unchanged.
    for (const Transform* p = t != nullptr ? t->parent() : nullptr; p != nullptr; p = p->parent())
        if (at >= above.size() || above[at++] != p) return false;
    return at < above.size() && above[at++] == nullptr;
}

// A missing part still writes its null, which keeps the layout SameAbove expects.
void ReadAbove(const Transform* t, std::vector<const Transform*>& above) {
    for (const Transform* p = t != nullptr ? t->parent() : nullptr; p != nullptr; p = p->parent()) above.push_back(p);
    above.push_back(nullptr);
}

glm::vec2 LocalAt(const RectTransform* rt) {
    return rt != nullptr ? glm::vec2(rt->transform().localPosition()) : glm::vec2(0.0f);
}

}  // namespace

// The parts' places come from the value's settings, the parts' own
// rectangles and those above them (every rectangle's edits), the tree above
// them, and the components there (the scene's registry).
bool Slider::SameAsSeen() {
    Seen& s = seen_;
    const RectTransform* fill = fillRect.Get();
    const RectTransform* handle = handleRect.Get();
    const Scene& scene = Scene::Current();
    if (!s.valid || !SameBits(s.value, value_) || !SameBits(s.minValue, minValue) || !SameBits(s.maxValue, maxValue) ||
        s.direction != direction || s.fill != fill || s.handle != handle || s.scene != &scene ||
        s.registryVersion != scene.registryVersion() || s.rectEdits != RectTransform::allEdits() ||
        !SameBits(s.fillAt, LocalAt(fill)) || !SameBits(s.handleAt, LocalAt(handle)))
        return false;
    // The cheap way out: no transform changed parent anywhere, so the chains need no walk.
    // Otherwise they are compared, and the new count is stored when they match, so a move
    // elsewhere in the tree costs one walk, not one per frame.
    if (s.parentings == Transform::parentings()) return true;
    std::size_t at = 0;
    if (!SameAbove(fill != nullptr ? &fill->transform() : nullptr, s.above, at) ||
        !SameAbove(handle != nullptr ? &handle->transform() : nullptr, s.above, at) || at != s.above.size())
        return false;
    s.parentings = Transform::parentings();
    return true;
}

// Must record the same things SameAsSeen compares; a field missing from either would leave the
// parts stale or set them again each frame.
void Slider::See() {
    Seen& s = seen_;
    const RectTransform* fill = fillRect.Get();
    const RectTransform* handle = handleRect.Get();
    const Scene& scene = Scene::Current();
    s.valid = true;
    s.value = value_;
    s.minValue = minValue;
    s.maxValue = maxValue;
    s.direction = direction;
    s.scene = &scene;
    s.registryVersion = scene.registryVersion();
    s.rectEdits = RectTransform::allEdits();
    s.fill = fill;
    s.handle = handle;
    s.fillAt = LocalAt(fill);
    s.handleAt = LocalAt(handle);
    s.above.clear();
    ReadAbove(fill != nullptr ? &fill->transform() : nullptr, s.above);
    ReadAbove(handle != nullptr ? &handle->transform() : nullptr, s.above);
    s.parentings = Transform::parentings();
}

void Slider::OnFrame() {
    // Its tint and its follow of the layout are only seen: a value set still
    // moves the bar at once.
    if (RestsUnseen()) return;
    Selectable::OnFrame();
    // Most frames nothing the visuals follow has changed.
    if (SameAsSeen()) return;
    // The order matters: See runs after the update, so the edit count and positions it records
    // include what the update itself changed.
    UpdateVisuals();
    See();
}

}  // namespace engine
