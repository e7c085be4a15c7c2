#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

#include <map>
#include <string>
#include <vector>

namespace engine {
class GameObject;
}
class UILocalizedText;

// The interface texts of one language, a table from key to text, and the
// registry of labels that show them.
class LocalizedManager : public engine::Component {
public:
    // Empty until a language file has been loaded.
    static std::map<std::string, std::string> localizedData;
    // The code of the language asked for last.
    static std::string stringCode;

    // "..." while no table is loaded; a missing key answers the key without
    // "base_" and warns, naming target when one is given.
    static std::string Key(const std::string& key, const engine::GameObject* target = nullptr);

    // Labels register once, on their first enabling.
    static void Register(UILocalizedText& label);
    static void UpdateText(UILocalizedText& label);
    static void UpdateAllText();

    static LocalizedManager* instance() { return instanceHandle.Get(); }
    static void ResetStatics();

protected:
    void OnCreated() override;

private:
    static std::vector<engine::Handle<UILocalizedText>> uiTextList;
    static engine::Handle<LocalizedManager> instanceHandle;
};
