#pragma once
#include "platform/ui/Layout.h"
#include "ui/UIScrollSnap.h"

// The vertical snapping list (the song list is one).
class UIScrollSnapVertical : public UIScrollSnap {
public:
    // Moved onto the centre marker when the layout is updated.
    engine::Handle<engine::RectTransform> viewPortTransform;
    engine::Handle<engine::VerticalLayoutGroup> verticalLayout;
    // Item height plus spacing.
    float itemHeight = 0.0f;
    // Band limits, measured from the centre marker.
    float topY = 50.0f;
    engine::Handle<engine::RectTransform> topTransform;
    float bottomY = 50.0f;
    engine::Handle<engine::RectTransform> bottomTransform;
    // While set the per-frame update waits (the owner is rebuilding rows).
    bool isReFill = false;

    void UpdateLayout() override;
    void UpdateSnap() override;
    void ScrollUp();
    void ScrollDown();
    // Reverses the order of the rows.
    void OrderChild();

    void OnBeginDrag(const engine::PointerEventData& eventData) override;
    void OnEndDrag(const engine::PointerEventData& eventData) override;

protected:
    void OnCreated() override;
    void OnLateFrame() override;

    int axis() const override { return 1; }
    float TargetOf(int index) const override { return itemHeight * static_cast<float>(index) + itemHeight / 2.0f; }
    int ClampRequest(int index) const override { return index < itemsLength() ? index : -1; }
    int OverscrollIndex() const override;
    bool AtRest(float newMin) const override;

private:
    // Puts the viewport's centre on the centre marker.
    void PlaceViewport();
};
