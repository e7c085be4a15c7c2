/*
 * Declares a strip's scene references next to the state shared by all strips. The page functions
 * are static and reach the strip through StaticInstance, so callers need no pointer to it, while
 * the drag state and both events exist once for the program. SetCurrentIndex moves index and item
 * together; SetCurentItem changes the item alone.
 */
#pragma once
#include "platform/engine/Event.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/input/PointerEventData.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "platform/engine/StaticInstance.h"
#include "ui/ChildListExtend.h"
#include "ui/TabObj.h"

#include <functional>
#include <vector>

#include <glm/vec2.hpp>

// A paged tab strip: pages side by side on a strip that slides so that one
// page sits at the centre. Every operation acts on the strip created last.
class UITabs : public ChildListExtend, public engine::StaticInstance<UITabs> {
public:
    using Done = std::function<void()>;

    // -1 until a page is chosen; UpdateLayout then turns it into 0.
    int currentIndex = -1;
    engine::Handle<TabObj> currentItem;
    engine::Handle<engine::ScrollRect> scrollArea;
    // Its width is the distance beyond which page content is hidden. A drag that turns the page
    // also tweens it back to 0, 0.
    engine::Handle<engine::RectTransform> contentLayoutRect;
    // The part that slides: its x is brought to the position of the page to centre.
    engine::Handle<engine::RectTransform> tabsLayoutRect;
    engine::Handle<engine::HorizontalLayoutGroup> tabsHorizontalLayout;
    std::vector<engine::Handle<TabObj>> itemsList;
    engine::Handle<ChildListExtend> dotsIndicator;
    engine::Handle<engine::RectTransform> centerPosition;
    engine::Handle<engine::Button> scrollNextButton;
    engine::Handle<engine::Button> scrollPrevButton;

    // Start with a listener that does nothing, so raising never finds them empty.
    static engine::Event<int, TabObj*> OnChanged;
    // Raised with true when a drag begins and with false when a drag or a slide ends; a slide
    // started by a button or a dot raises no true.
    static engine::Event<bool> OnChanging;
    static inline float itemWidth = 0.0f;
    static inline glm::vec2 startPosition{0.0f};
    // Set from the start of a drag or slide until its end.
    static inline bool isChanging = false;

    static int CurrentIndex();
    static void SetCurrentIndex(int value);
    static TabObj* CurentItem();
    static void SetCurentItem(TabObj* tab);
    static float layoutGroupSpacing();
    static float center();

    static void UpdateLayout();
    static void HideContentOnOutOfScreen();
    static void ScrollNext(float timeAnimation = 0.25f, Done actionOnDone = nullptr);
    static void ScrollPrev(float timeAnimation = 0.25f, Done actionOnDone = nullptr);
    static void ScrollTo(int index, float timeAnimation = 0.25f, Done actionOnDone = nullptr);
    static void ScrollTo(TabObj* tab, float timeAnimation, Done actionOnDone = nullptr);

    void OnBeginDrag(const engine::PointerEventData& eventData);
    void OnEndDrag(const engine::PointerEventData& eventData);

    static void ResetStatics();

protected:
    void OnCreated() override;
    void OnFirstFrame() override;

private:
    engine::Routine MeasurePages();
    TabObj* PageAt(int index) const;
    void AllowDrag(bool allow);

};
