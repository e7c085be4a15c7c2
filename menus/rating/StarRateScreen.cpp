/*
 * Builds the star prompt's widgets in code, with a PopupRate on the frame's backdrop object to run
 * them. Each star is a button with an outline and a filled icon; Build hands the filled icons and
 * the buttons to the popup as two lists, which PopupRate uses by index to light stars and to read
 * a press.
 */
#include "menus/rating/StarRateScreen.h"

#include "menus/rating/PopupRate.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiBuilder.h"
#include "ui/PopupFrame.h"
#include "ui/Theme.h"
#include "ui/UILocalizedText.h"

#include <string>

using engine::RectTransform;
using engine::UiBuilder;
using Type = Theme::Type;

PopupRate* StarRateScreen::Build(RectTransform& root) {
    const PopupFrame frame = PopupFrame::Make(root, "PopupRate", "base_RateThisGame", 900.0f);
    auto* popup = frame.backdrop->gameObject().AddComponent<PopupRate>();
    popup->anim = frame.anim;
    UILocalizedText::Attach(*UiBuilder::Label(*UiBuilder::Item(*frame.column, "Message", {engine::FromContent, 80.0f}, {1.0f, 0.0f}),
                     Theme::Text(Type::Body, Theme::Color::textMuted)), "base_HowManyStars");
    RectTransform* stars = UiBuilder::Item(*frame.column, "Stars", {engine::FromContent, 140.0f}, {1.0f, 0.0f});
    engine::StackStyle row = Theme::Stack(Theme::Gap::Small, Theme::Gap::None, engine::TextAnchor::MiddleCenter);
    row.expandAcross = false;
    UiBuilder::Row(*stars, row);
    // Five cells match the popup's default starsOnShow of 5, which lights them all at first.
    for (int i = 0; i < 5; ++i) {
        RectTransform* cell = UiBuilder::Item(*stars, "Star" + std::to_string(i + 1), {130.0f, 130.0f}, {0.0f, 0.0f});
        auto* button = cell->gameObject().AddComponent<engine::Button>();
        // The panel has the clear colour, so the button adds nothing visible of its own and the
        // player sees just the icons.
        button->targetGraphic = UiBuilder::Panel(*cell, Theme::Plain(Theme::Color::clear, true));
        // The outline is not handed to the popup and stays on; only "On" is switched, so an
        // unpicked star shows its outline.
        UiBuilder::Icon(*UiBuilder::Node(*cell, "Off"), Theme::Icon(Theme::Glyph::starBorder, Type::Title, Theme::Color::textFaint));
        RectTransform* on = UiBuilder::Node(*cell, "On");
        UiBuilder::Icon(*on, Theme::Icon(Theme::Glyph::star, Type::Title, Theme::Color::star));
        // Both lists grow together and in row order, which PopupRate relies on. The third cell,
        // "Star3", has index 2 in each: pressing it picks 3 and lights indexes 0 to 2.
        popup->stars.emplace_back(&on->gameObject());
        popup->starButtons.emplace_back(button);
    }
    RectTransform* buttons = PopupFrame::ButtonRow(*frame.column);
    popup->closeButton = UILocalizedText::Attach(UiBuilder::TextButton(*buttons, "StarRateClose",
                                                                       Theme::Button(Theme::Color::quiet)), "base_Close");
    popup->rateButton = UILocalizedText::Attach(UiBuilder::TextButton(*buttons, "StarRate",
                                                                      Theme::Button(Theme::Color::accent)), "base_Rate");
    return popup;
}
