/*
 * Keeps one key-to-text table for the current language and pushes its texts into registered
 * labels. A choice runs from SetLocalized, which resolves an empty code from the system and stores
 * the result, to LoadLocalized, which fills the table through ReadTable and ParseTable, announces
 * the outcome and refreshes the labels. Table, code, event and label list are static; the
 * component merely starts the first load. A listed language whose file fails gets English texts
 * but stays the stored choice, while an unlisted code is overwritten by English.
 */
#include "services/LocalizedManager.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/engine/StaticReset.h"
#include "platform/engine/SystemLanguage.h"
#include "platform/store/FileSystem.h"
#include "platform/store/JsonBytes.h"
#include "platform/store/JsonScanner.h"
#include "platform/store/Preferences.h"
#include "ui/UILocalizedText.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

LocalizedManager::Table LocalizedManager::localizedData;
std::string LocalizedManager::stringCode;
engine::Event<bool> LocalizedManager::onSetLocalized;
std::optional<std::size_t> LocalizedManager::currentIndex;
// Labels to refresh after a load. A handle that no longer yields a label is skipped there, not
// removed.
std::vector<engine::Handle<UILocalizedText>> LocalizedManager::uiTextList;

namespace {
constexpr std::string_view Tag = "LocalizationHelper";
constexpr std::string_view BasePrefix = "base_";

const engine::StaticReset::Entry resetStatics{&LocalizedManager::ResetStatics};

std::string WithoutBase(std::string text) {
    // The search resumes at the same position because the erase pulls the following text there:
    // "base_base_title" becomes "title".
    for (auto at = text.find(BasePrefix); at != std::string::npos; at = text.find(BasePrefix, at)) {
        text.erase(at, BasePrefix.size());
    }
    return text;
}

// A stored value may be anything: log at most a short, printable form of it.
std::string Printable(std::string_view text) {
    std::string shown;
    // The cut is by bytes, so a 45-byte value shows 40 characters and "...". The cast matters:
    // isprint is undefined for negative char values.
    for (const char c : text.substr(0, 40)) shown += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
    return text.size() > 40 ? shown + "..." : shown;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The parts of "ll[-_]Script[-_]RR", without a ".charset" or "@variant" tail.
std::vector<std::string> LocaleParts(std::string_view locale) {
    // npos is the largest size_t, so min picks the earlier mark, or keeps the whole text when
    // there is neither: "zh_TW.UTF-8" becomes "zh_TW".
    locale = locale.substr(0, std::min(locale.find('.'), locale.find('@')));
    std::vector<std::string> parts;
    std::string part;
    for (const char c : locale) {
        if (c == '-' || c == '_') {
            parts.push_back(std::move(part));
            // A moved-from string has an unspecified value, so it is cleared before the next part
            // is collected.
            part.clear();
        } else {
            part += c;
        }
    }
    // Pushed even when empty, so the result has at least one part; CodeForLocale's front() and
    // TraditionalChinese's begin() + 1 rely on that.
    parts.push_back(std::move(part));
    return parts;
}

bool TraditionalChinese(const std::vector<std::string>& parts) {
    static constexpr std::array<std::string_view, 4> traditional = {"hant", "tw", "hk", "mo"};
    return std::any_of(parts.begin() + 1, parts.end(), [](const std::string& part) {
        return std::find(traditional.begin(), traditional.end(), Lower(part)) != traditional.end();
    });
}
// Reads a language file of the one shape the game writes, {"items": [{"key":
// "..", "value": ".."}, ...]}, several times faster than a general reader.
// Anything else it might read differently (other members, \\u escapes, a
// byte-order mark, broken UTF-8, broken syntax) makes it give up, and the
// general reader takes the text with its own messages.
class PlainTable : engine::JsonScanner {
public:
    explicit PlainTable(std::string_view text) : JsonScanner(text) {}

    // On false, items may already hold some entries. ParseTable collects into a list of its own
    // for that reason and leaves the table untouched before trying the general reader.
    bool Read(std::vector<std::pair<std::string, std::string>>& items) {
        if (!Take('{') || !Name("\"items\"") || !Take(':') || !Take('[')) return false;
        if (Take(']')) return Take('}') && End();
        do {
            std::string key;
            std::string value;
            seenKey = seenValue = false;
            // The two members may come in either order; the seen flags refuse the same one twice.
            if (!Take('{') || !Member(key, value) || !Take(',') || !Member(key, value) || !Take('}')) return false;
            if (!seenKey || !seenValue) return false;
            items.emplace_back(std::move(key), std::move(value));
        } while (Take(','));
        return Take(']') && Take('}') && End();
    }

private:
    // A member name exactly as spelled: no escape can spell the letters of
    // "items", "key" or "value", so this reads them as the general reader would.
    bool Name(std::string_view quoted) {
        SkipSpace();
        // A mismatch does not move past the name, which lets Member try "value" at the place where
        // "key" failed.
        if (text.substr(at, quoted.size()) != quoted) return false;
        at += quoted.size();
        return true;
    }
    // "key": ".." or "value": "..", each once per item.
    bool Member(std::string& key, std::string& value) {
        const bool isKey = Name("\"key\"");
        if (!isKey && !Name("\"value\"")) return false;
        bool& seen = isKey ? seenKey : seenValue;
        if (seen || !Take(':')) return false;
        seen = true;
        return String(isKey ? key : value);
    }

    bool seenKey = false;
    bool seenValue = false;
};

}  // namespace

void LocalizedManager::ResetStatics() {
    localizedData.clear();
    stringCode.clear();
    onSetLocalized.Clear();
    currentIndex.reset();
    uiTextList.clear();
}

void LocalizedManager::OnCreated() {
    // A second manager stays inert.
    if (!instance()) SetInstance(this);
}

void LocalizedManager::OnFirstFrame() {
    if (instance() != this || !loadAtStart) return;
    // With no stored choice this is empty, and SetLocalized then takes the system language.
    stringCode = engine::Preferences::GetString(std::string(PreferenceKey), "");
    SetLocalized(stringCode);
}

bool LocalizedManager::IsLanguage(std::string_view code) {
    return std::any_of(languages.begin(), languages.end(),
                       [code](const LocalizationCode& entry) { return entry.code == code; });
}

std::string LocalizedManager::FilePath(std::string_view code) {
    return fmt::format("{}/{}/{}.json", engine::Paths::resourcesPath(), Folder, code);
}

// The region counts only for Chinese: "zh-HK" gives zh-Hant and "zh-CN" zh-Hans, while "pt_PT"
// gives pt-BR. A language outside the table, such as "it-IT", gives English.
std::string LocalizedManager::CodeForLocale(std::string_view locale) {
    const std::vector<std::string> parts = LocaleParts(locale);
    const std::string language = Lower(parts.front());
    if (language == "zh") return TraditionalChinese(parts) ? "zh-Hant" : "zh-Hans";
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 10> byLanguage = {{
        {"fr", "fr-FR"}, {"de", "de-DE"}, {"id", "id-ID"}, {"in", "id-ID"}, {"ja", "ja-JP"},
        {"ko", "ko-KR"}, {"pt", "pt-BR"}, {"ru", "ru-RU"}, {"es", "es-ES"}, {"vi", "vi-VN"},
    }};
    for (const auto& [name, code] : byLanguage) {
        if (name == language) return std::string(code);
    }
    return std::string(English);
}

std::string LocalizedManager::SystemLanguageCode() {
    const std::vector<std::string> locales = engine::SystemLanguage::PreferredLocales();
    return locales.empty() ? std::string(English) : CodeForLocale(locales.front());
}

void LocalizedManager::SetLocalized(std::string code) {
    if (code.empty()) code = SystemLanguageCode();
    stringCode = code;
    // The same choice again leaves the stored text as it is: saving it then
    // writes it without serializing every preference anew.
    const std::string key(PreferenceKey);
    if (engine::Preferences::GetString(key, "") != code) engine::Preferences::SetString(key, code);
    engine::Preferences::Save();
    LoadLocalized(std::move(code));
}

// LoadLocalized returns here for a code off the list, so English must be on that list or the two
// would call each other without end. When the English file loads, listeners first hear true from
// the nested load and then false from here.
void LocalizedManager::FallBackToEnglish() {
    engine::Preferences::SetString(std::string(PreferenceKey), std::string(English));
    engine::Preferences::Save();
    SetLocalized(std::string(English));
    onSetLocalized.Invoke(false);
}

namespace {
// English is every language's fallback: without it labels show their keys.
void ReportNoEnglish(const std::string& why) {
    const bool missing = !engine::FileSystem::Exists(LocalizedManager::FilePath(LocalizedManager::English));
    engine::Log::Error(Tag, "!!! " + why + (missing ? " in Resources folder" : ""));
}
}  // namespace

// The texts of one language file into table; false with the reason.
bool LocalizedManager::ReadTable(std::string_view code, Table& table, std::string& why) {
    // The code becomes part of a path unchecked here; LoadLocalized tests it with IsLanguage
    // first.
    const std::string path = FilePath(code);
    if (!engine::FileSystem::Exists(path)) {
        why = fmt::format("Cannot find file! {}.json", code);
        return false;
    }
    std::string error;
    const std::optional<std::string> text = engine::FileSystem::ReadAll(path, maxFileBytes, &error);
    if (!text) {
        why = fmt::format("Cannot read {}.json: {}", code, error);
        return false;
    }
    // A file that parses but yields no texts is a failure too. The table is cleared so that no
    // partial content is left for the English attempt to add to.
    if (!ParseTable(*text, table, &error) || table.empty()) {
        table.clear();
        why = fmt::format("SetLocalized: {}.json is not a language file ({})", code,
                          error.empty() ? "no texts" : error);
        return false;
    }
    return true;
}

void LocalizedManager::LoadLocalized(std::string fileName) {
    // An empty name means the stored choice, or English when none is stored.
    if (fileName.empty()) {
        fileName = engine::Preferences::GetString(std::string(PreferenceKey), std::string(English));
        stringCode = fileName;
    }
    localizedData = Table();
    // Only a code of the list ever becomes a file name.
    if (!IsLanguage(fileName)) {
        engine::Log::Warning(Tag, fmt::format("Unknown language '{}', English instead", Printable(fileName)));
        FallBackToEnglish();
        return;
    }
    std::string why;
    if (ReadTable(fileName, localizedData, why)) {
        onSetLocalized.Invoke(true);
    } else if (fileName != English) {
        // The player's choice stays: the file may be whole again next start.
        engine::Log::Warning(Tag, why + "; English texts in its place for now");
        // Only the table becomes English; stringCode and the preference keep the chosen language.
        // False tells listeners that the texts are a substitute.
        if (ReadTable(English, localizedData, why)) onSetLocalized.Invoke(false);
        else ReportNoEnglish(why);
    } else {
        engine::Log::Warning(Tag, why);
        ReportNoEnglish(why);
    }
    // Runs after onSetLocalized, so listeners are called before the labels hold the new texts. If
    // English failed as well, the table is empty and labels with a key show "...".
    UpdateAllText();
}

bool LocalizedManager::ParseTable(std::string_view text, Table& table, std::string* error) {
    // The quick reader goes first; text over the size limit skips it and is left to the general
    // reader, which gets the same limit. Entries are added to what table already holds, and
    // existing keys win.
    if (std::vector<std::pair<std::string, std::string>> items;
        text.size() <= maxFileBytes && PlainTable(text).Read(items)) {
        table.reserve(table.size() + items.size());
        for (auto& [key, value] : items) {
            // A repeated key keeps its first text; try_emplace leaves the key whole to be named.
            if (!table.try_emplace(std::move(key), std::move(value)).second) engine::Log::Error(Tag, key + " is EXIT");
        }
        return true;
    }
    std::string why;
    const nlohmann::json root = engine::JsonBytes::Parse(text, maxFileBytes, &why);
    const auto items = root.is_object() ? root.find("items") : root.end();
    if (!root.is_object() || items == root.end() || !items->is_array()) {
        // A discarded root means the text could not be parsed, and why has the reason; otherwise
        // it is valid JSON of another shape.
        if (error != nullptr) *error = root.is_discarded() ? why : "no list of items";
        return false;
    }
    std::size_t position = 0;
    for (const nlohmann::json& item : *items) {
        // Counted from 1 and before the checks, so the number logged is the item's place in the
        // file even after earlier ones were skipped.
        ++position;
        const auto key = item.is_object() ? item.find("key") : item.end();
        const auto value = item.is_object() ? item.find("value") : item.end();
        if (!item.is_object() || key == item.end() || value == item.end() || !key->is_string() ||
            !value->is_string()) {
            // One bad item costs only itself. A list of nothing but bad items still returns true,
            // and ReadTable catches the empty table.
            engine::Log::Error(Tag, fmt::format("SetLocalized: item {} is not a key with a text", position));
            continue;
        }
        if (!table.emplace(key->get<std::string>(), value->get<std::string>()).second)
            engine::Log::Error(Tag, key->get<std::string>() + " is EXIT");
    }
    return true;
}

const LocalizationCode* LocalizedManager::Current() {
    if (!currentIndex) {
        const auto found = std::find_if(languages.begin(), languages.end(),
                                        [](const LocalizationCode& entry) { return entry.code == stringCode; });
        // Nothing is cached for a code off the list, so a later call searches again.
        if (found == languages.end()) return nullptr;
        currentIndex = static_cast<std::size_t>(found - languages.begin());
    }
    return &languages[*currentIndex];
}

void LocalizedManager::NextLanguage(int step) {
    // This call also fills currentIndex, which is dereferenced below.
    if (Current() == nullptr) return;
    const long index = static_cast<long>(*currentIndex) + step;
    const long last = static_cast<long>(languages.size()) - 1;
    // Signed arithmetic lets a step below zero show as negative. Overshooting lands on the
    // opposite end whatever the distance: with 12 languages, index 11 and step 1 give 12, which is
    // past 11, so 0; index 0 and step -3 give 11.
    currentIndex = static_cast<std::size_t>(index > last ? 0 : index < 0 ? last : index);
    SetLocalized(std::string(languages[*currentIndex].code));
}

std::string LocalizedManager::Key(const std::string& key, const engine::GameObject* target) {
    // With no table loaded, a placeholder is returned without a warning for each key.
    if (localizedData.empty()) return "...";
    if (const auto found = localizedData.find(key); found != localizedData.end()) return found->second;
    // A missing key is shown in place of its text, minus the prefix: "base_play" appears as "play"
    // and is logged as not found with the current code.
    std::string shown = WithoutBase(key);
    std::string line = shown + " not found " + stringCode;
    if (target != nullptr) line += " " + target->name();
    engine::Log::Warning(Tag, line);
    return shown;
}

std::string LocalizedManager::Format(const std::string& key, std::initializer_list<std::string> values) {
    std::string text = Key(key);
    std::size_t index = 0;
    for (const std::string& value : values) {
        // The doubled braces are fmt escapes, so the marks are "{0}", "{1}" and so on: "{0} of
        // {1}" with "3" and "10" gives "3 of 10".
        const std::string mark = fmt::format("{{{}}}", index++);
        // Searching on from behind the inserted value keeps a value that contains its own mark
        // from being replaced forever.
        for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
            text.replace(at, mark.size(), value);
    }
    return text;
}

void LocalizedManager::Register(UILocalizedText& label) {
    const engine::Handle<UILocalizedText> handle(&label);
    // A label that registers twice is listed once, so a refresh sets its text only once.
    if (std::find(uiTextList.begin(), uiTextList.end(), handle) == uiTextList.end()) uiTextList.push_back(handle);
}

void LocalizedManager::UpdateText(UILocalizedText& label) {
    // An empty key leaves the label alone.
    if (label.Key().empty()) return;
    label.SetText(Key(label.Key(), &label.gameObject()));
}

void LocalizedManager::UpdateAllText() {
    // Setting a text must not lead to Register for a new label: growing the vector would
    // invalidate this loop's iterators.
    for (const engine::Handle<UILocalizedText>& handle : uiTextList) {
        if (UILocalizedText* label = handle.Get()) UpdateText(*label);
    }
}
