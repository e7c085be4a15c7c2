#include "ServicesTest.h"

#include "devtools/DebugMode.h"
#include "platform/engine/GameObject.h"
#include "platform/net/Reachability.h"
#include "services/AppServicesHelper.h"

#include <fstream>

namespace {
class RoutineHost : public engine::Component {};

class AppServicesHelperTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        engine::Reachability::SetOverride(true);
    }
    void TearDown() override {
        engine::Reachability::SetOverride(std::nullopt);
        ServicesTest::TearDown();
    }
    AppServicesHelper& AddHelper() {
        host = engine::GameObject::Create("AppServices")->AddComponent<AppServicesHelper>();
        return *host;
    }
    // Runs the start-up check with these defaults; analytics is ready afterwards.
    void StartServices(std::map<std::string, AnalyticsValue> defaults = {{"gameSpeedMin", 5}}) {
        AppServicesHelper::defaultRemoteConfig = std::move(defaults);
        host->StartRoutine(AppServicesHelper::DoCheckStatus(nullptr, true, 5.0f));
    }
    void WriteConfig(const std::string& text) {
        // In the fixture's own folder, removed with it.
        const std::string configFile = dataDir + "/remote_config.json";
        std::ofstream(configFile) << text;
        AppServicesHelper::remoteConfigFile = configFile;
    }
    std::vector<ServiceStatus> Fetch() {
        std::vector<ServiceStatus> answers;
        host->StartRoutine(AppServicesHelper::DoFetchRemoteData(
            [&answers](ServiceStatus status) { answers.push_back(status); }, 12, 10.0f));
        RunFrames(2);
        return answers;
    }
    AppServicesHelper* host = nullptr;
};

TEST_F(AppServicesHelperTest, GettersAnswerMissingMarkersForUnknownKeys) {
    EXPECT_EQ(AppServicesHelper::RemoteGetValueString("gameStageUrl"), "");
    EXPECT_EQ(AppServicesHelper::RemoteGetValueInt("rebornCountDown"), -9999);
    EXPECT_EQ(AppServicesHelper::RemoteGetValueFloat("gameSpeedMin"), -9999.0f);
}

TEST_F(AppServicesHelperTest, DefaultsAnswerUntilFetched) {
    AddHelper();
    StartServices({{"rebornCountDown", 5}, {"gameSpeedMin", 1.5f}, {"gameStageUrl", std::string("http://x")}});
    EXPECT_EQ(AppServicesHelper::AnalyticStatus, ServiceStatus::Initialized);
    EXPECT_EQ(AppServicesHelper::RemoteStatus, ServiceStatus::Completed);
    EXPECT_EQ(AppServicesHelper::RemoteGetValueInt("rebornCountDown"), 5);
    EXPECT_FLOAT_EQ(AppServicesHelper::RemoteGetValueFloat("gameSpeedMin"), 1.5f);
    EXPECT_EQ(AppServicesHelper::RemoteGetValueString("gameStageUrl"), "http://x");
}

TEST_F(AppServicesHelperTest, NumberGettersParseStrictly) {
    struct Case {
        const char* text;
        int asInt;
        float asFloat;
    };
    const Case cases[] = {{"12", 12, 12.0f},       {"1.5", -9999, 1.5f},    {"-1.5", -9999, -9999.0f},
                          {"-3", -3, -9999.0f},    {"1,5", -9999, -9999.0f}, {" 2", -9999, -9999.0f},
                          {"", -9999, -9999.0f},   {"abc", -9999, -9999.0f}, {"1.2.3", -9999, -9999.0f},
                          {"4294967301", 5, 4294967301.0f}};
    AddHelper();
    for (const Case& c : cases) {
        StartServices({{"key", std::string(c.text)}});
        EXPECT_EQ(AppServicesHelper::RemoteGetValueInt("key"), c.asInt) << c.text;
        EXPECT_EQ(AppServicesHelper::RemoteGetValueFloat("key"), c.asFloat) << c.text;
    }
}

TEST_F(AppServicesHelperTest, RoutinesWithoutInstanceAnswerFaulted) {
    auto* runner = engine::GameObject::Create("Runner")->AddComponent<RoutineHost>();
    std::vector<ServiceStatus> answers;
    const auto note = [&answers](ServiceStatus status) { answers.push_back(status); };
    runner->StartRoutine(AppServicesHelper::DoCheckStatus(note, true, 1.0f));
    runner->StartRoutine(AppServicesHelper::DoFetchRemoteData(note, 12, 1.0f));
    EXPECT_EQ(answers, (std::vector<ServiceStatus>{ServiceStatus::Faulted, ServiceStatus::Faulted}));
    EXPECT_EQ(AppServicesHelper::Status(), ServiceStatus::Faulted);
}

TEST_F(AppServicesHelperTest, FetchWithoutLocalConfigurationAnswersNoInternet) {
    AddHelper();
    StartServices();
    EXPECT_EQ(Fetch(), (std::vector<ServiceStatus>{ServiceStatus::NoInternet}));
}

TEST_F(AppServicesHelperTest, FetchWithoutNetworkAnswersNoInternet) {
    AddHelper();
    StartServices();
    WriteConfig(R"({"gameSpeedMin": 7})");
    engine::Reachability::SetOverride(false);
    EXPECT_EQ(Fetch(), (std::vector<ServiceStatus>{ServiceStatus::NoInternet}));
    EXPECT_EQ(AppServicesHelper::RemoteGetValueInt("gameSpeedMin"), 5);
}

TEST_F(AppServicesHelperTest, FetchActivatesLocalConfigurationOverDefaults) {
    AddHelper();
    StartServices({{"gameSpeedMin", 5}, {"rebornCountDown", 3}});
    WriteConfig(R"({"gameSpeedMin": 7, "remoteData": "{\"allABTests\": []}", "flag": true})");
    EXPECT_EQ(Fetch(), (std::vector<ServiceStatus>{ServiceStatus::Success}));
    EXPECT_EQ(AppServicesHelper::RemoteStatus, ServiceStatus::Success);
    EXPECT_EQ(AppServicesHelper::RemoteGetValueInt("gameSpeedMin"), 7);
    EXPECT_EQ(AppServicesHelper::RemoteGetValueInt("rebornCountDown"), 3);
    EXPECT_EQ(AppServicesHelper::RemoteGetValueString("remoteData"), R"({"allABTests": []})");
    EXPECT_EQ(AppServicesHelper::RemoteGetValueString("flag"), "true");
}

TEST_F(AppServicesHelperTest, UnreadableLocalConfigurationAnswersUnAvailable) {
    AddHelper();
    const char* texts[] = {"{broken", "[1, 2]", "\"text\""};
    for (const char* text : texts) {
        // A second fetch would first wait for fresh defaults.
        StartServices();
        WriteConfig(text);
        EXPECT_EQ(Fetch(), (std::vector<ServiceStatus>{ServiceStatus::UnAvailable})) << text;
        EXPECT_EQ(AppServicesHelper::RemoteGetValueInt("gameSpeedMin"), 5);
    }
}

TEST_F(AppServicesHelperTest, FetchWaitsForTheDefaultsUpToItsTimeOut) {
    AddHelper();
    std::vector<ServiceStatus> answers;
    host->StartRoutine(AppServicesHelper::DoFetchRemoteData(
        [&answers](ServiceStatus status) { answers.push_back(status); }, 12, 0.5f));
    RunFrames(20);
    EXPECT_TRUE(answers.empty());
    RunFrames(20);
    EXPECT_EQ(answers, (std::vector<ServiceStatus>{ServiceStatus::NoInternet}));
}

TEST_F(AppServicesHelperTest, EventNameIsCutAndLowerCasedAndValuesTyped) {
    struct Case {
        std::string name, sent;
    };
    const Case cases[] = {{"Level_Start", "level_start"},
                          {std::string(32, 'A'), std::string(32, 'a')},
                          {std::string(33, 'B'), std::string(32, 'b')},
                          {"GameStage", "gamestage"}};
    AddHelper();
    StartServices();
    for (const Case& c : cases) {
        AppServicesHelper::LogEvent(c.name, {});
        EXPECT_EQ(AppServicesHelper::SentEvents().back().name, c.sent);
    }
}

TEST_F(AppServicesHelperTest, ParameterKeysLowerAndValuesTyped) {
    AddHelper();
    StartServices();
    AppServicesHelper::LogEvent("ab_test", {{"Place", std::string("Home")},
                                            {"mode", std::string("LevelMode")},
                                            {"name", std::string("Ab_Current")},
                                            {"count", 3},
                                            {"ratio", 0.5f},
                                            {"flag", true},
                                            {"precise", 0.25}});
    const AnalyticsParams& sent = AppServicesHelper::SentEvents().back().parameters;
    EXPECT_EQ(std::get<std::string>(*FindParam(sent, "place")), "home");
    EXPECT_EQ(std::get<std::string>(*FindParam(sent, "mode")), "level_mode");
    EXPECT_EQ(std::get<std::string>(*FindParam(sent, "name")), "Ab_Current");
    EXPECT_EQ(std::get<std::int64_t>(*FindParam(sent, "count")), 3);
    EXPECT_EQ(std::get<float>(*FindParam(sent, "ratio")), 0.5f);
    EXPECT_EQ(std::get<std::string>(*FindParam(sent, "flag")), "");
    EXPECT_EQ(std::get<std::string>(*FindParam(sent, "precise")), "");
}

TEST_F(AppServicesHelperTest, NothingIsSentBeforeAnalyticsOrInDeveloperMode) {
    AddHelper();
    AppServicesHelper::LogEvent("open", {});
    EXPECT_TRUE(AppServicesHelper::SentEvents().empty());
    EXPECT_TRUE(HasDebugLog("[AppServicesHelper] Analytics is Initialing: open not sent"));
    StartServices();
    DebugMode::isDebugMode = true;
    AppServicesHelper::LogEvent("open", {});
    EXPECT_TRUE(AppServicesHelper::SentEvents().empty());
    // User properties still go in developer mode.
    AppServicesHelper::SetUser("UserType", std::string("new_user"));
    EXPECT_EQ(AppServicesHelper::UserProperties().at("UserType"), "new_user");
}

TEST_F(AppServicesHelperTest, EmptyEventNameIsNotSent) {
    AddHelper();
    StartServices();
    AppServicesHelper::LogEvent("", {});
    EXPECT_TRUE(AppServicesHelper::SentEvents().empty());
    EXPECT_TRUE(HasLog("[AppServicesHelper] eventName IsNullOrEmpty"));
}

TEST_F(AppServicesHelperTest, LevelUpNeedsAnalytics) {
    AddHelper();
    AppServicesHelper::LogLevelUp(3);
    EXPECT_TRUE(AppServicesHelper::SentEvents().empty());
    StartServices();
    AppServicesHelper::LogLevelUp(3);
    ASSERT_EQ(AppServicesHelper::SentEvents().size(), 1u);
    EXPECT_EQ(std::get<std::int64_t>(*FindParam(AppServicesHelper::SentEvents()[0].parameters, "level")), 3);
}
}  // namespace
