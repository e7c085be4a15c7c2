// Every text the screens show comes from the language files: built in
// Japanese, each label of a player's screen is the text of a key of that
// language, a number, an icon, the game's name or a sign. The developer's screens
// stay in English and are left out.
#include "UiTest.h"

#include "core/GameScene.h"
#include "menus/shop/ItemExtend.h"
#include "ui/LevelModeUI.h"
#include "menus/songs/StageUI.h"
#include "platform/store/FileSystem.h"
#include "platform/ui/Text.h"
#include "services/LocalizedManager.h"
#include "ui/InterfaceRoot.h"

#include <fmt/format.h>

#include <array>
#include <set>

namespace {

constexpr std::array<std::string_view, 2> DeveloperScreens{"DeveloperPanel", "StageEditor"};
// The game's name and the multiplier's sign.
constexpr std::array<std::string_view, 2> Names{"VELORA", "x"};

std::string WhereIs(const engine::GameObject& object) {
    std::string path = object.name();
    for (const engine::Transform* t = object.transform().parent(); t != nullptr; t = t->parent())
        path = t->gameObject().name() + "/" + path;
    return path;
}

// Digits, signs and icon glyphs read the same in every language.
bool NeedsNoWords(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            if (std::isalpha(lead)) return false;
            ++i;
            continue;
        }
        // Three-byte UTF-8 in U+E000..U+F8FF: the icon font's private use area.
        const bool privateUse = lead == 0xEE || (lead == 0xEF && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA4);
        if (!privateUse) return false;
        i += 3;
    }
    return true;
}

// Two Latin letters in a row: an English word left in a text of Japanese.
bool HoldsLatinWord(std::string_view text) {
    for (std::size_t i = 1; i < text.size(); ++i)
        if (std::isalpha(static_cast<unsigned char>(text[i - 1])) && std::isalpha(static_cast<unsigned char>(text[i])))
            return true;
    return false;
}

class ScreenTextsTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        LocalizedManager::Table table;
        const auto text = engine::FileSystem::ReadAll(
            fmt::format("{}/localization/ja-JP.json", GAME_RESOURCES_DIR), LocalizedManager::maxFileBytes);
        ASSERT_TRUE(text && LocalizedManager::ParseTable(*text, table));
        for (const auto& [key, value] : table) values.insert(value);
        LocalizedManager::localizedData = std::move(table);
        LocalizedManager::stringCode = "ja-JP";
    }

    std::set<std::string> values;
};

TEST_F(ScreenTextsTest, EveryTextOfAPlayersScreenIsATextOfTheLanguage) {
    engine::Screen::SetSize(1080, 1920);
    UIManager* manager = InterfaceRoot::Build();
    auto* root = engine::RectTransform::Of(&manager->gameObject());
    std::vector<const engine::GameObject*> trees{&root->gameObject()};
    std::set<const engine::Text*> seen;
    std::vector<std::string> strays;
    for (const ScreenBuild& screen : GameScene::Screens()) {
        const engine::Component* built = screen.build(*root);
        ASSERT_NE(built, nullptr) << screen.name;
        const engine::Transform* top = &built->transform();
        while (top->parent() != nullptr) top = top->parent();
        trees.push_back(&top->gameObject());
        const bool developer = std::find(DeveloperScreens.begin(), DeveloperScreens.end(), screen.name) != DeveloperScreens.end();
        for (const engine::GameObject* tree : trees) {
            for (const engine::Text* label : tree->GetComponentsInChildren<engine::Text>(true)) {
                if (!seen.insert(label).second || developer || label->text.empty()) continue;
                if (values.count(label->text) || NeedsNoWords(label->text)) continue;
                if (std::find(Names.begin(), Names.end(), label->text) != Names.end()) continue;
                strays.push_back(fmt::format("{} {}: \"{}\"", screen.name, WhereIs(label->gameObject()), label->text));
            }
        }
    }
    EXPECT_FALSE(seen.empty());
    EXPECT_EQ(strays, std::vector<std::string>{});
}

// The texts the menus write as they fill a row, a cell or a mode.
TEST_F(ScreenTextsTest, TheMenusTermsAreWrittenInTheLanguage) {
    using Velora::Data::ItemData;
    using Velora::Data::StageData;
    std::vector<std::string> shown;
    for (const UnlockType type : {UnlockType::Coin, UnlockType::Ads, UnlockType::Star, UnlockType::Local, UnlockType::Notice}) {
        for (const int price : {1, 5}) {
            StageData stage;
            stage.unlockType = type;
            stage.unlockPrice = price;
            shown.push_back(StageUI::CostStatus(stage, 0));
        }
    }
    for (const UnlockType type : {UnlockType::Coin, UnlockType::Ads, UnlockType::Star, UnlockType::Play, UnlockType::Local}) {
        ItemData ball;
        ball.unlockType = type;
        ball.unlockPrice = 3;
        shown.push_back(ItemExtend::GetPriceLong(ball));
    }
    ItemData open;
    open.isUnlocked = true;
    shown.push_back(ItemExtend::GetPriceLong(open));
    shown.push_back(LevelModeUI::CoinTerms(300));
    shown.push_back(LevelModeUI::StarTerms(1));
    shown.push_back(LevelModeUI::StarTerms(2));
    for (const std::string& text : shown) {
        EXPECT_FALSE(text.empty());
        EXPECT_FALSE(HoldsLatinWord(text)) << text;
    }
}

}  // namespace
