/*
 * Runs two controls: a text field edited by key presses and a dropdown that builds its option list
 * when opened. Text edits pass through SetText and choices through SetValue, which notify only
 * when the stored value changes. The field reads keys only while focused, and losing focus reports
 * the final text. OnFrame in both runs the Selectable part first, then copies the current state
 * into the label.
 */
#include "platform/ui/InputField.h"

#include "platform/engine/GameObject.h"
#include "platform/input/Input.h"
#include "platform/render/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"

#include <algorithm>

namespace engine {
namespace {

// The character a key types, 0 for none.
char Typed(Key key, bool shift) {
    // The range checks and offsets rely on Key numbering letters and digits in unbroken order.
    const int k = static_cast<int>(key);
    if (k >= static_cast<int>(Key::A) && k <= static_cast<int>(Key::Z))
        return static_cast<char>((shift ? 'A' : 'a') + (k - static_cast<int>(Key::A)));
    if (k >= static_cast<int>(Key::Digit0) && k <= static_cast<int>(Key::Digit9))
        return static_cast<char>('0' + (k - static_cast<int>(Key::Digit0)));
    if (key == Key::Space) return ' ';
    return 0;
}

}  // namespace

// The limit counts decoded characters, not bytes, and 0 or less means none. With a limit of 3,
// adding "d" to "abc" cuts back to "abc", so no event is sent.
void InputField::SetText(const std::string& value) {
    std::u32string chars = DecodeUtf8(value);
    if (characterLimit > 0 && chars.size() > static_cast<std::size_t>(characterLimit)) chars.resize(characterLimit);
    const std::string cut = EncodeUtf8(chars);
    if (cut == text_) return;
    text_ = cut;
    onValueChanged.Invoke(text_);
}

void InputField::AppendText(const std::string& typed) { SetText(text_ + typed); }

void InputField::ActivateInputField() {
    if (IsInteractable()) focused_ = true;
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the event, so a handler that calls this again returns at once and the end is
    // reported once.
    focused_ = false;
    onEndEdit.Invoke(text_);
}

void InputField::OnPointerClick(const PointerEventData&) { ActivateInputField(); }

void InputField::ReadKeys() {
    // Both keys keep the text as typed, and other keys pressed in the same frame are dropped.
    if (Input::GetKeyDown(Key::Enter) || Input::GetKeyDown(Key::Escape)) {
        DeactivateInputField();
        return;
    }
    if (Input::GetKeyDown(Key::Backspace) && !text_.empty()) {
        // Decoded first so that a whole character goes, not the last byte of a longer UTF-8
        // sequence.
        std::u32string chars = DecodeUtf8(text_);
        chars.pop_back();
        SetText(EncodeUtf8(chars));
    }
    const bool shift = Input::GetKey(Key::LeftShift);
    // Several keys going down in one frame are appended in Key order, not in the order they were
    // pressed.
    for (int k = 0; k < static_cast<int>(Key::Count); ++k) {
        const Key key = static_cast<Key>(k);
        if (!Input::GetKeyDown(key)) continue;
        if (const char c = Typed(key, shift)) AppendText(std::string(1, c));
    }
}

void InputField::OnFrame() {
    Selectable::OnFrame();
    if (focused_) {
        // A press that lands elsewhere ends the edit.
        for (const Touch& touch : Input::touches()) {
            const RectTransform* rt = RectTransform::Of(&gameObject());
            if (touch.phase == TouchPhase::Began && rt && !rt->ContainsScreenPoint(touch.position)) DeactivateInputField();
        }
        // Tested again because a press in the loop above may have ended the edit.
        if (focused_) ReadKeys();
    }
    if (Text* label = textComponent.Get()) label->text = text_;
    if (Graphic* hint = placeholder.Get()) hint->SetEnabled(text_.empty());
}

void Dropdown::SetValueWithoutNotify(int v) {
    // The empty case is split off because the upper bound would be -1, below the lower one, which
    // std::clamp does not allow.
    value_ = options.empty() ? 0 : std::clamp(v, 0, static_cast<int>(options.size()) - 1);
}

void Dropdown::SetValue(int v) {
    const int before = value_;
    SetValueWithoutNotify(v);
    // Compared after clamping: with three options and value 2, setting 9 gives 2 again and stays
    // silent.
    if (value_ != before) onValueChanged.Invoke(value_);
}

void Dropdown::OnPointerClick(const PointerEventData&) {
    if (!IsInteractable()) return;
    if (isExpanded()) Hide();
    else Show();
}

void Dropdown::Show() {
    if (isExpanded() || options.empty()) return;
    RectTransform* self = RectTransform::Of(&gameObject());
    RectTransform* parent = listParent.Get() ? listParent.Get() : self;
    if (parent == nullptr) return;
    RectTransform* list = RectTransform::Create("Dropdown List", parent);
    // Anchored along the parent's bottom edge with the pivot at its own top, so the list spans the
    // parent's width and hangs below it.
    list->SetAnchorMin({0.0f, 0.0f});
    list->SetAnchorMax({1.0f, 0.0f});
    list->SetPivot({0.5f, 1.0f});
    list->SetSizeDelta({0.0f, 0.0f});
    list->Apply();
    list->gameObject().AddComponent<Image>()->color = {0.1f, 0.1f, 0.14f, 0.95f};
    auto* column = list->gameObject().AddComponent<VerticalLayoutGroup>();
    column->childForceExpandHeight = false;
    auto* fitter = list->gameObject().AddComponent<ContentSizeFitter>();
    // The list starts with no height; the fitter takes it from the rows, each 1.6 times the font
    // size, or 57.6 for size 36.
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    const int size = captionText.Get() ? captionText->fontSize : 36;
    for (std::size_t i = 0; i < options.size(); ++i) {
        RectTransform* row = RectTransform::Create("Item", list);
        row->gameObject().AddComponent<LayoutElement>()->preferredHeight = static_cast<float>(size) * 1.6f;
        auto* back = row->gameObject().AddComponent<Image>();
        back->color = static_cast<int>(i) == value_ ? glm::vec4(0.3f, 0.3f, 0.4f, 1.0f) : glm::vec4(0.15f, 0.15f, 0.2f, 1.0f);
        auto* button = row->gameObject().AddComponent<Button>();
        button->targetGraphic = back;
        // The click handler holds a handle instead of a bare pointer and does nothing when Get
        // returns null.
        const Handle<Dropdown> self(this);
        const int index = static_cast<int>(i);
        button->onClick.AddForever([self, index] {
            if (Dropdown* d = self.Get()) {
                d->SetValue(index);
                d->Hide();
            }
        });
        RectTransform* labelRect = RectTransform::Create("Label", row);
        labelRect->Stretch();
        auto* label = labelRect->gameObject().AddComponent<Text>();
        label->text = options[i];
        label->fontSize = size;
        label->alignment = TextAnchor::MiddleCenter;
    }
    list_ = &list->gameObject();
}

void Dropdown::Hide() {
    if (GameObject* list = list_.Get()) Object::Destroy(list);
    list_.Reset();
}

void Dropdown::OnFrame() {
    Selectable::OnFrame();
    // value_ is clamped again in case options is now shorter than when it was set; with no options
    // the caption keeps its text.
    if (Text* caption = captionText.Get(); caption && !options.empty())
        caption->text = options[static_cast<std::size_t>(std::clamp(value_, 0, static_cast<int>(options.size()) - 1))];
}

}  // namespace engine
