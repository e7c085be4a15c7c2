#pragma once
#include "platform/engine/Event.h"
#include "platform/ui/Layout.h"
#include "ui/UIScrollSnap.h"

#include <glm/vec2.hpp>

// A horizontal carousel with an optional row of page dots.
class UIScrollSnapHorizontal : public UIScrollSnap {
public:
    bool useFastSwipe = false;
    // Release speed, units per second, that counts as a swipe.
    float fastSwipeThreshold = 200.0f;
    // Dot toggles, normally a UIDotsIndicator.
    engine::Handle<ChildListExtend> dotHelper;
    float itemWidth = 0.0f;
    // Band limits, measured from the centre marker.
    float rightX = 50.0f;
    float leftX = 50.0f;
    engine::Handle<engine::RectTransform> rightTransform;
    engine::Handle<engine::RectTransform> leftTransform;
    engine::Event<int> OnChanged;
    glm::vec2 startPosition{0.0f};

    void UpdateLayout() override;
    void UpdateSnap() override;
    // To the item before (index - 1).
    void ScrollNext(float extraTime = 0.25f);
    // To the item after (index + 1).
    void ScrollPrev(float extraTime = 0.25f);

    void RemoveChild(int index, bool destroy = true) override;
    void RemoveAllChildren(bool destroy) override;

    void OnBeginDrag(const engine::PointerEventData& eventData) override;
    void OnEndDrag(const engine::PointerEventData& eventData) override;

protected:
    void OnCreated() override;
    engine::Component* AddFromTemplate(int index, bool keepWorldPosition, const Picker& pick) override;

    int axis() const override { return 0; }
    float TargetOf(int index) const override;
    // Past the end goes to the last item.
    int ClampRequest(int index) const override { return std::min(index, itemsLength() - 1); }
    int OverscrollIndex() const override;
    bool AtRest(float newMin) const override;
    void BeforeCompletedEvents() override;
    void AfterCompletedEvents() override;

private:
    float Spacing() const;
};
