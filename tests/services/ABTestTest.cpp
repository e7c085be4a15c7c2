#include "ServicesTest.h"

#include "platform/engine/GameObject.h"
#include "services/ABTestManagerBase.h"
#include "services/GameService.h"
#include "services/RemoteConfigParser.h"

namespace {
class ABTestTest : public ServicesTest {
protected:
    ABTestManagerBase& AddManager() {
        engine::GameObject::Create("GameService")->AddComponent<GameService>();
        return *engine::GameObject::Create("ABTest")->AddComponent<ABTestManagerBase>();
    }
};

constexpr const char* Config = R"({"allABTests": [
    {"abName": "AB_GAMEMODE_SONGLIST", "listOptName": ["a", "b"], "listOptData": ["http://a", "http://b"],
     "percentOpt": [50, 50], "state": "FOCUS", "focusOpIdx": 1},
    {"abName": "AB_RUNNING", "listOptData": ["x"], "state": "RUN", "focusOpIdx": 0},
    {"abName": "AB_WRONG_CASE", "listOptData": ["x"], "state": "Focus", "focusOpIdx": 0},
    {"abName": "AB_BEYOND", "listOptData": ["x"], "state": "FOCUS", "focusOpIdx": 4}]})";

TEST_F(ABTestTest, NothingBeforeInitialisation) {
    const ABTestManagerBase& manager = AddManager();
    EXPECT_EQ(manager.GetABTestOption("AB_GAMEMODE_SONGLIST"), -1);
    EXPECT_EQ(manager.GetABTestData("AB_GAMEMODE_SONGLIST"), "");
}

TEST_F(ABTestTest, ForcedTestAnswersItsOptionToEveryone) {
    const ABTestManagerBase& manager = AddManager();
    GameService::Init(Config, true);
    EXPECT_EQ(manager.GetABTestOption("AB_GAMEMODE_SONGLIST"), 1);
    EXPECT_EQ(manager.GetABTestData("AB_GAMEMODE_SONGLIST"), "http://b");
    EXPECT_EQ(GameService::instance()->abTestsConfig.allABTests.size(), 4u);
}

TEST_F(ABTestTest, OtherTestsAnswerNoOption) {
    const ABTestManagerBase& manager = AddManager();
    GameService::Init(Config, true);
    for (const char* name : {"AB_RUNNING", "AB_WRONG_CASE", "AB_UNKNOWN"}) {
        EXPECT_EQ(manager.GetABTestOption(name), -1) << name;
        EXPECT_EQ(manager.GetABTestData(name), "") << name;
    }
    EXPECT_EQ(manager.GetABTestOption("AB_BEYOND"), 4);
    EXPECT_EQ(manager.GetABTestData("AB_BEYOND"), "");
}

TEST_F(ABTestTest, UnreadableRemoteDataAssignsNothing) {
    const ABTestManagerBase& manager = AddManager();
    for (const char* text : {"", "not json", "[1]", "{\"allABTests\": 3}"}) GameService::Init(text, true);
    EXPECT_EQ(manager.GetABTestOption("AB_GAMEMODE_SONGLIST"), -1);
}

TEST_F(ABTestTest, FieldsOfTheWrongTypeKeepTheirDefaults) {
    const auto config = ABTestsConfig::Parse(R"({"allABTests": [
        {"abName": 5, "percentUser": "x", "focusOpIdx": 99999999999, "percentOpt": [1, "a", 3]}, 7]})");
    ASSERT_TRUE(config);
    ASSERT_EQ(config->allABTests.size(), 2u);
    const ABTestModel& model = config->allABTests[0];
    EXPECT_EQ(model.abName, "");
    EXPECT_EQ(model.percentUser, 10);
    EXPECT_EQ(model.focusOpIdx, -1);
    EXPECT_EQ(model.percentOpt, (std::vector<int>{1, 0, 3}));
    EXPECT_EQ(model.State(), ABTestState::FOCUS);
}

TEST_F(ABTestTest, OversizedInputIsRefused) {
    const std::string big(ABTestsConfig::MaxBytes + 1, ' ');
    EXPECT_FALSE(ABTestsConfig::Parse(big));
    EXPECT_FALSE(RemoteConfigParser::Parse(std::string(RemoteConfigParser::MaxBytes + 1, ' ')));
}
}  // namespace
