/*
 * Builds themed controls for the developer screens under a given row. Toggle, Field and Choice
 * start from Cell, add the engine component to that node and attach its background, labels or
 * check graphic; Button leaves the node to UiBuilder. Each returns the control with no handler
 * bound, so the caller adds its own.
 */
#include "devtools/DevControls.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiBuilder.h"
#include "ui/Theme.h"

namespace {
using engine::Anchor;
using engine::RectTransform;
using engine::UiBuilder;
using Type = Theme::Type;
using Gap = Theme::Gap;

// The height comes from the quiet button style, so these controls match the buttons beside them.
RectTransform* Cell(RectTransform& row, const char* name) {
    RectTransform* rect = UiBuilder::Node(row, name);
    UiBuilder::Ask(*rect, {engine::FromContent, Theme::Button(Theme::Color::quiet).height}, {1.0f, engine::FromContent});
    return rect;
}
}  // namespace

engine::Button* DevControls::Button(RectTransform& row, const char* name, const char* text, glm::vec4 color) {
    const UiBuilder::LabelledButton made = UiBuilder::TextButton(row, name, Theme::Button(color));
    made.label->text = text;
    return made.button;
}

engine::Toggle* DevControls::Toggle(RectTransform& row, const char* name, const char* text) {
    RectTransform* rect = Cell(row, name);
    auto* toggle = rect->gameObject().AddComponent<engine::Toggle>();
    toggle->targetGraphic = UiBuilder::Panel(*rect, Theme::Panel(Theme::Color::quiet, true));
    constexpr float checkSide = 48.0f;
    RectTransform* check = UiBuilder::Node(*rect, "Check", {Anchor::Left, {checkSide, checkSide}, {Theme::Space(Gap::Medium), 0.0f}});
    toggle->graphic = UiBuilder::Panel(*check, Theme::Plain(Theme::Color::accent));
    // The label takes the room right of the check, so that its words fit whole.
    const float left = Theme::Space(Gap::Medium) + checkSide + Theme::Space(Gap::Small);
    const float right = Theme::Space(Gap::Small);
    // A stretched node takes a centre offset and an inset for both sides, so unequal margins are
    // split into half their difference and half their sum. With left 80 and right 8 the offset is
    // 36 and the inset 44, which gives 44 + 36 = 80 on the left and 44 - 36 = 8 on the right.
    RectTransform* label = UiBuilder::Node(*rect, "Label", {Anchor::Stretch, {}, {(left - right) / 2.0f, 0.0f}, {(left + right) / 2.0f, 0.0f}});
    UiBuilder::Label(*label, Theme::Text(Type::Caption), text);
    toggle->SetIsOnWithoutNotify(false);
    return toggle;
}

engine::InputField* DevControls::Field(RectTransform& row, const char* name, const char* hint) {
    RectTransform* rect = Cell(row, name);
    auto* field = rect->gameObject().AddComponent<engine::InputField>();
    field->targetGraphic = UiBuilder::Panel(*rect, Theme::Panel(Theme::Color::backdrop, true));
    field->placeholder =
        UiBuilder::Label(*UiBuilder::Node(*rect, "Placeholder"), Theme::Text(Type::Caption, Theme::Color::textFaint), hint);
    field->textComponent = UiBuilder::Label(*UiBuilder::Node(*rect, "Text"), Theme::Text(Type::Caption));
    return field;
}

engine::Dropdown* DevControls::Choice(RectTransform& row, const char* name, std::vector<std::string> options) {
    RectTransform* rect = Cell(row, name);
    auto* choice = rect->gameObject().AddComponent<engine::Dropdown>();
    choice->targetGraphic = UiBuilder::Panel(*rect, Theme::Panel(Theme::Color::quiet, true));
    choice->captionText = UiBuilder::Label(*UiBuilder::Node(*rect, "Caption"), Theme::Text(Type::Caption));
    choice->options = std::move(options);
    // Set after the options, so that index 0 refers to the first of them, and silently, so the
    // starting choice raises no change event.
    choice->SetValueWithoutNotify(0);
    return choice;
}
