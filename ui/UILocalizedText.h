#pragma once
#include "platform/engine/Component.h"

#include <cstdint>
#include <string>

// A label that shows the text of a localisation key and is refreshed
// whenever a language is loaded. The label itself is the `text` it holds
// until the interface toolkit has text labels.
class UILocalizedText : public engine::Component {
public:
    enum class TextStyle : std::int32_t { Normal = 0, ToLower = 1, ToUpper = 2 };

    TextStyle textStyle = TextStyle::Normal;

    const std::string& Key() const { return key; }
    // On a change stores the key and asks the localisation service for the text.
    void SetKey(const std::string& value);
    const std::string& text() const { return label; }
    // Writes the text in the component's style when it differs from the label's.
    void SetText(const std::string& value);

protected:
    // The first enabling registers the label and refreshes it.
    void OnEnabled() override;

private:
    std::string key;
    std::string label;
    bool registeredWithManager = false;
};
