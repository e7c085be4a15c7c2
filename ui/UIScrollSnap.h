#pragma once
#include "platform/engine/Event.h"
#include "platform/engine/Handle.h"
#include "platform/input/PointerEventData.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "ui/ChildListExtend.h"

#include <functional>
#include <string>
#include <vector>

// A scrolling list whose items come to rest with one item centred. While it
// moves every item is faded, scaled, turned and pushed back by its distance
// from the centre marker, and the content of items outside the band is
// switched off; let go, it glides to the nearest item.
class UIScrollSnap : public ChildListExtend {
public:
    using Done = std::function<void()>;

    // The scroll area on the same object when not set.
    engine::Handle<engine::ScrollRect> scrollArea;
    // Dragging is allowed only while the list has more items than this.
    int minimumItemsDisabale = 1;
    int currentIndex = -1;
    // 0: the spacing of the content's layout group.
    float layoutGroupSpacing = 0.0f;
    // The centred index when a scroll completes.
    engine::Event<int> OnChangedEvent;
    // The new isChanging when a drag or scroll starts or ends.
    engine::Event<bool> OnChangingEvent;
    float minScale = 0.85f;
    float scaleExtra = 1.0f;
    float minAlpha = 0.0f;
    float alphaExtra = 2.5f;
    float scaleRotate = 1.0f;
    float localZ = 220.0f;
    // Rest tolerance; also the factor of the vertical overscroll margin.
    float deltaToSnap = 1.0f;
    // Seconds of glide per unit of distance.
    float timeToTransition = 0.0025f;
    engine::Handle<engine::Button> scrollNextButton;
    engine::Handle<engine::Button> scrollPrevButton;
    engine::Handle<engine::RectTransform> centerTransform;

    // Centre minus each item's coordinate on the scroll axis, in list units.
    std::vector<float> distReposition;
    std::vector<float> distance;
    float minDistance = 0.0f;
    float deltaMin = 0.0f;
    float deltaCenter = 0.0f;
    float deltaMax = 0.0f;
    int indexToSnap = -1;

    bool isChanging() const { return _isChanging; }
    // Stores a changed value only; raises nothing.
    void SetIsChanging(bool value) {
        if (value != _isChanging) _isChanging = value;
    }

    // Glides to an item; see the lists for out-of-range indexes.
    void ScrollTo(int index, bool disableScroll = true, float extraTime = 0.0f, bool force = false,
                  Done onDone = nullptr);
    void ScrollTo(const engine::GameObject* child) { ScrollTo(IndexOf(child), true, 0.0f, false); }
    // Must follow adding or removing items.
    virtual void UpdateLayout() = 0;
    // The per-item effects and the centred index.
    virtual void UpdateSnap() = 0;
    void AddSample();
    virtual void AddChildSample(Done actionOnDone);

    virtual void OnBeginDrag(const engine::PointerEventData& eventData);
    virtual void OnEndDrag(const engine::PointerEventData& eventData);

    // The id of this list's pending completion, so that a scroll on one
    // list never kills another's.
    std::string delayId() const;

protected:
    void OnCreated() override;
    void OnLateFrame() override;

    // The scroll axis: 0 horizontal, 1 vertical.
    virtual int axis() const = 0;
    // Anchored content coordinate that centres an item.
    virtual float TargetOf(int index) const = 0;
    // Index a request really goes to; -1 drops it.
    virtual int ClampRequest(int index) const = 0;
    // Around the completion events: before them (dots), after them (own events).
    virtual void BeforeCompletedEvents() {}
    virtual void AfterCompletedEvents() {}
    // Overscroll: the index to glide back to, or -1.
    virtual int OverscrollIndex() const = 0;
    virtual bool AtRest(float newMin) const = 0;

    // World coordinate of the centre marker on the axis, refreshed each
    // frame since the layout may move it.
    float CenterWorld() const;
    // World distances over the canvas scale.
    float WorldToList(float world) const;
    void AllowDrag(bool allow);
    // Fills the distances; false (logged under tag) when the arrays are stale.
    bool MeasureDistances(const char* tag);
    float ContentPos() const;
    void StopScrolling();
    // Picks the nearest item at release, to glide there once the list rests.
    void SettleOnRelease();

    bool _isChanging = false;
    float center = 0.0f;
};
