/*
 * Builds the feedback popup's widgets in code and hands them to a PopupFeedback added to the
 * frame's backdrop object. Build fills the frame's column from a message down through two input
 * lines, a failure line and a button row, and stores what the form needs later in the component's
 * handles. No click is wired here: PopupFeedback does that itself, for "Close" when it is enabled
 * and for "Send" when it is shown.
 */
#include "menus/rating/FeedbackScreen.h"

#include "menus/rating/PopupFeedback.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiBuilder.h"
#include "ui/PopupFrame.h"
#include "ui/Theme.h"
#include "ui/UILocalizedText.h"

using engine::Anchor;
using engine::RectTransform;
using engine::UiBuilder;
using Type = Theme::Type;

namespace {

// Makes one input line. The typed text and the hint are two labels placed with the same inset, so
// the hint sits where the player's text will appear. hintKey is a localisation key, not the hint
// itself.
engine::InputField* Field(RectTransform& column, const char* name, const char* hintKey) {
    RectTransform* rect = UiBuilder::Item(column, name, {engine::FromContent, 110.0f}, {1.0f, 0.0f});
    auto* field = rect->gameObject().AddComponent<engine::InputField>();
    field->targetGraphic = UiBuilder::Panel(*rect, Theme::Panel(Theme::Color::shade, true));
    const engine::Place inside{Anchor::Stretch, {}, {}, {24.0f, 0.0f}};
    field->textComponent = UiBuilder::Label(*UiBuilder::Node(*rect, "Text", inside),
                                            Theme::Text(Type::Body, Theme::Color::text, engine::TextAnchor::MiddleLeft));
    field->placeholder = UILocalizedText::Attach(
        *UiBuilder::Label(*UiBuilder::Node(*rect, "Hint", inside), Theme::Text(Type::Body, Theme::Color::textFaint,
                                                                               engine::TextAnchor::MiddleLeft)),
        hintKey);
    // The limit holds for both lines of the form, the e-mail as well as the text.
    field->characterLimit = 500;
    return field;
}

}  // namespace

PopupFeedback* FeedbackScreen::Build(RectTransform& root) {
    const PopupFrame frame = PopupFrame::Make(root, "PopupFeedback", "base_TellUsMore", 940.0f);
    auto* popup = frame.backdrop->gameObject().AddComponent<PopupFeedback>();
    popup->anim = frame.anim;
    UILocalizedText::Attach(*UiBuilder::Label(*UiBuilder::Item(*frame.column, "Message", {engine::FromContent, 80.0f}, {1.0f, 0.0f}),
                                              Theme::Text(Type::Body, Theme::Color::textMuted)),
                            "base_FeedbackAsk");
    popup->emailFeedback = Field(*frame.column, "Email", "base_EmailHint");
    popup->contentFeedback = Field(*frame.column, "Content", "base_IdeaHint");
    // Shown while the last send failed.
    RectTransform* notSent = UiBuilder::Item(*frame.column, "FeedbackNotSent", {engine::FromContent, 120.0f}, {1.0f, 0.0f});
    UiBuilder::Label(*notSent, Theme::Text(Type::Body, Theme::Color::accent));
    // The same key serves the toast that PopupFeedback shows when a send fails after the form was
    // closed, so both places use one wording.
    notSent->gameObject().AddComponent<UILocalizedText>()->SetKey(PopupFeedback::NotSentKey);
    // Hidden until a send fails. The popup keeps the game object, not the label, because it only
    // switches the line on and off.
    notSent->gameObject().SetActive(false);
    popup->notSent = &notSent->gameObject();
    RectTransform* buttons = PopupFrame::ButtonRow(*frame.column);
    popup->closeButton = UILocalizedText::Attach(UiBuilder::TextButton(*buttons, "FeedbackClose",
                                                                       Theme::Button(Theme::Color::quiet)), "base_Close");
    popup->submitFeedbackButton = UILocalizedText::Attach(UiBuilder::TextButton(*buttons, "SendFeedback",
                                                                                Theme::Button(Theme::Color::accent)), "base_Send");
    return popup;
}
