/*
 * Builds the rating prompt's widgets in code and puts a PopupNewRate on the frame's backdrop
 * object to run them. Build fills the column with the question, a row of stars and the buttons,
 * and stores the animation and both buttons in the component. PopupNewRate wires the clicks on its
 * first frame, so the handles must be filled by then.
 */
#include "menus/rating/RateScreen.h"

#include "menus/rating/PopupNewRate.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiBuilder.h"
#include "ui/PopupFrame.h"
#include "ui/Theme.h"
#include "ui/UILocalizedText.h"

using engine::RectTransform;
using engine::UiBuilder;
using Type = Theme::Type;

PopupNewRate* RateScreen::Build(RectTransform& root) {
    const PopupFrame frame = PopupFrame::Make(root, "PopupNewRate", "base_EnjoyingGame", 900.0f);
    auto* popup = frame.backdrop->gameObject().AddComponent<PopupNewRate>();
    popup->anim = frame.anim;
    UILocalizedText::Attach(*UiBuilder::Label(*UiBuilder::Item(*frame.column, "Message", {engine::FromContent, 130.0f}, {1.0f, 0.0f}),
                     Theme::Text(Type::Body, Theme::Color::textMuted)), "base_RateAsk");
    RectTransform* stars = UiBuilder::Item(*frame.column, "Stars", {engine::FromContent, 110.0f}, {1.0f, 0.0f});
    engine::StackStyle row = Theme::Stack(Theme::Gap::Small, Theme::Gap::None, engine::TextAnchor::MiddleCenter);
    row.expandAcross = false;
    UiBuilder::Row(*stars, row);
    // These stars are plain icons: they get no button and the popup keeps no handle to them, so
    // tapping one picks nothing.
    for (int i = 0; i < 5; ++i)
        UiBuilder::Icon(*UiBuilder::Item(*stars, "Star", {100.0f, 100.0f}, {0.0f, 0.0f}),
                        Theme::Icon(Theme::Glyph::star, Type::Title, Theme::Color::star));
    RectTransform* buttons = PopupFrame::ButtonRow(*frame.column);
    // "NotNow" fills the closeButton handle, so pressing it runs Close and with it the caller's
    // close action.
    popup->closeButton = UILocalizedText::Attach(UiBuilder::TextButton(*buttons, "NotNow", Theme::Button(Theme::Color::quiet)),
                                                 "base_NotNow");
    popup->submitButton = UILocalizedText::Attach(UiBuilder::TextButton(*buttons, "Rate", Theme::Button(Theme::Color::accent)),
                                                  "base_Rate");
    return popup;
}
