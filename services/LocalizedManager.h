#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Handle.h"
#include "platform/engine/StaticInstance.h"

#include <array>
#include <initializer_list>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {
class GameObject;
}
class UILocalizedText;

// One language the game speaks: its file code and the name shown for it.
struct LocalizationCode {
    std::string_view code;
    std::string_view name;
};

// The interface texts of one language, a table from key to text loaded from
// the packaged file of that language, and the registry of labels that show
// them. The language is remembered in the preference "localize"; on the
// first start it follows the device's language.
class LocalizedManager : public engine::Component, public engine::StaticInstance<LocalizedManager> {
public:
    // Looked up by key only, never walked in order.
    using Table = std::unordered_map<std::string, std::string>;

    static constexpr std::array<LocalizationCode, 12> languages = {{
        {"en-UK", "English"},
        {"de-DE", "Deutsch"},
        {"es-ES", "Español"},
        {"fr-FR", "Français"},
        {"id-ID", "Indonesian"},
        {"ja-JP", "日本"},
        {"ko-KR", "한국어"},
        {"pt-BR", "Português"},
        {"ru-RU", "Русский"},
        {"vi-VN", "Tiếng Việt"},
        {"zh-Hans", "中国"},
        {"zh-Hant", "中國"},
    }};
    static constexpr std::string_view English = "en-UK";
    static constexpr std::string_view PreferenceKey = "localize";
    static constexpr std::string_view Folder = "localization";
    static constexpr std::size_t maxFileBytes = 512 * 1024;

    bool dontDestroyOnLoad = true;
    // Loads the remembered language on the first frame.
    bool loadAtStart = true;

    // Empty until a language file has been loaded.
    static Table localizedData;
    // The code of the language asked for last.
    static std::string stringCode;
    // After a load: true when the asked language was loaded, false when
    // English was loaded in its place.
    static engine::Event<bool> onSetLocalized;

    // "..." while no table is loaded; a missing key answers the key without
    // "base_" and warns, naming target when one is given.
    static std::string Key(const std::string& key, const engine::GameObject* target = nullptr);
    // The text of key with "{0}", "{1}", ... replaced by the values in order;
    // a translation may place them anywhere, or leave one out.
    static std::string Format(const std::string& key, std::initializer_list<std::string> values);

    // Chooses, remembers and loads a language; empty: the device's language.
    static void SetLocalized(std::string code);
    // Loads the file of a language of the list; empty: the remembered one.
    // Anything that is not a code of the list loads English instead. A file
    // that is missing, too large or damaged shows English texts for now and
    // keeps the language chosen.
    static void LoadLocalized(std::string fileName);
    // Moves step entries through the list, wrapping, and loads that language.
    static void NextLanguage(int step);
    // The entry of stringCode, looked up once and then following NextLanguage.
    static const LocalizationCode* Current();

    // The code of the device's preferred language, English for any other.
    static std::string SystemLanguageCode();
    // The code of one locale ("pt-BR", "zh_TW", "zh-Hant"), English for any other.
    static std::string CodeForLocale(std::string_view locale);
    static bool IsLanguage(std::string_view code);
    // Reads a language file into table, in file order; a repeated key keeps
    // its first text. False (with the reason in error) when the text is not
    // a language file.
    static bool ParseTable(std::string_view text, Table& table, std::string* error = nullptr);
    static std::string FilePath(std::string_view code);

    // Labels register once, on their first enabling.
    static void Register(UILocalizedText& label);
    static void UpdateText(UILocalizedText& label);
    static void UpdateAllText();

    static void ResetStatics();

protected:
    void OnCreated() override;
    void OnFirstFrame() override;

private:
    // Loads English after the asked language could not be, and says so.
    static void FallBackToEnglish();
    static bool ReadTable(std::string_view code, Table& table, std::string& why);

    static std::optional<std::size_t> currentIndex;
    static std::vector<engine::Handle<UILocalizedText>> uiTextList;
};
