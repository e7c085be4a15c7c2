/*
 * Shows the current page as a row of toggles. Build makes the row and its template dot, Init
 * copies that dot once per entry, and Show then marks one; a dot that is switched on is reported
 * through OnSelected.
 */
#include "ui/UIDotsIndicator.h"

#include "platform/ui/Image.h"
#include "platform/ui/UiBuilder.h"
#include "ui/Theme.h"

void UIDotsIndicator::Init(const std::vector<int>& list) {
    RemoveAllChildren(true);
    for (std::size_t i = 0; i < list.size(); ++i) {
        engine::Toggle* dot = Add<engine::Toggle>();
        if (dot == nullptr) continue;
        dot->SetIsOnWithoutNotify(false);
        // Cleared first so that a dot holds just this listener. Switching off reports nothing, and
        // listeners learn that a dot was switched on, not which one.
        dot->onValueChanged.Clear();
        dot->onValueChanged.Add(*this, [this](bool on) {
            if (on) OnSelected.Invoke(true);
        });
    }
}

void UIDotsIndicator::Show(int index) {
    // An index outside the row leaves every dot off.
    for (int i = 0; i < itemsLength(); ++i)
        if (engine::Toggle* dot = Get<engine::Toggle>(i)) dot->SetIsOnWithoutNotify(i == index);
}

UIDotsIndicator* UIDotsIndicator::Build(engine::RectTransform& row) {
    using engine::UiBuilder;
    // Wired before it wakes: the list takes its template when it is created.
    row.gameObject().SetActive(false);
    engine::StackStyle style = Theme::Stack(Theme::Gap::Tight, Theme::Gap::None, engine::TextAnchor::MiddleCenter);
    style.expandAcross = false;
    UiBuilder::Row(row, style);
    engine::RectTransform* dot = UiBuilder::Item(row, "Dot", {22.0f, 22.0f}, {0.0f, 0.0f});
    UiBuilder::Panel(*dot, Theme::Panel(Theme::Color::track, true));
    auto* toggle = dot->gameObject().AddComponent<engine::Toggle>();
    toggle->graphic = UiBuilder::Panel(*UiBuilder::Node(*dot, "On"), Theme::Panel(Theme::Color::second, false));
    auto* dots = row.gameObject().AddComponent<UIDotsIndicator>();
    dots->item = &dot->gameObject();
    dots->contentRect = &row;
    row.gameObject().SetActive(true);
    return dots;
}
