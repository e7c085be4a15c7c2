#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/ui/UiBuilder.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class Text;
}

// A label that shows the text of a localisation key and is refreshed
// whenever a language is loaded. It writes into the text label of its own
// object (one is added when the object has none).
class UILocalizedText : public engine::Component {
public:
    enum class TextStyle : std::int32_t { Normal = 0, ToLower = 1, ToUpper = 2 };

    TextStyle textStyle = TextStyle::Normal;
    engine::Handle<engine::Text> uiText;

    // Makes label show the text of key in the language shown, now and after
    // every change of language; answers the label.
    static engine::Text* Attach(engine::Text& label, const std::string& key, TextStyle style = TextStyle::Normal);

    // The same for the label of a button just made; answers the button.
    static engine::Button* Attach(const engine::UiBuilder::LabelledButton& made, const std::string& key,
                                  TextStyle style = TextStyle::Normal);

    const std::string& Key() const { return key; }
    // On a change stores the key and asks the localisation service for the text.
    void SetKey(const std::string& value);
    // What the label shows.
    std::string text() const;
    // Writes the text in the component's style when it differs from the label's.
    void SetText(const std::string& value);

    void Visit(engine::FieldVisitor& v) override;
    // A copy is a label of its own: it registers on its own first enabling.
    std::unique_ptr<engine::Component> Clone() const override {
        auto copy = std::make_unique<UILocalizedText>(*this);
        copy->registeredWithManager = false;
        return copy;
    }

protected:
    void OnCreated() override;
    // The first enabling registers the label and refreshes it.
    void OnEnabled() override;

private:
    std::string key;
    bool registeredWithManager = false;
};
