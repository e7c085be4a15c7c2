/*
 * Lays out and animates a vertical snapping list. UpdateLayout moves the viewport onto the centre
 * marker, rebuilds the rows and measures them, and UpdateSnap then applies the effects by distance
 * and picks the centred row. Unlike the horizontal list, the scroll limits are stored as content
 * positions, with half a row already included. An owner that rebuilds rows over several frames
 * sets isReFill to hold back the late frame, and calls UpdateLayout before clearing it.
 */
#include "ui/UIScrollSnapVertical.h"

#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"

#include <algorithm>
#include <cmath>

void UIScrollSnapVertical::OnCreated() {
    UIScrollSnap::OnCreated();
    engine::RectTransform* content = contentRect.Get();
    if (!verticalLayout && content) verticalLayout = content->gameObject().GetComponent<engine::VerticalLayoutGroup>();
    if (layoutGroupSpacing == 0.0f && verticalLayout) layoutGroupSpacing = verticalLayout->spacing;
    const engine::RectTransform* templateRect = itemRect.Get();
    itemHeight = (templateRect ? templateRect->size().y : 0.0f) + layoutGroupSpacing;
    if (engine::Button* next = scrollNextButton.Get()) next->onClick.Add(*this, [this] {
        if (currentIndex > 0) ScrollTo(currentIndex - 1);
    });
    if (engine::Button* prev = scrollPrevButton.Get()) prev->onClick.Add(*this, [this] { ScrollDown(); });
}

void UIScrollSnapVertical::UpdateLayout() {
    const std::size_t count = items.size();
    distance.assign(count, 0.0f);
    distReposition.assign(count, 0.0f);
    // deltaMin and deltaMax equal the targets of the first and last rows: five rows of 100 give 50
    // and 450.
    deltaMin = itemHeight / 2.0f;
    deltaCenter = itemHeight * static_cast<float>(count) / 2.0f;
    deltaMax = itemHeight / 2.0f + itemHeight * static_cast<float>(count > 0 ? count - 1 : 0);
    // Moved before the rebuild and the measuring, so that the distances are taken with the
    // viewport in its final place.
    PlaceViewport();
    if (engine::RectTransform* content = contentRect.Get()) {
        // An empty list is parked at the first row's target, where a row added later will be
        // centred.
        if (count == 0) content->SetAnchoredPosition({content->anchoredPosition().x, itemHeight / 2.0f});
        // Rows get their places before the first distances are taken.
        engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*content);
    }
    MeasureDistances("UpdateLayout: ");
    UpdateSnap();
}

void UIScrollSnapVertical::PlaceViewport() {
    // Done here rather than at creation: marker places exist once laid out.
    engine::RectTransform* viewport = viewPortTransform.Get();
    const engine::RectTransform* marker = centerTransform.Get();
    if (viewport == nullptr || marker == nullptr) return;
    if (engine::RectTransform* parent = viewport->parentRect())
        engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*parent);
    // The world offset is divided by the viewport's scale to get an anchored one: 60 world units
    // at scale 2 move it by 30. Once the viewport is on the marker the offset is zero, so repeated
    // calls leave it in place. The lower bound on the scale prevents a division by zero.
    const glm::vec3 offset = marker->transform().position() - viewport->transform().position();
    const glm::vec3 scale = viewport->transform().lossyScale();
    viewport->SetAnchoredPosition(viewport->anchoredPosition() +
                                  glm::vec2(offset.x / std::max(scale.x, 1e-6f), offset.y / std::max(scale.y, 1e-6f)));
}

void UIScrollSnapVertical::UpdateSnap() {
    if (items.empty() || distance.size() != items.size()) {
        if (!items.empty()) engine::Log::Error("UIScrollSnap", "ForeUpdate: the layout was not updated after a change");
        return;
    }
    minDistance = *std::min_element(distance.begin(), distance.end());
    // The limits are relative to the centre from the last MeasureDistances. Without markers the
    // band reaches three rows up and three down.
    topY = topTransform ? WorldToList(topTransform->transform().position().y - center) : itemHeight * 3.0f;
    bottomY = bottomTransform ? WorldToList(bottomTransform->transform().position().y - center) : itemHeight * -3.0f;
    for (std::size_t i = 0; i < items.size(); ++i) {
        engine::Transform* t = items[i].transform();
        if (t == nullptr) continue;
        engine::GameObject* child = items[i].child.Get();
        const float d = distReposition[i];
        // Above the centre is positive, whatever the list's place on screen.
        const float above = -d;
        if (above > topY || above < bottomY) {
            if (child) child->SetActive(false);
        } else {
            const float limit = d < 0.0f ? topY : bottomY;
            // f runs from 1 at the centre to 0 at the limit on the row's own side. With topY 300,
            // a row 150 above gets 0.5; the default settings then give alpha 1 (1.25 clamped),
            // scale 0.85, a turn of 0.5 degrees and depth 110.
            const float f = limit != 0.0f ? 1.0f - std::abs(above / limit) : 1.0f;
            if (engine::CanvasGroup* group = items[i].alphaGroup.Get())
                group->alpha = std::clamp(f * alphaExtra, minAlpha, 1.0f);
            const float s = std::clamp(f * scaleExtra, minScale, 1.0f);
            t->SetLocalScale({s, s, t->localScale().z});
            if (scaleRotate != 0.0f && topY != 0.0f)
                t->SetLocalEulerAngles({0.0f, (-d / topY) * scaleRotate, 0.0f});
            if (localZ != 0.0f) {
                glm::vec3 p = t->localPosition();
                p.z = (1.0f - f) * localZ;
                t->SetLocalPosition(p);
            }
            // A row exactly on the limit has f 0 and is hidden as well.
            if (child) child->SetActive(f > 0.0f);
        }
        // currentIndex stays put during a drag or glide, and while it is still -1. On a tie the
        // later row wins.
        if (distance[i] == minDistance && !_isChanging && currentIndex >= 0) currentIndex = static_cast<int>(i);
    }
}

void UIScrollSnapVertical::OnLateFrame() {
    // While rows are being added or removed the distance arrays may be too short, and measuring
    // them would log an error each frame.
    if (isReFill) return;
    UIScrollSnap::OnLateFrame();
}

// The margin is 50 units when deltaToSnap is 1. With five rows of 100, a position below 0 returns
// row 0 and one above 500 returns row 4.
int UIScrollSnapVertical::OverscrollIndex() const {
    const float y = ContentPos();
    if (deltaMin - y > deltaToSnap * 50.0f) return 0;
    if (y - deltaMax > deltaToSnap * 50.0f) return itemsLength() - 1;
    return -1;
}

bool UIScrollSnapVertical::AtRest(float newMin) const {
    // With deltaToSnap at 1, movement of up to 0.001 units since the last UpdateSnap counts as
    // rest.
    return std::abs(minDistance * 1000.0f - newMin * 1000.0f) <= deltaToSnap;
}

void UIScrollSnapVertical::ScrollUp() {
    if (currentIndex > 0) ScrollTo(currentIndex - 1);
}

void UIScrollSnapVertical::ScrollDown() {
    // From the last row this asks for one past the end, which ClampRequest drops, so nothing moves
    // and no event is raised.
    if (currentIndex < itemsLength()) ScrollTo(currentIndex + 1);
}

void UIScrollSnapVertical::OrderChild() {
    engine::VerticalLayoutGroup* layout = verticalLayout.Get();
    if (layout == nullptr) return;
    engine::RectTransform* rect = engine::RectTransform::Of(&layout->gameObject());
    if (rect) engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*rect);
    engine::Transform& parent = layout->transform();
    const int count = parent.childCount();
    // The first child is moved to the last place not yet settled, which shrinks by one each time:
    // A B C becomes B C A, then C B A. Only the sibling order changes; items is not touched.
    for (int i = 0; i < count - 1; ++i) parent.GetChild(0)->SetSiblingIndex(count - 1 - i);
    // The second rebuild gives the rows positions that match their new order.
    if (rect) engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*rect);
}

void UIScrollSnapVertical::OnBeginDrag(const engine::PointerEventData& eventData) {
    UIScrollSnap::OnBeginDrag(eventData);
    AllowDrag(itemsLength() > minimumItemsDisabale);
}

void UIScrollSnapVertical::OnEndDrag(const engine::PointerEventData& eventData) {
    UIScrollSnap::OnEndDrag(eventData);
    // The base call must come first: it clears _isChanging, without which the nearest row would
    // not be picked.
    SettleOnRelease();
}
