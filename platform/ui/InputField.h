#pragma once
// A one-line text entry: a click focuses it, typed keys edit the text, Enter
// (or a click elsewhere) ends the edit; the placeholder shows while empty.
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

#include <string>

namespace engine {

class InputField : public Selectable {
public:
    Handle<Text> textComponent;
    Handle<Graphic> placeholder;
    // 0: no limit.
    int characterLimit = 0;
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

    const std::string& text() const { return text_; }
    // Cut to the limit; announces a change.
    void SetText(const std::string& text);
    bool isFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();
    // Adds typed characters as if keyed in (the text-entry path of a backend).
    void AppendText(const std::string& typed);

    void OnPointerClick(const PointerEventData& data) override;

protected:
    void OnFrame() override;

private:
    void ReadKeys();
    std::string text_;
    bool focused_ = false;
};

class Dropdown : public Selectable {
public:
    std::vector<std::string> options;
    Handle<Text> captionText;
    // The list opens under this template's parent, one row per option.
    Handle<RectTransform> listParent;
    Event<int> onValueChanged;

    int value() const { return value_; }
    void SetValue(int value);
    void SetValueWithoutNotify(int value);
    bool isExpanded() const { return list_.Get() != nullptr; }
    void Show();
    void Hide();
    void OnPointerClick(const PointerEventData& data) override;

protected:
    void OnFrame() override;

private:
    int value_ = 0;
    Handle<GameObject> list_;
};

}  // namespace engine
