/*
 * Builds the backdrop, fade, box and title that popups have in common and returns pointers to
 * them, so that a caller can add its own content to the column.
 */
#include "ui/PopupFrame.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/UiBuilder.h"
#include "ui/Theme.h"
#include "ui/UIAnimation.h"
#include "ui/UILocalizedText.h"

using engine::Anchor;
using engine::RectTransform;
using engine::UiBuilder;

PopupFrame PopupFrame::Make(RectTransform& root, std::string_view name, const std::string& titleKey, float width) {
    PopupFrame frame;
    frame.backdrop = UiBuilder::Node(root, name);
    UiBuilder::Panel(*frame.backdrop, Theme::Plain(Theme::Color::dim, true));
    frame.anim = UIAnimation::AddPopupFade(frame.backdrop->gameObject(), 0.2f, 0.2f);
    // The caller chooses the width, while the height of 600 is only a start that FitHeight
    // replaces with the content's.
    frame.column = UiBuilder::Node(*frame.backdrop, "Box", {Anchor::Centre, {width, 600.0f}});
    UiBuilder::Panel(*frame.column, Theme::Panel());
    UiBuilder::Column(*frame.column, Theme::Stack(Theme::Gap::Medium, Theme::Gap::Large));
    UiBuilder::FitHeight(*frame.column);
    UILocalizedText::Attach(*UiBuilder::Label(*UiBuilder::Item(*frame.column, "Title", {engine::FromContent, 110.0f}, {1.0f, 0.0f}),
                                              Theme::Text(Theme::Type::Heading, Theme::Color::accent)),
                            titleKey);
    return frame;
}

// The row lands below what the column already holds, so it is to be added after the other content.
RectTransform* PopupFrame::ButtonRow(RectTransform& column) {
    RectTransform* buttons = UiBuilder::Item(column, "Buttons", {engine::FromContent, 120.0f}, {1.0f, 0.0f});
    engine::StackStyle row = Theme::Stack(Theme::Gap::Medium);
    row.expandAlong = true;
    row.expandAcross = false;
    UiBuilder::Row(*buttons, row);
    return buttons;
}
