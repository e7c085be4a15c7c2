/*
 * Runs a strip of pages that slides one page to the centre. OnFirstFrame picks a page and starts
 * MeasurePages, which waits for the layout widths before UpdateLayout places the pages, builds the
 * dots and aligns the strip. Arrow buttons, dots and long enough drags end in ScrollTo, which
 * changes the current page only when the slide completes. The static isChanging flag bars another
 * scroll during a slide or a drag. The static page functions work through instance() and do
 * nothing or return a default when there is none.
 */
#include "ui/UITabs.h"

#include "platform/engine/Animator.h"
#include "platform/engine/StaticReset.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiTween.h"
#include "ui/UIDotsIndicator.h"

#include <cmath>
#include <string>

engine::Event<int, TabObj*> UITabs::OnChanged;
engine::Event<bool> UITabs::OnChanging;

namespace {
void AddQuietListeners() {
    UITabs::OnChanged.AddForever([](int, TabObj*) {});
    UITabs::OnChanging.AddForever([](bool) {});
}

// Has to stay below the two events: objects in one source file are constructed in order of
// definition, so higher up it would add listeners to events that do not exist yet.
[[maybe_unused]] const bool quietListenersAdded = [] {
    AddQuietListeners();
    return true;
}();
const engine::StaticReset::Entry resetStatics{&UITabs::ResetStatics};
}  // namespace

void UITabs::ResetStatics() {
    // Clearing drops the quiet listeners as well, which is why they are added again.
    OnChanged.Clear();
    OnChanging.Clear();
    AddQuietListeners();
    itemWidth = 0.0f;
    startPosition = glm::vec2(0.0f);
    isChanging = false;
}

void UITabs::OnCreated() {
    ChildListExtend::OnCreated();
    SetInstance(this);
    if (engine::ScrollRect* area = scrollArea.Get()) {
        area->onBeginDrag.Add(*this, [this](const engine::PointerEventData& data) { OnBeginDrag(data); });
        area->onEndDrag.Add(*this, [this](const engine::PointerEventData& data) { OnEndDrag(data); });
    }
}

void UITabs::OnFirstFrame() {
    if (engine::Button* next = scrollNextButton.Get()) next->onClick.Add(*this, [] { ScrollNext(0.25f); });
    if (engine::Button* prev = scrollPrevButton.Get()) prev->onClick.Add(*this, [] { ScrollPrev(0.25f); });
    // The first page unless the strip was set to open on another one.
    if (!itemsList.empty() && !currentItem) currentItem = itemsList.front();
    // Through the page's flag too, so the page reads as selected.
    if (TabObj* current = currentItem.Get()) current->SetIsSelected(true);
    StartRoutine(MeasurePages());
}

engine::Routine UITabs::MeasurePages() {
    // Pages have no width until the layout first runs.
    for (const engine::Handle<TabObj>& page : itemsList) {
        while (page && page->width() == 0.0f) co_await engine::NextFrame();
        // The first page found supplies itemWidth for the whole strip; a width already stored is
        // kept.
        if (page && itemWidth == 0.0f) itemWidth = page->width();
    }
    UpdateLayout();
}

// Matches the index each page carries, not its slot in itemsList; null when no page has it.
TabObj* UITabs::PageAt(int index) const {
    for (const engine::Handle<TabObj>& page : itemsList)
        if (page && page->index == index) return page.Get();
    return nullptr;
}

void UITabs::AllowDrag(bool allow) {
    if (engine::ScrollRect* area = scrollArea.Get()) area->horizontal = allow;
}

int UITabs::CurrentIndex() {
    const UITabs* tabs = instance();
    return tabs ? tabs->currentIndex : -1;
}

void UITabs::SetCurrentIndex(int value) {
    UITabs* tabs = instance();
    if (tabs == nullptr) return;
    // An unchanged index still selects its page when no item is current.
    if (value != tabs->currentIndex || !tabs->currentItem) {
        tabs->currentIndex = value;
        SetCurentItem(tabs->PageAt(value));
    }
    // Reached for an unchanged index too, because UpdateLayout rebuilds the dots and then relies
    // on this to light one.
    ChildListExtend* row = tabs->dotsIndicator.Get();
    if (row == nullptr) return;
    if (auto* dots = dynamic_cast<UIDotsIndicator*>(row)) dots->Show(value);
    engine::Toggle* dot = row->Get<engine::Toggle>(value);
    if (dot == nullptr) return;
    // Switching the dot on can call its listener and so ScrollTo, which returns at once because
    // currentIndex already equals that index.
    if (dynamic_cast<UIDotsIndicator*>(row) == nullptr) dot->SetIsOn(true);
    if (auto* animator = dot->gameObject().GetComponent<engine::Animator>()) animator->SetTrigger("Pressed");
}

TabObj* UITabs::CurentItem() {
    const UITabs* tabs = instance();
    return tabs ? tabs->currentItem.Get() : nullptr;
}

// Null clears the selection after deselecting the old page.
void UITabs::SetCurentItem(TabObj* tab) {
    UITabs* tabs = instance();
    if (tabs == nullptr || tabs->currentItem.Get() == tab) return;
    if (TabObj* old = tabs->currentItem.Get()) old->SetIsSelected(false);
    tabs->currentItem = tab;
    if (tab != nullptr) tab->SetIsSelected(true);
}

float UITabs::layoutGroupSpacing() {
    const UITabs* tabs = instance();
    const engine::HorizontalLayoutGroup* layout = tabs ? tabs->tabsHorizontalLayout.Get() : nullptr;
    return layout ? layout->spacing : 0.0f;
}

float UITabs::center() {
    const UITabs* tabs = instance();
    const engine::RectTransform* marker = tabs ? tabs->centerPosition.Get() : nullptr;
    return marker ? marker->anchoredPosition().x : 0.0f;
}

void UITabs::UpdateLayout() {
    UITabs* tabs = instance();
    if (tabs == nullptr) return;
    ChildListExtend* dots = tabs->dotsIndicator.Get();
    if (dots) dots->RemoveAllChildren(true);
    engine::RectTransform* strip = tabs->tabsLayoutRect.Get();
    if (!tabs->currentItem || strip == nullptr) return;
    // Pages get their positions before the strip is aligned below, since the alignment reads the
    // position of the current page.
    for (std::size_t i = 0; i < tabs->itemsList.size(); ++i) {
        TabObj* page = tabs->itemsList[i].Get();
        if (page == nullptr) continue;
        const int index = static_cast<int>(i);
        page->UpdatePosition(index, std::to_string(index + 1), center(), layoutGroupSpacing());
        if (dots == nullptr) continue;
        if (engine::Toggle* dot = dots->Add<engine::Toggle>()) {
            // Switched off silently and before the listener is attached, so building the row
            // starts no scroll.
            dot->SetIsOnWithoutNotify(false);
            dot->onValueChanged.Add(*tabs, [index](bool on) {
                if (on) ScrollTo(index, 0.25f);
            });
        }
    }
    // Through the setter also for a strip set to open on a page: it lights that page's dot.
    SetCurrentIndex(CurrentIndex() == -1 ? 0 : CurrentIndex());
    if (TabObj* current = tabs->currentItem.Get())
        strip->SetAnchoredPosition({current->position, strip->anchoredPosition().y});
    HideContentOnOutOfScreen();
}

void UITabs::HideContentOnOutOfScreen() {
    const UITabs* tabs = instance();
    const engine::RectTransform* strip = tabs ? tabs->tabsLayoutRect.Get() : nullptr;
    if (strip == nullptr) return;
    const engine::RectTransform* view = tabs->contentLayoutRect.Get();
    const float limit = view ? view->size().x : 0.0f;
    for (const engine::Handle<TabObj>& handle : tabs->itemsList) {
        TabObj* page = handle.Get();
        if (page == nullptr) continue;
        // A page's position is the strip x at which that page is centred, so the difference is its
        // distance from the centre. With the strip at -800, a page position of -1600 and a limit
        // of 700, the distance is 800 and the content is hidden. Without contentLayoutRect the
        // limit is 0 and only an exactly centred page keeps its content.
        const float d = std::abs(strip->anchoredPosition().x - page->position);
        engine::GameObject* content = page->content.Get();
        if (d > limit) {
            if (content) content->SetActive(false);
            page->OutOfSceen(d);
        } else if (content) {
            content->SetActive(true);
        }
    }
}

void UITabs::ScrollNext(float timeAnimation, Done actionOnDone) {
    ScrollTo(CurrentIndex() + 1, timeAnimation, std::move(actionOnDone));
}

void UITabs::ScrollPrev(float timeAnimation, Done actionOnDone) {
    ScrollTo(CurrentIndex() - 1, timeAnimation, std::move(actionOnDone));
}

void UITabs::ScrollTo(int index, float timeAnimation, Done actionOnDone) {
    const UITabs* tabs = instance();
    if (tabs == nullptr || isChanging) return;
    const int current = CurrentIndex();
    // A refused request drops actionOnDone without calling it.
    if (index == current || index < 0 || index >= static_cast<int>(tabs->itemsList.size())) return;
    TabObj* page = tabs->PageAt(index);
    if (page == nullptr) return;
    // Time grows with the distance: from page 0 to page 2 at 0.25 it is 2 * 0.75 * 0.25 = 0.375
    // seconds.
    ScrollTo(page, std::abs(static_cast<float>(current - index)) * 0.75f * timeAnimation, std::move(actionOnDone));
}

void UITabs::ScrollTo(TabObj* tab, float timeAnimation, Done actionOnDone) {
    UITabs* tabs = instance();
    if (tabs == nullptr || tab == nullptr || isChanging) return;
    engine::RectTransform* strip = tabs->tabsLayoutRect.Get();
    if (strip == nullptr) return;
    isChanging = true;
    tabs->AllowDrag(false);
    // Handles, because the strip or the page may be destroyed while the slide runs.
    engine::Handle<UITabs> self = tabs;
    engine::Handle<TabObj> page = tab;
    engine::UiTween::AnchorPos(*strip, {tab->position, strip->anchoredPosition().y}, timeAnimation)
        .OnUpdate([] { HideContentOnOutOfScreen(); })
        .OnComplete([self, page, actionOnDone] {
            if (UITabs* done = self.Get()) done->AllowDrag(true);
            // Lowered before the index is set and the listeners run, so a listener or actionOnDone
            // can start the next scroll. OnChanged comes after SetCurrentIndex, so its arguments
            // describe the new page.
            isChanging = false;
            OnChanging.Invoke(false);
            if (page) SetCurrentIndex(page->index);
            OnChanged.Invoke(CurrentIndex(), CurentItem());
            if (actionOnDone) actionOnDone();
        });
}

void UITabs::OnBeginDrag(const engine::PointerEventData& eventData) {
    // Blocks ScrollTo while the finger holds the strip; a strip with a single page does not move
    // at all.
    isChanging = true;
    OnChanging.Invoke(true);
    AllowDrag(itemsList.size() > 1);
    startPosition = eventData.position;
}

void UITabs::OnEndDrag(const engine::PointerEventData& eventData) {
    // Lowered first, as ScrollNext and ScrollPrev below are refused while it is set.
    isChanging = false;
    OnChanging.Invoke(false);
    // Positive when the pointer moved left, which leads to the next page. With an itemWidth of
    // 800, a move of 400 is ignored and one of 401 turns the page.
    const float d = startPosition.x - eventData.position.x;
    if (std::abs(d) <= itemWidth / 2.0f) return;
    engine::ScrollRect* area = scrollArea.Get();
    const float elasticity = area ? area->elasticity : 0.1f;
    if (engine::RectTransform* content = contentLayoutRect.Get())
        engine::UiTween::AnchorPos(*content, glm::vec2(0.0f), elasticity / 2.0f);
    AllowDrag(false);
    // The elasticity serves as the animation time: 0.1 makes the one-page slide last 0.075
    // seconds.
    if (d > 0.0f) ScrollNext(elasticity);
    else ScrollPrev(elasticity);
}
