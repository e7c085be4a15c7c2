#include "ServicesTest.h"

#include "platform/engine/GameObject.h"
#include "services/LocalizedManager.h"

namespace {
using LocalizedManagerTest = ServicesTest;

TEST_F(LocalizedManagerTest, WithoutTableAnswersDots) {
    EXPECT_EQ(LocalizedManager::Key("base_Loading"), "...");
    EXPECT_TRUE(logLines.empty());
}

TEST_F(LocalizedManagerTest, KnownKeyAnswersItsText) {
    LocalizedManager::localizedData = {{"base_Loading", "Loading"}};
    EXPECT_EQ(LocalizedManager::Key("base_Loading"), "Loading");
}

TEST_F(LocalizedManagerTest, MissingKeyAnswersKeyWithoutBaseAndWarns) {
    LocalizedManager::localizedData = {{"base_Loading", "Loading"}};
    LocalizedManager::stringCode = "en-UK";
    EXPECT_EQ(LocalizedManager::Key("base_Play_Again"), "Play_Again");
    EXPECT_EQ(logLines, (std::vector<std::string>{"[LocalizationHelper] Play_Again not found en-UK"}));
}

TEST_F(LocalizedManagerTest, MissingKeyWarningNamesTheAsker) {
    LocalizedManager::localizedData = {{"base_Loading", "Loading"}};
    LocalizedManager::stringCode = "de-DE";
    const engine::GameObject* asker = engine::GameObject::Create("QualityLabel");
    EXPECT_EQ(LocalizedManager::Key("Quality_base_2", asker), "Quality_2");
    EXPECT_EQ(logLines, (std::vector<std::string>{"[LocalizationHelper] Quality_2 not found de-DE QualityLabel"}));
}
}  // namespace
