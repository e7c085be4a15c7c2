#include "platform/ui/Layout.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/Graphic.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace engine {
namespace {

int Index(Axis axis) { return static_cast<int>(axis); }

std::vector<RectTransform*> LaidOutChildren(const Component& group) {
    std::vector<RectTransform*> children;
    for (Transform* child : group.transform().children()) {
        if (!child->gameObject().activeSelf()) continue;
        RectTransform* rt = RectTransform::Of(&child->gameObject());
        if (rt && !LayoutUtility::Ignored(*rt)) children.push_back(rt);
    }
    return children;
}

// The larger of what the graphics and the group on the object ask for.
float Natural(const RectTransform& rect, Axis axis, bool preferred) {
    float size = -1.0f;
    const GameObject& object = rect.gameObject();
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        const Component* c = object.GetComponentAt(i);
        if (!c->enabled()) continue;
        if (const auto* group = dynamic_cast<const LayoutGroup*>(c))
            size = std::max(size, preferred ? group->Preferred(axis) : group->Min(axis));
        else if (preferred)
            if (const auto* graphic = dynamic_cast<const Graphic*>(c)) size = std::max(size, graphic->PreferredSize(axis));
    }
    return size;
}

}  // namespace

bool LayoutUtility::Ignored(const RectTransform& rect) {
    const auto* element = rect.gameObject().GetComponent<LayoutElement>();
    return element && element->enabled() && element->ignoreLayout;
}

float LayoutUtility::GetMinSize(const RectTransform& rect, Axis axis) {
    if (const auto* e = rect.gameObject().GetComponent<LayoutElement>(); e && e->enabled()) {
        const float v = axis == Axis::Horizontal ? e->minWidth : e->minHeight;
        if (v >= 0.0f) return v;
    }
    return std::max(0.0f, Natural(rect, axis, false));
}

float LayoutUtility::GetPreferredSize(const RectTransform& rect, Axis axis) {
    if (const auto* e = rect.gameObject().GetComponent<LayoutElement>(); e && e->enabled()) {
        const float v = axis == Axis::Horizontal ? e->preferredWidth : e->preferredHeight;
        // An override needs no look at the content.
        if (v >= 0.0f) return std::max(GetMinSize(rect, axis), v);
    }
    return std::max(GetMinSize(rect, axis), std::max(0.0f, Natural(rect, axis, true)));
}

float LayoutUtility::GetFlexibleSize(const RectTransform& rect, Axis axis) {
    if (const auto* e = rect.gameObject().GetComponent<LayoutElement>(); e && e->enabled()) {
        const float v = axis == Axis::Horizontal ? e->flexibleWidth : e->flexibleHeight;
        if (v >= 0.0f) return v;
    }
    return 0.0f;
}

float LayoutGroup::Preferred(Axis axis) const {
    const bool along = vertical_ == (axis == Axis::Vertical);
    const auto children = LaidOutChildren(*this);
    float total = 0.0f;
    for (const RectTransform* child : children) {
        const float s = LayoutUtility::GetPreferredSize(*child, axis);
        total = along ? total + s : std::max(total, s);
    }
    if (along && children.size() > 1) total += spacing * static_cast<float>(children.size() - 1);
    const float pad = axis == Axis::Horizontal ? padding.left + padding.right : padding.top + padding.bottom;
    return total + pad;
}

float LayoutGroup::Min(Axis axis) const {
    const bool along = vertical_ == (axis == Axis::Vertical);
    const auto children = LaidOutChildren(*this);
    float total = 0.0f;
    for (const RectTransform* child : children) {
        const float s = LayoutUtility::GetMinSize(*child, axis);
        total = along ? total + s : std::max(total, s);
    }
    if (along && children.size() > 1) total += spacing * static_cast<float>(children.size() - 1);
    const float pad = axis == Axis::Horizontal ? padding.left + padding.right : padding.top + padding.bottom;
    return total + pad;
}

void LayoutGroup::SetLayout(Axis axis) {
    RectTransform* self = RectTransform::Of(&gameObject());
    if (self == nullptr) return;
    const int i = Index(axis);
    const bool along = vertical_ == (axis == Axis::Vertical);
    const bool control = axis == Axis::Horizontal ? childControlWidth : childControlHeight;
    const bool expand = axis == Axis::Horizontal ? childForceExpandWidth : childForceExpandHeight;
    const float padStart = axis == Axis::Horizontal ? padding.left : padding.top;
    const float padEnd = axis == Axis::Horizontal ? padding.right : padding.bottom;
    const float space = self->size()[i] - padStart - padEnd;
    // 0 start, 0.5 middle, 1 end along this axis (vertical runs top down).
    const int column = static_cast<int>(childAlignment) % 3;
    const int row = static_cast<int>(childAlignment) / 3;
    const float align = (axis == Axis::Horizontal ? column : row) * 0.5f;

    const auto children = LaidOutChildren(*this);
    std::vector<float> sizes;
    float total = 0.0f;
    float flexible = 0.0f;
    for (RectTransform* child : children) {
        const float s = control ? LayoutUtility::GetPreferredSize(*child, axis) : child->size()[i];
        sizes.push_back(s);
        total += s;
        flexible += std::max(LayoutUtility::GetFlexibleSize(*child, axis), expand ? 1.0f : 0.0f);
    }
    if (along && children.size() > 1) total += spacing * static_cast<float>(children.size() - 1);

    float pos = padStart;
    if (along && (flexible <= 0.0f || !control)) pos += (space - total) * align;
    const float extra = std::max(0.0f, space - total);
    for (std::size_t k = 0; k < children.size(); ++k) {
        RectTransform* child = children[k];
        float size = sizes[k];
        const float flex = std::max(LayoutUtility::GetFlexibleSize(*child, axis), expand ? 1.0f : 0.0f);
        if (along) {
            if (control && flexible > 0.0f) size += extra * flex / flexible;
        } else if (control) {
            // Across the group a child fills the inner size when flexible,
            // else keeps its preferred size within it (never below its minimum).
            const float least = LayoutUtility::GetMinSize(*child, axis);
            size = flex > 0.0f ? std::max(space, least) : std::max(least, std::min(size, space));
        }
        float start = pos;
        if (!along) start = padStart + (space - size) * align;
        // Children of a group hang from its top-left corner.
        child->anchorMin = glm::vec2(0.0f, 1.0f);
        child->anchorMax = glm::vec2(0.0f, 1.0f);
        child->sizeDelta[i] = size;
        glm::vec2 anchored = child->anchoredPosition();
        if (axis == Axis::Horizontal) anchored.x = start + size * child->pivot.x;
        else anchored.y = -(start + size * (1.0f - child->pivot.y));
        child->SetAnchoredPosition(anchored);
        if (along) pos += size + spacing;
    }
}

void ContentSizeFitter::SetLayout(Axis axis) {
    RectTransform* self = RectTransform::Of(&gameObject());
    if (self == nullptr) return;
    const FitMode mode = axis == Axis::Horizontal ? horizontalFit : verticalFit;
    if (mode == FitMode::Unconstrained) return;
    const float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(*self, axis)
                                                : LayoutUtility::GetPreferredSize(*self, axis);
    self->SetSizeWithCurrentAnchors(axis, size);
}

namespace {

// The parent's rectangle comes down with the walk instead of being worked
// out again up the tree for every rectangle below it. Nothing here changes
// a parent's size, so the one handed down stays right for every child.
void Rebuild(RectTransform& rect, const std::optional<UiRect>& parent) {
    rect.ApplyWithin(parent);
    GameObject& object = rect.gameObject();
    // Widths first: wrapped text heights depend on them.
    for (Axis axis : {Axis::Horizontal, Axis::Vertical}) {
        if (auto* fitter = object.GetComponent<ContentSizeFitter>(); fitter && fitter->enabled()) fitter->SetLayout(axis);
        if (auto* group = object.GetComponent<LayoutGroup>(); group && group->enabled()) group->SetLayout(axis);
    }
    const std::vector<Transform*>& children = rect.transform().children();
    if (children.empty()) return;
    const std::optional<UiRect> mine = rect.RectWithin(parent);
    for (Transform* child : children) {
        if (!child->gameObject().activeSelf()) continue;
        if (RectTransform* rt = RectTransform::Of(&child->gameObject())) Rebuild(*rt, mine);
    }
}

}  // namespace

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& rect) {
    Rebuild(rect, rect.sizeOverride ? std::nullopt : rect.parentRectangle());
}

}  // namespace engine
