/*
 * Checks how LocalizedManager picks a language, reads its file, answers keys and announces a
 * change. The manager's table, current code and event are static, so the fixture empties the
 * table, records each announcement and drops its subscription at the end. Most tests read the
 * game's real language files; those about broken or missing files write a resources folder of
 * their own. The last tests walk through all shipped languages and compare them with English,
 * which serves as the reference for keys and placeholders.
 */
#include "ServicesTest.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Paths.h"
#include "platform/engine/SystemLanguage.h"
#include "platform/store/FileSystem.h"
#include "services/LocalizedManager.h"
#include "ui/UILocalizedText.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

namespace {
class LocalizedManagerTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // The manager's own loads from nothing, not the fixture's English.
        LocalizedManager::localizedData.clear();
        engine::Paths::SetResourcesPath(GAME_RESOURCES_DIR);
        // The callback holds this fixture's address, so the subscription must not outlive the
        // test.
        heard = LocalizedManager::onSetLocalized.Add([this](bool loaded) { events.push_back(loaded); });
    }
    void TearDown() override {
        // Unsubscribes first, so nothing done during the rest of the teardown reaches the events
        // list.
        heard = {};
        engine::Paths::Reset();
        ServicesTest::TearDown();
    }
    // A resources folder of our own holding the given language files.
    void UseResources(const std::vector<std::pair<std::string, std::string>>& files) {
        const std::string root = dataDir + "/res";
        std::filesystem::create_directories(root + "/localization");
        for (const auto& [code, text] : files) std::ofstream(root + "/localization/" + code + ".json") << text;
        // Replaces the whole resources path, so a language not given in files does not exist for
        // the manager, even if the game ships it.
        engine::Paths::SetResourcesPath(root);
    }
    static LocalizedManager& AddManager() {
        return *engine::GameObject::Create("Localization")->AddComponent<LocalizedManager>();
    }
    // Every key of the English file.
    static std::set<std::string> EnglishKeys() {
        // An unreadable file leaves the table, and so the set, empty. A caller that loops over the
        // keys would then check nothing, so it pays to assert that they are there.
        LocalizedManager::Table table;
        const std::optional<std::string> text =
            engine::FileSystem::ReadAll(LocalizedManager::FilePath("en-UK"), LocalizedManager::maxFileBytes);
        if (text) LocalizedManager::ParseTable(*text, table);
        std::set<std::string> keys;
        for (const auto& entry : table) keys.insert(entry.first);
        return keys;
    }

    // One entry per announcement, in order: true for a loaded language, false when English stands
    // in for the one asked for.
    std::vector<bool> events;
    engine::Subscription heard;
};

TEST_F(LocalizedManagerTest, WithoutTableAnswersDots) {
    // An empty table means that nothing is loaded yet, so the answer is a neutral "..." and not
    // the name of the key.
    EXPECT_EQ(LocalizedManager::Key("base_Loading"), "...");
}

TEST_F(LocalizedManagerTest, MissingKeyAnswersKeyWithoutBaseAndWarns) {
    LocalizedManager::localizedData = {{"base_Loading", "Loading"}};
    LocalizedManager::stringCode = "en-UK";
    EXPECT_EQ(LocalizedManager::Key("base_Play_Again"), "Play_Again");
    // Compares the complete log, so a second warning for the same lookup would fail as well.
    EXPECT_EQ(logLines, (std::vector<std::string>{"[LocalizationHelper] Play_Again not found en-UK"}));
}

TEST_F(LocalizedManagerTest, MissingKeyWarningNamesTheAsker) {
    LocalizedManager::localizedData = {{"base_Loading", "Loading"}};
    LocalizedManager::stringCode = "de-DE";
    const engine::GameObject* asker = engine::GameObject::Create("QualityLabel");
    // The "base_" is cut out wherever it stands, not just at the front: "Quality_base_2" becomes
    // "Quality_2". The asker's name ends the warning, so the label with the bad key can be found.
    EXPECT_EQ(LocalizedManager::Key("Quality_base_2", asker), "Quality_2");
    EXPECT_EQ(logLines, (std::vector<std::string>{"[LocalizationHelper] Quality_2 not found de-DE QualityLabel"}));
}

TEST_F(LocalizedManagerTest, SystemLocaleTable) {
    // The region mostly does not matter: pt_PT gets the Brazilian file and es-MX the Spanish one.
    // Chinese is the exception, where TW or Hant selects the traditional script. "in" is the old
    // code for Indonesian, and a language without a file, such as it-IT, gets English.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"pt-BR", "pt-BR"},   {"pt_PT.UTF-8", "pt-BR"}, {"zh", "zh-Hans"},  {"zh-CN", "zh-Hans"},
        {"zh-Hans", "zh-Hans"}, {"zh_TW", "zh-Hant"},   {"zh-Hant-HK", "zh-Hant"}, {"fr-CA", "fr-FR"},
        {"de", "de-DE"},     {"in-ID", "id-ID"},       {"ja-JP", "ja-JP"},   {"ko", "ko-KR"},
        {"ru", "ru-RU"},     {"es-MX", "es-ES"},       {"vi", "vi-VN"},      {"it-IT", "en-UK"},
        {"", "en-UK"},       {"EN-us", "en-UK"},
    };
    for (const auto& [locale, code] : cases) EXPECT_EQ(LocalizedManager::CodeForLocale(locale), code) << locale;
}

TEST_F(LocalizedManagerTest, FirstStartFollowsTheDeviceLanguage) {
    engine::SystemLanguage::SetPreferred({"pt-BR", "en-US"});
    AddManager();
    RunFrames(1);
    // The choice taken from the device is stored at once, so later starts read it back as the
    // remembered language.
    EXPECT_EQ(engine::Preferences::GetString("localize"), "pt-BR");
    EXPECT_EQ(LocalizedManager::stringCode, "pt-BR");
    EXPECT_EQ(LocalizedManager::Key("base_Loading"), "Carregando");
    EXPECT_EQ(events, std::vector<bool>{true});
}

TEST_F(LocalizedManagerTest, TheRememberedLanguageWinsOverTheDevice) {
    engine::SystemLanguage::SetPreferred({"pt-BR"});
    // Has to be stored before the manager is added, because the manager reads it when it starts.
    engine::Preferences::SetString("localize", "ja-JP");
    AddManager();
    RunFrames(1);
    EXPECT_EQ(LocalizedManager::Key("base_Loading"), "読み込み中");
}

// Only a code of the list may name a file; anything else is English.
TEST_F(LocalizedManagerTest, ARememberedValueOutsideTheListLoadsEnglish) {
    // The first two values would lead out of the localization folder if they were pasted into a
    // path. "en-uk" differs from a listed code only by case and is still refused, so the
    // comparison is exact.
    for (const std::string stored : {"../../GameData", "/etc/passwd", "xx-XX", "en-uk"}) {
        events.clear();
        engine::Preferences::SetString("localize", stored);
        LocalizedManager::LoadLocalized("");
        EXPECT_EQ(LocalizedManager::stringCode, "en-UK") << stored;
        // The unknown value is overwritten, unlike the choice of a listed language whose file
        // cannot be used.
        EXPECT_EQ(engine::Preferences::GetString("localize"), "en-UK") << stored;
        EXPECT_EQ(LocalizedManager::Key("base_Loading"), "Loading") << stored;
        // Two announcements: English itself loads, which gives true, and then false reports that
        // it is not what was stored.
        EXPECT_EQ(events, (std::vector<bool>{true, false})) << stored;
    }
    EXPECT_TRUE(HasLogContaining("Unknown language '../../GameData', English instead"));
}

// A language file that cannot be used shows English for this start, says
// why, and keeps the player's choice for the next.
TEST_F(LocalizedManagerTest, AnUnusableFileShowsEnglishForNowAndKeepsTheChoice) {
    struct Case {
        const char* what;
        std::optional<std::string> text;  // none: no file
        std::uintmax_t size;              // grown to this many bytes; 0: as written
        const char* cause;
    };
    // The last row grows a two-byte file to 50 * 1024 * 1024 = 52428800 bytes, far above the limit
    // of 524288, so it must be refused for its size and not for its content.
    const Case cases[] = {
        {"missing", std::nullopt, 0, "Cannot find file! fr-FR.json; English texts in its place for now"},
        {"not json", "{not json", 0, "SetLocalized: fr-FR.json is not a language file"},
        {"no texts", R"({"items":[]})", 0, "SetLocalized: fr-FR.json is not a language file"},
        {"50 MB", "{}", 50u * 1024 * 1024, "is 52428800 bytes, more than the 524288 allowed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        logLines.clear();
        events.clear();
        // English holds the only usable text, so an "Ok" below proves that the fallback was
        // loaded.
        std::vector<std::pair<std::string, std::string>> files = {{"en-UK", R"({"items":[{"key":"base_Ok","value":"Ok"}]})"}};
        if (c.text) files.emplace_back("fr-FR", *c.text);
        // UseResources writes files but deletes none, so a French file from an earlier case or run
        // would stay and spoil the missing-file case.
        std::filesystem::remove(dataDir + "/res/localization/fr-FR.json");
        UseResources(files);
        // Comes after UseResources, as FilePath needs the new resources path and resize_file needs
        // an existing file.
        if (c.size > 0) std::filesystem::resize_file(LocalizedManager::FilePath("fr-FR"), c.size);
        LocalizedManager::SetLocalized("fr-FR");
        EXPECT_TRUE(HasLogContaining(c.cause));
        // Applies to the cases that do have a file; for the missing one, c.text is empty and the
        // condition is false.
        EXPECT_FALSE(HasLogContaining("Cannot find file") && c.text) << "the real cause, not a missing file";
        EXPECT_EQ(LocalizedManager::Key("base_Ok"), "Ok");
        // Preference and current code stay at fr-FR although English is shown, so the next start
        // tries the French file again.
        EXPECT_EQ(engine::Preferences::GetString("localize"), "fr-FR");
        EXPECT_EQ(LocalizedManager::stringCode, "fr-FR");
        EXPECT_EQ(events, (std::vector<bool>{false}));
    }
}

TEST_F(LocalizedManagerTest, WithoutEnglishEveryKeyShowsWithoutBase) {
    // With no files at all, English has nothing to fall back on: the error is logged, no
    // announcement is made and the table stays empty.
    UseResources({});
    LocalizedManager::SetLocalized("en-UK");
    EXPECT_TRUE(HasLog("[LocalizationHelper] !!! Cannot find file! en-UK.json in Resources folder"));
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(LocalizedManager::localizedData.empty());
}

TEST_F(LocalizedManagerTest, BrokenItemsAreSkippedAndTheFirstOfTwoKeysWins) {
    UseResources({{"de-DE", R"({"items":[{"key":"base_Ok","value":"OK"},{"key":"base_Ok","value":"Ja"},
                                        {"key":3},"text",{"key":"base_No","value":"Nein"}]})"}});
    LocalizedManager::SetLocalized("de-DE");
    // Of five items two survive: the second base_Ok loses to the first, and a number as key and a
    // bare string are skipped. The items after a broken one are still read, as base_No shows.
    EXPECT_EQ(LocalizedManager::localizedData, (LocalizedManager::Table{{"base_Ok", "OK"}, {"base_No", "Nein"}}));
    EXPECT_TRUE(HasLog("[LocalizationHelper] base_Ok is EXIT"));
    EXPECT_TRUE(HasLog("[LocalizationHelper] SetLocalized: item 3 is not a key with a text"));
    // Skipped items do not make the load a failure, so the one announcement is true.
    EXPECT_EQ(events, (std::vector<bool>{true}));
}

// Every way a language file may spell its texts reads the same, and text
// that is not JSON is refused, however the reader gets there.
TEST_F(LocalizedManagerTest, ATableReadsAsJsonSpellsIt) {
    using Table = LocalizedManager::Table;
    const struct {
        const char* what;
        std::string text;
        // An empty table and nullopt differ: a file with no items parses well and gives no
        // entries. It is SetLocalized that turns such a file down, as the "no texts" case above
        // shows.
        std::optional<Table> table;  // nullopt: refused
    } cases[] = {
        {"plain", R"({"items": [{"key": "a", "value": "x"}, {"key": "b", "value": "y"}]})", Table{{"a", "x"}, {"b", "y"}}},
        {"value first, any space", "\r\n{\t\"items\" :[ {\"value\":\"x\" ,\"key\":\"a\"} ] }\n", Table{{"a", "x"}}},
        {"escapes", R"({"items": [{"key": "a", "value": "q\"b\\s\/n\nt\tf\fr\rb\b"}]})", Table{{"a", "q\"b\\s/n\nt\tf\fr\rb\b"}}},
        {"UTF-8 of every length", "{\"items\": [{\"key\": \"a\", \"value\": \"Gr\xC3\xB6\xC3\x9F" "e \xE6\x97\xA5 \xF0\x9F\x8E\xB5\"}]}",
         Table{{"a", "Gr\xC3\xB6\xC3\x9F" "e \xE6\x97\xA5 \xF0\x9F\x8E\xB5"}}},
        {"a \\u escape", R"({"items": [{"key": "a", "value": "\u00e9\ud83c\udfb5"}]})", Table{{"a", "\xC3\xA9\xF0\x9F\x8E\xB5"}}},
        {"a byte-order mark", "\xEF\xBB\xBF{\"items\": [{\"key\": \"a\", \"value\": \"x\"}]}", Table{{"a", "x"}}},
        {"other members", R"({"v": 2, "items": [{"key": "a", "note": 1, "value": "x"}]})", Table{{"a", "x"}}},
        {"the first of two keys", R"({"items": [{"key": "a", "value": "x"}, {"key": "a", "value": "y"}]})", Table{{"a", "x"}}},
        {"names that only begin as the members", R"({"items": [{"keys": "b", "key": "a", "valued": 1, "value": "x"}]})",
         Table{{"a", "x"}}},
        {"a name that only begins as the list", R"({"itemsx": [{"key": "a", "value": "x"}]})", std::nullopt},
        {"a long text, escaped late", R"({"items": [{"key": "a", "value": "abcdefghijklmnop\nq\\r"}]})",
         Table{{"a", "abcdefghijklmnop\nq\\r"}}},
        {"a long text, UTF-8 late", "{\"items\": [{\"key\": \"a\", \"value\": \"abcdefghijklmnop\xC3\xB6\"}]}",
         Table{{"a", "abcdefghijklmnop\xC3\xB6"}}},
        {"no items", R"({"items": []})", Table{}},
        {"a broken sequence", "{\"items\": [{\"key\": \"a\", \"value\": \"\xC3(\"}]}", std::nullopt},
        {"an overlong sequence", "{\"items\": [{\"key\": \"a\", \"value\": \"\xC0\xAF\"}]}", std::nullopt},
        {"a surrogate as UTF-8", "{\"items\": [{\"key\": \"a\", \"value\": \"\xED\xA0\x80\"}]}", std::nullopt},
        {"a raw line break", "{\"items\": [{\"key\": \"a\", \"value\": \"x\ny\"}]}", std::nullopt},
        {"a raw tab, late", "{\"items\": [{\"key\": \"a\", \"value\": \"abcdefghijklmnop\tq\"}]}", std::nullopt},
        {"a raw byte below space in a long key", "{\"items\": [{\"key\": \"abcdefgh\x1Fijk\", \"value\": \"x\"}]}", std::nullopt},
        {"text after the end", R"({"items": [{"key": "a", "value": "x"}]} x)", std::nullopt},
        {"cut short", R"({"items": [{"key": "a", "value": "x"})", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Table table;
        const bool read = LocalizedManager::ParseTable(c.text, table);
        ASSERT_EQ(read, c.table.has_value());
        // A refused text has no expected table, so it must not be dereferenced, and what is left
        // in the output table is not checked.
        if (read) {
            EXPECT_EQ(table, *c.table);
        }
    }
}

TEST_F(LocalizedManagerTest, NextLanguageWrapsBothWays) {
    // zh-Hant is the last language of the list, so one step forward must land on the first, en-UK,
    // and one step back must return to the end.
    LocalizedManager::SetLocalized("zh-Hant");
    LocalizedManager::NextLanguage(1);
    EXPECT_EQ(LocalizedManager::stringCode, "en-UK");
    LocalizedManager::NextLanguage(-1);
    EXPECT_EQ(LocalizedManager::stringCode, "zh-Hant");
    EXPECT_EQ(LocalizedManager::Current()->name, "中國");
}

// The places a text's numbers and names go, "{0}" and on, in order of first use.
std::vector<std::string> PlacesOf(const std::string& text) {
    std::vector<std::string> places;
    // Goes on from the character after the last "{". For "{0} of {1}" it finds "{0}", then "{1}",
    // and then no further brace.
    for (std::size_t at = text.find('{'); at != std::string::npos; at = text.find('{', at + 1)) {
        const std::size_t end = text.find('}', at);
        // A brace that is not closed ends the search, as there can be no complete place after it.
        if (end == std::string::npos) break;
        const std::string place = text.substr(at, end - at + 1);
        // A place used twice is kept once, so a translation may repeat a number that English shows
        // once.
        if (std::find(places.begin(), places.end(), place) == places.end()) places.push_back(place);
    }
    // The sort makes word order irrelevant: "{1} / {0}" and "{0} / {1}" both give "{0}", "{1}", so
    // a translation may move its places but not drop or add one.
    std::sort(places.begin(), places.end());
    return places;
}

TEST_F(LocalizedManagerTest, EveryLanguageFileHoldsEveryKey) {
    const std::set<std::string> keys = EnglishKeys();
    ASSERT_FALSE(keys.empty());
    LocalizedManager::Table english;
    const auto englishText = engine::FileSystem::ReadAll(LocalizedManager::FilePath("en-UK"), LocalizedManager::maxFileBytes);
    ASSERT_TRUE(englishText && LocalizedManager::ParseTable(*englishText, english));
    for (const LocalizationCode& language : LocalizedManager::languages) {
        LocalizedManager::Table table;
        const auto text =
            engine::FileSystem::ReadAll(LocalizedManager::FilePath(language.code), LocalizedManager::maxFileBytes);
        ASSERT_TRUE(text) << language.code;
        ASSERT_TRUE(LocalizedManager::ParseTable(*text, table)) << language.code;
        std::set<std::string> found;
        for (const auto& [key, value] : table) {
            found.insert(key);
            EXPECT_FALSE(value.empty()) << language.code << " " << key;
            // A translation shows every number and name its English text shows.
            if (english.count(key)) {
                EXPECT_EQ(PlacesOf(value), PlacesOf(english.at(key))) << language.code << " " << key;
            }
            // Double spaces are refused in every language, English included.
            EXPECT_EQ(value.find("  "), std::string::npos) << language.code << " " << key << ": two spaces";
        }
        // Equal sets catch both a key that the language lacks and one that English does not have.
        EXPECT_EQ(found, keys) << language.code;
    }
    EXPECT_TRUE(errorLines.empty()) << "no repeated or broken entries";
}

// Labels follow every language change and never fall back to a raw key.
TEST_F(LocalizedManagerTest, SwitchingThroughAllLanguagesShowsNoRawKey) {
    std::vector<UILocalizedText*> labels;
    // The set is sorted, so labels.front() below stands for the same key, the smallest one,
    // throughout the test.
    for (const std::string& key : EnglishKeys()) {
        auto* label = engine::GameObject::Create(key)->AddComponent<UILocalizedText>();
        label->SetKey(key);
        labels.push_back(label);
    }
    // Starts at the first language, so stringCode and languages[i] keep in step as the loop moves
    // on by one each time.
    LocalizedManager::SetLocalized("en-UK");
    std::set<std::string> loadingTexts;
    for (std::size_t i = 0; i < LocalizedManager::languages.size(); ++i) {
        EXPECT_EQ(LocalizedManager::stringCode, LocalizedManager::languages[i].code);
        for (const UILocalizedText* label : labels) {
            // Each label must have followed the change by itself, since nothing here refreshes it.
            // at() throws if the language lacks the label's key.
            EXPECT_EQ(label->text(), LocalizedManager::localizedData.at(label->Key())) << LocalizedManager::stringCode;
            EXPECT_NE(label->text(), "...");
        }
        loadingTexts.insert(labels.front()->text());
        // Called once per language, so the last call wraps round to English, which is checked
        // after the loop.
        LocalizedManager::NextLanguage(1);
    }
    // A key that is not found logs a warning, so an empty list means that no label asked in vain
    // in any language.
    EXPECT_EQ(warningLines, std::vector<std::string>{});
    EXPECT_EQ(LocalizedManager::stringCode, "en-UK");
    // More than one different text shows that the table really changed and that the labels were
    // not compared with English each time.
    EXPECT_GT(loadingTexts.size(), 1u);
}
}  // namespace
