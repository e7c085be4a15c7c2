/*
 * Brings a list to rest with one item centred, leaving the axis, the target positions and the item
 * effects to the derived lists. The late frame measures how far the items are from the centre
 * marker, then pulls an overscrolled list back, refreshes the effects while it moves, or starts a
 * glide once it rests. Drags and glides share _isChanging: while it is set, UpdateSnap does not
 * re-pick currentIndex and unforced scroll requests are dropped. The distance arrays must be sized
 * by UpdateLayout before measuring works.
 */
#include "ui/UIScrollSnap.h"

#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/tween/TweenManager.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr const char* logTag = "UIScrollSnap";
}

std::string UIScrollSnap::delayId() const { return "delayTime" + std::to_string(InstanceId()); }

void UIScrollSnap::OnCreated() {
    ChildListExtend::OnCreated();
    if (!scrollArea) scrollArea = gameObject().GetComponent<engine::ScrollRect>();
    if (engine::ScrollRect* area = scrollArea.Get()) {
        if (!contentRect) contentRect = area->content;
        area->onBeginDrag.Add(*this, [this](const engine::PointerEventData& data) { OnBeginDrag(data); });
        area->onEndDrag.Add(*this, [this](const engine::PointerEventData& data) { OnEndDrag(data); });
    }
    // -1 means nothing is chosen yet; overscroll and snapping wait until a ScrollTo or a drag
    // release picks an item.
    currentIndex = -1;
    if (!centerTransform)
        engine::Log::WarningF(logTag, "'{}' needs a centre marker to snap its items to", gameObject().name());
    _isChanging = false;
}

float UIScrollSnap::CenterWorld() const {
    const engine::RectTransform* marker = centerTransform.Get();
    return marker ? marker->transform().position()[axis()] : 0.0f;
}

// Positions are read in world units but item sizes are in list units, so the scale is divided out:
// 200 world units at scale 2 are 100 list units. A zero or negative scale leaves the value
// unchanged.
float UIScrollSnap::WorldToList(float world) const {
    const float scale = transform().lossyScale()[axis()];
    return scale > 0.0f ? world / scale : world;
}

void UIScrollSnap::AllowDrag(bool allow) {
    engine::ScrollRect* area = scrollArea.Get();
    if (area == nullptr) return;
    (axis() == 0 ? area->horizontal : area->vertical) = allow;
}

float UIScrollSnap::ContentPos() const {
    const engine::RectTransform* content = contentRect.Get();
    return content ? content->anchoredPosition()[axis()] : 0.0f;
}

// A scroll has two stages, the glide and the delayed completion, so both are killed: one through
// the content object, the other through this list's id.
void UIScrollSnap::StopScrolling() {
    if (engine::RectTransform* content = contentRect.Get()) engine::TweenManager::Kill(&content->gameObject());
    engine::TweenManager::Kill(delayId());
}

bool UIScrollSnap::MeasureDistances(const char* tag) {
    center = CenterWorld();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i >= distance.size() || i >= distReposition.size()) {
            engine::Log::ErrorF(logTag, "{}index {} has no distance until the layout is updated", tag, i);
            return false;
        }
        // With the marker at 400, an item at 600 and scale 2, distReposition becomes -100 and
        // distance 100.
        const engine::Transform* t = items[i].transform();
        // A row destroyed elsewhere stays far away until it is removed.
        const float d = t ? WorldToList(center - t->position()[axis()]) : 1e9f;
        distReposition[i] = d;
        distance[i] = std::abs(d);
    }
    return true;
}

void UIScrollSnap::ScrollTo(int index, bool disableScroll, float extraTime, bool force, Done onDone) {
    if (index < 0 || items.empty()) return;
    index = ClampRequest(index);
    if (index < 0) return;
    // A request dropped here raises no event and does not call onDone.
    if (_isChanging && !force) return;
    engine::RectTransform* content = contentRect.Get();
    if (content == nullptr) return;
    SetIsChanging(true);
    OnChangingEvent.Invoke(true);
    currentIndex = index;
    StopScrolling();
    // The scroll area's own coasting would carry the content past the target.
    if (engine::ScrollRect* area = scrollArea.Get()) area->StopMovement();
    AllowDrag(!disableScroll);
    const float target = TargetOf(index);
    // extraTime is added after the clamp and used again as the wait before completion. At 0.0025
    // seconds per unit, 200 units with extraTime 0.25 glide for 0.75 seconds and complete 0.25
    // later; 20 units are raised to the 0.15 minimum.
    const float duration = std::clamp(std::abs(ContentPos() - target) * timeToTransition, 0.15f, 1.25f) + extraTime;
    const int along = axis();
    // The callbacks run after this call has returned, so they hold handles and check them in case
    // the content or the list is gone by then.
    engine::Handle<engine::RectTransform> rect = content;
    engine::Handle<UIScrollSnap> self = this;
    engine::TweenManager::To([rect, along] { return rect ? rect->anchoredPosition()[along] : 0.0f; },
                             [rect, along](float v) {
                                 if (!rect) return;
                                 glm::vec2 p = rect->anchoredPosition();
                                 p[along] = v;
                                 rect->SetAnchoredPosition(p);
                             },
                             target, duration)
        .SetTarget(&content->gameObject())
        .OnComplete([self, extraTime, onDone] {
            UIScrollSnap* list = self.Get();
            if (list == nullptr) return;
            engine::TweenManager::DelayedCall(
                extraTime,
                [self, onDone] {
                    UIScrollSnap* done = self.Get();
                    if (done == nullptr) return;
                    if (done->itemsLength() > done->minimumItemsDisabale) done->AllowDrag(true);
                    // Cleared before the events, so that a listener can start another scroll
                    // without force.
                    done->SetIsChanging(false);
                    done->BeforeCompletedEvents();
                    done->OnChangingEvent.Invoke(false);
                    done->OnChangedEvent.Invoke(done->currentIndex);
                    done->AfterCompletedEvents();
                    // Marks the item as already snapped to; otherwise OnLateFrame would glide to
                    // it once more.
                    done->indexToSnap = done->currentIndex;
                    if (onDone) onDone();
                },
                true)
                .SetId(list->delayId());
        });
}

void UIScrollSnap::AddSample() {
    AddChildSample([this] {
        UpdateLayout();
        ScrollTo(0);
    });
}

void UIScrollSnap::AddChildSample(Done actionOnDone) {
    if (items.empty() && actionOnDone) actionOnDone();
}

void UIScrollSnap::OnBeginDrag(const engine::PointerEventData&) {
    StopScrolling();
    SetIsChanging(true);
    OnChangingEvent.Invoke(true);
    AllowDrag(itemsLength() > minimumItemsDisabale);
}

void UIScrollSnap::OnEndDrag(const engine::PointerEventData&) {
    SetIsChanging(false);
    OnChangingEvent.Invoke(false);
}

void UIScrollSnap::SettleOnRelease() {
    // The nearest item is chosen now: a list let go without any speed left
    // would otherwise rest between two items.
    if (distance.size() == items.size() && !items.empty()) {
        // UpdateSnap re-picks the index only when it is not negative, and only with _isChanging
        // cleared, which OnEndDrag has done before this call.
        if (currentIndex < 0) currentIndex = 0;
        UpdateSnap();
        indexToSnap = -1;
    }
}

void UIScrollSnap::OnLateFrame() {
    if (items.empty()) return;
    if (!MeasureDistances("Update: ")) return;
    if (!_isChanging && currentIndex != -1) {
        const int back = OverscrollIndex();
        if (back >= 0) {
            indexToSnap = back;
            ScrollTo(back, false, 0.5f);
            return;
        }
    }
    // minDistance dates from the last UpdateSnap, so the comparison tells whether the list has
    // moved since then.
    const float newMin = *std::min_element(distance.begin(), distance.end());
    if (AtRest(newMin)) {
        if (!_isChanging && indexToSnap != currentIndex && currentIndex >= 0) {
            // Recorded before the glide, so that later frames at rest do not ask for it again.
            indexToSnap = currentIndex;
            ScrollTo(currentIndex, false, 0.0f, false);
        }
    } else {
        UpdateSnap();
    }
}
