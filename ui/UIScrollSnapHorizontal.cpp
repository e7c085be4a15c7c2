/*
 * Lays out and animates a horizontal carousel, and keeps a row of page dots in step with its
 * items. UpdateLayout sizes the distance arrays, rebuilds the content and measures; UpdateSnap
 * then turns the distances into fade, scale, turn and depth and picks the centred index. Positions
 * are worked out from itemWidth, the step from one item to the next, which OnCreated sets. Letting
 * go of a drag either settles on the nearest item or, with useFastSwipe, moves by at most one item
 * from where the drag began.
 */
#include "ui/UIScrollSnapHorizontal.h"

#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Toggle.h"
#include "ui/UIDotsIndicator.h"

#include <algorithm>
#include <cmath>

void UIScrollSnapHorizontal::OnCreated() {
    UIScrollSnap::OnCreated();
    engine::RectTransform* content = contentRect.Get();
    const auto* layout = content ? content->gameObject().GetComponent<engine::HorizontalLayoutGroup>() : nullptr;
    if (layoutGroupSpacing == 0.0f && layout) layoutGroupSpacing = layout->spacing;
    const engine::RectTransform* templateRect = itemRect.Get();
    // The spacing is included, so this is the distance between neighbouring items: a 200 wide
    // template with spacing 20 gives 220.
    itemWidth = (templateRect ? templateRect->size().x : 0.0f) + layoutGroupSpacing;
    if (engine::Button* next = scrollNextButton.Get()) next->onClick.Add(*this, [this] {
        if (currentIndex > 0) ScrollTo(currentIndex - 1, true, 0.25f);
    });
    if (engine::Button* prev = scrollPrevButton.Get()) prev->onClick.Add(*this, [this] { ScrollPrev(0.25f); });
}

float UIScrollSnapHorizontal::Spacing() const { return layoutGroupSpacing; }

// The content moves left as the index grows. With itemWidth 220, spacing 20 and three items in a
// content 640 wide, the targets are 220, 0 and -220.
float UIScrollSnapHorizontal::TargetOf(int index) const {
    const engine::RectTransform* content = contentRect.Get();
    const float width = content ? content->size().x : 0.0f;
    return -(itemWidth * static_cast<float>(index) - (width - itemWidth) / 2.0f - Spacing() / 2.0f);
}

engine::Component* UIScrollSnapHorizontal::AddFromTemplate(int index, bool keepWorldPosition, const Picker& pick) {
    engine::Component* added = UIScrollSnap::AddFromTemplate(index, keepWorldPosition, pick);
    if (ChildListExtend* dots = dotHelper.Get()) {
        // The base call has already added the item, so a negative index, meaning the end, becomes
        // the last valid one.
        const int at = index < 0 ? itemsLength() - 1 : std::min(index, itemsLength() - 1);
        if (engine::Toggle* dot = dots->Add<engine::Toggle>()) {
            dot->SetIsOnWithoutNotify(false);
            dot->onValueChanged.Add(*this, [this, at](bool on) {
                // Switching a dot off also changes its value, and that must not scroll.
                if (on) ScrollTo(at);
            });
        }
    }
    return added;
}

void UIScrollSnapHorizontal::RemoveChild(int index, bool destroy) {
    // The same index is removed from both lists, so the remaining dots still match the items by
    // position.
    UIScrollSnap::RemoveChild(index, destroy);
    if (ChildListExtend* dots = dotHelper.Get()) dots->RemoveChild(index, destroy);
}

void UIScrollSnapHorizontal::RemoveAllChildren(bool destroy) {
    UIScrollSnap::RemoveAllChildren(destroy);
    if (ChildListExtend* dots = dotHelper.Get()) dots->RemoveAllChildren(destroy);
}

void UIScrollSnapHorizontal::UpdateLayout() {
    const std::size_t count = items.size();
    // MeasureDistances refuses arrays shorter than the item list, so they are resized before it
    // runs.
    distance.assign(count, 0.0f);
    distReposition.assign(count, 0.0f);
    deltaMin = 0.0f;
    deltaCenter = itemWidth * static_cast<float>(count) / 2.0f;
    // Scroll range counted from the first item's target: three items of 220 give 440. The test for
    // zero keeps the unsigned count - 1 from wrapping round on an empty list.
    deltaMax = itemWidth * static_cast<float>(count > 0 ? count - 1 : 0);
    if (engine::RectTransform* content = contentRect.Get()) engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*content);
    MeasureDistances("UpdateLayout: ");
    UpdateSnap();
}

void UIScrollSnapHorizontal::UpdateSnap() {
    if (items.empty() || distance.size() != items.size()) {
        if (!items.empty()) engine::Log::Error("UIScrollSnap", "ForeUpdate: the layout was not updated after a change");
        return;
    }
    minDistance = *std::min_element(distance.begin(), distance.end());
    // These use the centre taken by the last MeasureDistances, so measuring has to come first.
    // Without markers the band reaches three items to either side.
    rightX = rightTransform ? WorldToList(rightTransform->transform().position().x - center) : itemWidth * 3.0f;
    leftX = leftTransform ? WorldToList(leftTransform->transform().position().x - center) : itemWidth * -3.0f;
    for (std::size_t i = 0; i < items.size(); ++i) {
        engine::Transform* t = items[i].transform();
        if (t == nullptr) continue;
        engine::GameObject* child = items[i].child.Get();
        const float d = distReposition[i];
        // Right of the centre is positive, whatever the list's place on screen.
        const float right = -d;
        if (right > rightX || right < leftX) {
            // Only the content is switched off; the item itself is still measured, which is how it
            // can come back into the band.
            if (child) child->SetActive(false);
        } else {
            const float limit = right > 0.0f ? rightX : leftX;
            // f is 1 at the centre and falls to 0 at the band's edge. With a limit of 660, an item
            // 165 to the right gets 0.75; the default settings then give alpha 1 (1.875 clamped),
            // scale 0.85 (raised to the minimum) and depth 55.
            const float f = limit != 0.0f ? 1.0f - std::abs(right / limit) : 1.0f;
            if (minAlpha != 1.0f)
                if (engine::CanvasGroup* group = items[i].alphaGroup.Get())
                    group->alpha = std::clamp(f * alphaExtra, minAlpha, 1.0f);
            if (minScale != 1.0f) {
                const float s = std::clamp(f * scaleExtra, minScale, 1.0f);
                t->SetLocalScale({s, s, t->localScale().z});
            }
            if (scaleRotate != 0.0f && rightX != 0.0f)
                t->SetLocalEulerAngles({0.0f, (d / rightX) * scaleRotate, 0.0f});
            if (localZ != 0.0f) {
                glm::vec3 p = t->localPosition();
                p.z = (1.0f - f) * localZ;
                t->SetLocalPosition(p);
            }
            if (child) child->SetActive(true);
        }
        // The exact comparison works because minDistance was copied from this array. When two
        // items are equally near, the later one wins.
        if (distance[i] == minDistance && !_isChanging && currentIndex >= 0) currentIndex = static_cast<int>(i);
    }
}

// Half an item of overscroll is allowed at either end. With itemWidth 220 and three items, x above
// 110 returns 0 and x below -550 returns 2.
int UIScrollSnapHorizontal::OverscrollIndex() const {
    // Measured from the place where the first item is centred.
    const float x = ContentPos() - TargetOf(0);
    if (itemWidth * 0.5f - x < deltaMin) return 0;
    if (itemWidth * -0.5f - x > deltaMax) return itemsLength() - 1;
    return -1;
}

bool UIScrollSnapHorizontal::AtRest(float newMin) const {
    // With deltaToSnap at 1, a change of up to 0.0001 units since the last UpdateSnap counts as
    // rest.
    return std::abs(minDistance - newMin) * 10000.0f <= deltaToSnap;
}

void UIScrollSnapHorizontal::BeforeCompletedEvents() {
    if (ChildListExtend* dots = dotHelper.Get()) {
        if (auto* row = dynamic_cast<UIDotsIndicator*>(dots)) row->Show(currentIndex);
        else if (engine::Toggle* dot = dots->Get<engine::Toggle>(currentIndex)) dot->SetIsOn(true);
    }
}

void UIScrollSnapHorizontal::AfterCompletedEvents() {
    if (!OnChanged.empty()) OnChanged.Invoke(currentIndex);
}

void UIScrollSnapHorizontal::ScrollNext(float extraTime) {
    if (currentIndex > 0) ScrollTo(currentIndex - 1, true, extraTime);
}

void UIScrollSnapHorizontal::ScrollPrev(float extraTime) {
    // From the last item this asks for one past the end, which ClampRequest turns back into the
    // last item.
    if (currentIndex < itemsLength()) ScrollTo(currentIndex + 1, true, extraTime);
}

void UIScrollSnapHorizontal::OnBeginDrag(const engine::PointerEventData& eventData) {
    UIScrollSnap::OnBeginDrag(eventData);
    AllowDrag(itemsLength() > minimumItemsDisabale);
    // Taken after the base call has stopped any glide, so OnEndDrag measures the travel of the
    // drag alone.
    if (const engine::RectTransform* content = contentRect.Get()) startPosition = content->transform().localPosition();
}

void UIScrollSnapHorizontal::OnEndDrag(const engine::PointerEventData& eventData) {
    UIScrollSnap::OnEndDrag(eventData);
    if (!useFastSwipe) {
        SettleOnRelease();
        return;
    }
    const engine::RectTransform* content = contentRect.Get();
    engine::ScrollRect* area = scrollArea.Get();
    if (content == nullptr) return;
    // Positive when the content was dragged left, towards higher indexes.
    const float d = startPosition.x - content->transform().localPosition().x;
    // currentIndex was frozen during the drag, so it is still the item the drag began on. With
    // itemWidth 220, 90 units at speed 300 pass the default threshold of 200 and step one item;
    // the same 90 at speed 50 are within half an item and glide back.
    if (area != nullptr && std::abs(area->velocity.x) > fastSwipeThreshold) {
        area->StopMovement();
    } else if (std::abs(d) <= itemWidth / 2.0f) {
        ScrollTo(currentIndex, true, 0.0f);
        return;
    }
    if (d > 0.0f) ScrollPrev(0.25f);
    else if (currentIndex > 0) ScrollTo(currentIndex - 1, true, 0.25f);
}
