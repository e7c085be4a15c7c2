/*
 * Builds the ad panel's widget tree once and returns the UIAdPanel that drives it. Build lays a
 * shade over the root, puts a card on it and stacks a bar, three text lines and two spacers in the
 * card's column. On the way it stores the content object, the close button and the lines in the
 * panel's fields, through which the panel reaches them later.
 */
#include "ui/AdScreen.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiBuilder.h"
#include "ui/Theme.h"
#include "ui/UIAdPanel.h"
#include "ui/UILocalizedText.h"

namespace {

using engine::Anchor;
using engine::RectTransform;
using engine::UiBuilder;
using Type = Theme::Type;
using Gap = Theme::Gap;

// The close button at the right end of a bar along the top.
void BuildBar(RectTransform& column, UIAdPanel& panel) {
    // The label, the button and the bar share the button style's height, so a change of that style
    // resizes the whole bar.
    const float height = Theme::Button(Theme::Color::quiet).height;
    RectTransform* bar = UiBuilder::Item(column, "AdBar", {engine::FromContent, height}, {1.0f, 0.0f});
    engine::StackStyle row = Theme::Stack(Gap::Small);
    row.expandAcross = false;
    UiBuilder::Row(*bar, row);
    RectTransform* label = UiBuilder::Item(*bar, "AdLabel", {0.0f, height}, {1.0f, 0.0f});
    UILocalizedText::Attach(*UiBuilder::Label(*label, Theme::Text(Type::Caption, Theme::Color::textFaint,
                                                                  engine::TextAnchor::MiddleLeft)), "base_Ad");
    const UiBuilder::LabelledButton close = UiBuilder::TextButton(*bar, "AdClose", Theme::Button(Theme::Color::quiet));
    UILocalizedText::Attach(*close.label, "base_Close");
    // A width of 260 with no share of the spare room: the label, whose weight is 1, takes the rest
    // and pushes the button to the right end.
    UiBuilder::Ask(*RectTransform::Of(&close.button->gameObject()), {260.0f, height}, {0.0f, 0.0f});
    panel.closeButton = close.button;
}

engine::Text* Line(RectTransform& column, const char* name, Type type, glm::vec4 color, float height) {
    return UiBuilder::Label(*UiBuilder::Item(column, name, {engine::FromContent, height}, {1.0f, 0.0f}), Theme::Text(type, color));
}

// Asks for no height but takes a share of what is left. The two spacers weigh the same, so the
// three lines between them stay in the middle of the space under the bar.
void Spacer(RectTransform& column, const char* name) { UiBuilder::Item(column, name, {engine::FromContent, 0.0f}, {1.0f, 1.0f}); }

}  // namespace

UIAdPanel* AdScreen::Build(RectTransform& root) {
    RectTransform* rect = UiBuilder::Node(root, "AdPanel");
    auto* panel = rect->gameObject().AddComponent<UIAdPanel>();
    // Shades the whole window and takes every press while an ad plays.
    RectTransform* content = UiBuilder::Node(*rect, "AdContent");
    UiBuilder::Panel(*content, Theme::Plain(Theme::Color::shade, true));
    panel->content = &content->gameObject();
    const float margin = Theme::Space(Gap::Medium);
    RectTransform* card =
        UiBuilder::Node(*content, "AdCard", {Anchor::StretchMiddle, {0.0f, 1200.0f}, {0.0f, 0.0f}, {margin, 0.0f}});
    UiBuilder::Panel(*card, Theme::Panel());
    UiBuilder::Column(*card, Theme::Stack(Gap::Medium, Gap::Large));
    BuildBar(*card, *panel);
    Spacer(*card, "AdTop");
    panel->title = Line(*card, "AdTitle", Type::Heading, Theme::Color::second, 120.0f);
    panel->countDown = Line(*card, "AdCountDown", Type::Hero, Theme::Color::accent, 260.0f);
    panel->message = Line(*card, "AdMessage", Type::Body, Theme::Color::textMuted, 90.0f);
    Spacer(*card, "AdBottom");
    // Switches off the content, not the panel's own object, which stays active with its component.
    content->gameObject().SetActive(false);
    return panel;
}
