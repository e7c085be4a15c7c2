/*
 * Ties a text label to a localisation key. A new key or the first enabling asks LocalizedManager
 * for the text, and SetText puts text into the label in the chosen style. Registration happens
 * once per component, however often it is enabled.
 */
#include "ui/UILocalizedText.h"

#include "platform/engine/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"
#include "services/LocalizedManager.h"
#include "ui/ComponentExtend.h"

#include <algorithm>
#include <cctype>

namespace {
std::string Styled(std::string text, UILocalizedText::TextStyle style) {
    if (style == UILocalizedText::TextStyle::Normal) return text;
    const bool upper = style == UILocalizedText::TextStyle::ToUpper;
    // Works byte by byte; the unsigned char parameter keeps toupper and tolower defined for bytes
    // above 127.
    std::transform(text.begin(), text.end(), text.begin(), [upper](unsigned char c) {
        return static_cast<char>(upper ? std::toupper(c) : std::tolower(c));
    });
    return text;
}
}  // namespace

engine::Text* UILocalizedText::Attach(engine::Text& label, const std::string& key, TextStyle style) {
    auto* localized = label.gameObject().AddComponent<UILocalizedText>();
    localized->uiText = &label;
    // The style goes in before the key, because SetKey asks for the text at once and SetText reads
    // the style.
    localized->textStyle = style;
    localized->SetKey(key);
    return &label;
}

engine::Button* UILocalizedText::Attach(const engine::UiBuilder::LabelledButton& made, const std::string& key, TextStyle style) {
    if (made.label != nullptr) Attach(*made.label, key, style);
    return made.button;
}

void UILocalizedText::Visit(engine::FieldVisitor& v) { v("uiText", uiText); }

void UILocalizedText::OnCreated() { uiText = ComponentExtend::Get<engine::Text>(gameObject()); }

void UILocalizedText::OnEnabled() {
    if (registeredWithManager) return;
    registeredWithManager = true;
    LocalizedManager::Register(*this);
    LocalizedManager::UpdateText(*this);
}

std::string UILocalizedText::text() const { return uiText ? uiText->text : std::string(); }

void UILocalizedText::SetKey(const std::string& value) {
    // Setting the same key again asks for no refresh.
    if (value == key) return;
    key = value;
    LocalizedManager::UpdateText(*this);
}

void UILocalizedText::SetText(const std::string& value) {
    engine::Text* label = uiText.Get();
    if (label == nullptr) return;
    std::string styled = Styled(value, textStyle);
    // Compared after styling, so an unchanged label is not written again.
    if (styled != label->text) label->text = std::move(styled);
}
