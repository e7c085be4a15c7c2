/*
 * Checks how a remote A/B configuration turns into one option for a user, and which analytics
 * events that sends. JSON reaches the manager through GameService::Init, or already parsed through
 * Initialize, and the answers are read back by test name. Two preferences carry the result from
 * one start to the next: the mark that the user is no longer new, and the stored test with its
 * drawn option. Clearing the preferences therefore makes the user new again, while calling
 * Initialize without clearing them imitates a later start. The last test takes the same path
 * through the real start scene.
 */
#include "ServicesTest.h"

#include "core/DataManager.h"
#include "core/GameScene.h"
#include "core/GameStateManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/sdk/RemoteConfigService.h"
#include "services/ABTestManagerBase.h"
#include "services/AppServicesHelper.h"
#include "services/GameService.h"
#include "services/RemoteConfigParser.h"
#include "tests/support/HeadlessGameTest.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace {
using nlohmann::json;

class ABTestTest : public ServicesTest {
protected:
    // The base SetUp has to run first, since the preferences file is placed under dataDir. The
    // preferences are opened before any manager exists, because the manager reads and writes its
    // marks there.
    void SetUp() override {
        ServicesTest::SetUp();
        engine::Preferences::Open(dataDir + "/prefs.json");
        engine::GameObject::Create("AppServices")->AddComponent<AppServicesHelper>();
        AppServicesHelper::AnalyticStatus = ServiceStatus::Initialized;
    }

    // The GameService object is created before the manager, so tests can use either entry point.
    // Both belong to their engine objects; the returned reference owns nothing.
    ABTestManagerBase& AddManager() {
        engine::GameObject::Create("GameService")->AddComponent<GameService>();
        return *engine::GameObject::Create("ABTest")->AddComponent<ABTestManagerBase>();
    }

    // The events sent, with the name an "ab_test" event carries.
    static std::vector<std::string> Events() {
        std::vector<std::string> names;
        for (const AnalyticsEvent& event : AppServicesHelper::SentEvents()) {
            // FindParam gives null when the event has no such parameter, and then the bare event
            // name is listed. An "ab_test" event whose name is "ab_song_b" becomes
            // "ab_test:ab_song_b".
            const AnalyticsValue* name = FindParam(event.parameters, "name");
            names.push_back(name ? event.name + ":" + ToText(*name) : event.name);
        }
        return names;
    }

    // A later start of the same install: the choice and the new-user mark stay.
    static void Restart(ABTestManagerBase& manager, const std::string& config, bool fetchOk = true) {
        // This goes past GameService and leaves the preferences alone. The parse result is
        // dereferenced unchecked, so config must be readable JSON.
        manager.Initialize(ABTestsConfig::Parse(config)->allABTests, fetchOk);
    }
};

// One entry for each way a test can answer: forced to option 1, running but open to 0 percent of
// users, a state in the wrong letter case, and a forced index past the end of its single payload.
constexpr const char* Config = R"({"allABTests": [
    {"abName": "AB_GAMEMODE_SONGLIST", "listOptName": ["a", "b"], "listOptData": ["http://a", "http://b"],
     "percentOpt": [50, 50], "state": "FOCUS", "focusOpIdx": 1},
    {"abName": "AB_RUNNING", "listOptData": ["x"], "state": "RUN", "percentUser": 0, "focusOpIdx": 0},
    {"abName": "AB_WRONG_CASE", "listOptData": ["x"], "state": "Focus", "focusOpIdx": 0},
    {"abName": "AB_BEYOND", "listOptData": ["x"], "state": "FOCUS", "focusOpIdx": 4}]})";

// One running test every new user enters, with its second option always drawn.
std::string Running(const std::string& state, const std::string& name = "AB_SONGLIST", int focusOpIdx = 0) {
    // The inner double braces matter: the field pairs form one object, and the braces around it
    // make "allABTests" an array with that single element. With weights 0 and 100 the first option
    // covers no draws, so the second is chosen whatever the random value.
    return json{{"allABTests",
                 {{{"abName", name},
                   {"listOptName", {"ab_song_a", "ab_song_b"}},
                   {"listOptData", {"list-a", "list-b"}},
                   {"percentOpt", {0, 100}},
                   {"percentUser", 100},
                   {"state", state},
                   {"focusOpIdx", focusOpIdx}}}}}
        .dump();
}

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
    // The option is the configured index as it stands, even though the test has one payload, while
    // the data lookup checks the range and gives an empty string. A caller that indexes its own
    // table with the option must check the range itself.
    EXPECT_EQ(manager.GetABTestOption("AB_BEYOND"), 4);
    EXPECT_EQ(manager.GetABTestData("AB_BEYOND"), "");
    EXPECT_TRUE(HasLog("Focus undefined"));
}

// Empty text, broken JSON, a root that is no object and a list that is a number are all turned
// away before assignment. Even the "no test" events stay unsent.
TEST_F(ABTestTest, UnreadableRemoteDataAssignsNothing) {
    const ABTestManagerBase& manager = AddManager();
    for (const char* text : {"", "not json", "[1]", "{\"allABTests\": 3}"}) GameService::Init(text, true);
    EXPECT_EQ(manager.GetABTestOption("AB_GAMEMODE_SONGLIST"), -1);
    EXPECT_TRUE(Events().empty());
}

// A bad field costs that field alone, not the whole model. The number 99999999999 does not fit an
// int, so the index stays -1, and the "a" among the weights becomes 0 in place, which keeps the
// later weights lined up with their options. The stray 7 still yields a model, hence the size of
// 2. No state is given here, and the default is FOCUS.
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
    EXPECT_FALSE(ABTestModel::FromJson(big));
    EXPECT_FALSE(RemoteConfigParser::Parse(std::string(RemoteConfigParser::MaxBytes + 1, ' ')));
}

// Each weight starts where the sum of those before it ends. For 70, 10, 20 the starts are 0, 70
// and 80, so a draw of 79 gives index 1 and 80 gives index 2. A zero weight shares its start with
// the next index, and the later one wins: 0, 10, 20 with draw 0 gives index 1. Negative weights
// count as 0, so 50, -50, 50 has starts 0, 50, 50 and draw 50 gives index 2. An empty list gives
// 0.
TEST_F(ABTestTest, ADrawLandsOnTheLastIndexWhoseStartItReached) {
    struct Case {
        std::vector<int> weights;
        int draw;
        int index;
    };
    const std::vector<Case> cases = {
        {{70, 10, 20}, 0, 0},  {{70, 10, 20}, 69, 0}, {{70, 10, 20}, 70, 1}, {{70, 10, 20}, 79, 1},
        {{70, 10, 20}, 80, 2}, {{70, 10, 20}, 99, 2}, {{0, 10, 20}, 0, 1},   {{0, 100}, 99, 1},
        {{100, 0}, 99, 0},     {{0, 0}, 0, 1},        {{}, 0, 0},            {{50, -50, 50}, 50, 2},
        {{-5, 100}, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ABTestManagerBase::IndexForDraw(c.weights, c.draw), c.index)
            << testing::PrintToString(c.weights) << " draw " << c.draw;
}

// With the negatives counted as 0 the total is 10 and the starts are 0, 0 and 10, so draws 0 to 9
// all land on index 1. Summing the raw weights would give -1990, which is no range to draw from.
TEST_F(ABTestTest, NegativeWeightsCountAsNothing) {
    const ABTestManagerBase& manager = AddManager();
    engine::Random::Seed(3);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(manager.GetIndexRandom({-1000, 10, -1000}), 1);
}

// The drawn option is written into the stored model's focusOpIdx: the configuration says 0, the
// stored copy says 1. The option's own event goes out before the general "ab_test" one, and the
// new-user mark is set in the same start.
TEST_F(ABTestTest, ANewUserIsDrawnIntoARunningTestAndAnOption) {
    const ABTestManagerBase& manager = AddManager();
    GameService::Init(Running("RUN"), true);
    EXPECT_EQ(manager.GetABTestOption("AB_SONGLIST"), 1);
    EXPECT_EQ(manager.GetABTestData("AB_SONGLIST"), "list-b");
    EXPECT_EQ(manager.curABTestName(), "AB_SONGLIST");
    EXPECT_EQ(Events(), (std::vector<std::string>{"ab_song_b", "ab_test:ab_song_b"}));
    EXPECT_TRUE(HasLog("--------------------> Ab_test:: ab_song_b"));
    EXPECT_EQ(engine::Preferences::GetInt("CHECK_NEW_USER_FOR_AB_TEST", -1), 1);
    const auto stored = ABTestModel::FromJson(engine::Preferences::GetString("ABTEST_CURRENT"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->abName, "AB_SONGLIST");
    EXPECT_EQ(stored->focusOpIdx, 1);
}

// A new user who falls outside every running test still sends three events, but nothing is stored
// and the current test name stays an empty optional.
TEST_F(ABTestTest, TheNoTestSlotSendsItsEvents) {
    const ABTestManagerBase& manager = AddManager();
    GameService::Init(Config, true);  // its one running test takes no users
    EXPECT_EQ(Events(), (std::vector<std::string>{"ab_current", "ab_current_total", "ab_test:Ab_Current"}));
    EXPECT_FALSE(manager.curABTestName());
    EXPECT_EQ(engine::Preferences::GetString("ABTEST_CURRENT"), "");
}

// This test name adds "ab_current_total" ahead of the usual option events, without the
// "ab_current" that the no-test slot sends.
TEST_F(ABTestTest, TheNullTestCountsInTheTotalFirst) {
    AddManager();
    GameService::Init(Running("RUN", "AB_NULL"), true);
    EXPECT_EQ(Events(), (std::vector<std::string>{"ab_current_total", "ab_song_b", "ab_test:ab_song_b"}));
}

// Weights 0, 0, 100 always draw index 2, which has a payload but no entry in the one-element name
// list. The user keeps the option and its data "p2"; just the events are dropped.
TEST_F(ABTestTest, AnOptionWithoutAnEventNameIsStoredButNotSent) {
    const ABTestManagerBase& manager = AddManager();
    GameService::Init(R"({"allABTests": [{"abName": "AB_REMAKE", "listOptName": ["only"],
        "listOptData": ["p0", "p1", "p2"], "percentOpt": [0, 0, 100], "percentUser": 100, "state": "RUN"}]})",
                      true);
    EXPECT_TRUE(HasLog("[ABTest] EventName error"));
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(manager.GetABTestData("AB_REMAKE"), "p2");
    // Passing the stored choice in by hand shows what the error line reports: the number of names,
    // 1, and the index that did not fit, 2.
    GameService::OnABTestChosen(&*manager.curABTestModel());
    EXPECT_TRUE(HasLog("ERROR -----> listOptName: 1, focusOpIdx: 2"));
}

TEST_F(ABTestTest, RepeatedInitSubscribesOnce) {
    AddManager();
    GameService::Init(Config, false);
    // The first Init has no remote fetch and sends nothing, but it uses up the new-user state.
    // Clearing the preferences restores it, so the second Init sends the three no-test events; a
    // handler subscribed twice would send them twice.
    engine::Preferences::DeleteAll();
    GameService::Init(Config, true);
    EXPECT_EQ(Events().size(), 3u);
}

// Running tests whose shares pass 100 leave no "no test" slot.
TEST_F(ABTestTest, SharesAbove100LeaveNoUserOutside) {
    ABTestManagerBase& manager = AddManager();
    const std::string config = R"({"allABTests": [
        {"abName": "T1", "listOptName": ["t1"], "percentOpt": [1], "percentUser": 60, "state": "RUN"},
        {"abName": "T2", "listOptName": ["t2"], "percentOpt": [1], "percentUser": 60, "state": "RUN"}]})";
    engine::Random::Seed(11);
    std::set<std::string> seen;
    // Each round clears the preferences, so the user is new and drawn afresh. The shares add up to
    // 120, so some test must be assigned each time, and the fixed seed keeps the 40 draws
    // repeatable while reaching both tests.
    for (int i = 0; i < 40; ++i) {
        engine::Preferences::DeleteAll();
        manager.Initialize(ABTestsConfig::Parse(config)->allABTests, true);
        ASSERT_TRUE(manager.curABTestName());
        seen.insert(*manager.curABTestName());
    }
    EXPECT_EQ(seen, (std::set<std::string>{"T1", "T2"}));
}

// RUN keeps the option stored at the first start, 1, although the configuration now says 0. FOCUS
// takes the configured 0 instead, and STOP and NONE answer no option.
TEST_F(ABTestTest, ALaterStartFollowsTheTestsState) {
    struct Case {
        const char* state;
        int configuredOption;
        int option;
        const char* data;
    };
    // Drawn into option 1 on the first start, then the configuration changes.
    const std::vector<Case> cases = {
        {"RUN", 0, 1, "list-b"}, {"FOCUS", 0, 0, "list-a"}, {"STOP", 0, -1, ""}, {"NONE", 0, -1, ""},
    };
    ABTestManagerBase& manager = AddManager();
    for (const Case& c : cases) {
        engine::Preferences::DeleteAll();
        manager.Initialize(ABTestsConfig::Parse(Running("RUN"))->allABTests, true);
        // The count is taken after the first start, which does send events, so the later
        // comparison covers the restart alone.
        const std::size_t events = AppServicesHelper::SentEvents().size();
        Restart(manager, Running(c.state, "AB_SONGLIST", c.configuredOption));
        EXPECT_EQ(manager.GetABTestOption("AB_SONGLIST"), c.option) << c.state;
        EXPECT_EQ(manager.GetABTestData("AB_SONGLIST"), c.data) << c.state;
        EXPECT_EQ(AppServicesHelper::SentEvents().size(), events) << "no events on a later start";
    }
    // Back to running: the stored option returns.
    Restart(manager, Running("RUN"));
    // The last case was NONE, which hid the option without erasing it; otherwise this start would
    // have nothing to bring back.
    EXPECT_EQ(manager.GetABTestOption("AB_SONGLIST"), 1);
}

// A FOCUS start writes its option over the stored one. The first start draws 1, the forced start
// stores 0, and going back to RUN then answers 0, not the original draw.
TEST_F(ABTestTest, AForcedConfigurationReplacesTheStoredChoice) {
    ABTestManagerBase& manager = AddManager();
    manager.Initialize(ABTestsConfig::Parse(Running("RUN"))->allABTests, true);
    Restart(manager, Running("FOCUS", "AB_SONGLIST", 0));
    Restart(manager, Running("RUN"));
    EXPECT_EQ(manager.GetABTestOption("AB_SONGLIST"), 0);
}

// The first start sets the new-user mark even though no remote data arrived. By the second start
// the user is no longer new, so the running test passes them by for good, while a forced test
// needs no draw and still applies.
TEST_F(ABTestTest, ANewUserWithoutARemoteFetchIsNeverDrawn) {
    ABTestManagerBase& manager = AddManager();
    Restart(manager, Running("RUN"), false);
    Restart(manager, Running("RUN"), true);
    EXPECT_EQ(manager.GetABTestOption("AB_SONGLIST"), -1);
    EXPECT_FALSE(manager.curABTestName());
    Restart(manager, Running("FOCUS", "AB_SONGLIST", 0), true);
    EXPECT_EQ(manager.GetABTestOption("AB_SONGLIST"), 0) << "a forced test still applies";
}

// The mark set to 1 makes the manager read the stored text instead of drawing. When that text
// cannot be parsed there is no fresh draw, and initialisation still completes.
TEST_F(ABTestTest, AnUnreadableStoredChoiceLeavesTheUserOutside) {
    ABTestManagerBase& manager = AddManager();
    engine::Preferences::SetInt("CHECK_NEW_USER_FOR_AB_TEST", 1);
    engine::Preferences::SetString("ABTEST_CURRENT", "{broken");
    Restart(manager, Running("RUN"));
    EXPECT_TRUE(HasLog("[ABTest] parse Json ABTEST_CURRENT error"));
    EXPECT_EQ(manager.GetABTestOption("AB_SONGLIST"), -1);
    EXPECT_TRUE(manager.initialised());
}

TEST_F(ABTestTest, ADisabledManagerAnswersNoOption) {
    ABTestManagerBase& manager = AddManager();
    GameService::Init(Config, true);
    // The switch is read when an option is asked for, so turning it off after Init hides even a
    // forced test that was already in effect.
    manager.isEnabled = false;
    EXPECT_EQ(manager.GetABTestOption("AB_GAMEMODE_SONGLIST"), -1);
}

// The default ignores the forced option: index 1 is in force here, yet the answer is payload 0.
// The log text is matched letter for letter, its spelling included.
TEST_F(ABTestTest, TheDefaultIsTheFirstPayloadOfTheFirstTestOfThatName) {
    const ABTestManagerBase& manager = AddManager();
    GameService::Init(Config, true);
    EXPECT_EQ(GameService::GetDefault("AB_GAMEMODE_SONGLIST"), "http://a");
    EXPECT_EQ(manager.GetDefault("AB_GAMEMODE_SONGLIST"), "http://a");
    EXPECT_EQ(manager.GetDefault("AB_UNKNOWN"), "");
    EXPECT_TRUE(HasLog("------------------> AbTest AB_GAMEMODE_SONGLIST GetDefalt: http://a"));
}

// The address must be a string that starts with http or https, and "http" in another field does
// not count. The mode may be left out, but when present it has to be a whole number that names a
// known mode, so 7, "1" and 1.5 are refused. The root has to be an object.
TEST_F(ABTestTest, TheSongListPayloadIsRefusedWhenItDoesNotFit) {
    struct Case {
        const char* text;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {R"({"gameMode": 1, "gameStageUrl": "https://host/list.csv"})", true},
        {R"({"gameStageUrl": "http://host/list.csv"})", true},
        {R"({"gameMode": 1, "gameStageUrl": "ftp://host/list.csv"})", false},
        {R"({"gameMode": 7, "gameStageUrl": "http://host/list.csv"})", false},
        {R"({"gameMode": "1", "gameStageUrl": "http://host/list.csv"})", false},
        {R"({"gameMode": 1.5, "gameStageUrl": "http://host/list.csv"})", false},
        {R"({"gameMode": 1, "gameStageUrl": ["http://host"]})", false},
        {R"({"gameMode": 1, "note": "http"})", false},
        {R"(["http://host/list.csv"])", false},
        {"http not json", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ABGamemodeSonglist::Parse(c.text).has_value(), c.accepted) << c.text;
    // Row 0 doubles as the payload whose fields are checked, so it has to stay first in the table.
    const auto payload = ABGamemodeSonglist::Parse(cases[0].text);
    EXPECT_EQ(payload->gameMode, GameMode::HyperCasual);
    EXPECT_EQ(payload->gameStageUrl, "https://host/list.csv");
    EXPECT_FALSE(ABGamemodeSonglist::Parse("http" + std::string(ABGamemodeSonglist::MaxBytes, ' ')));
}

// The start scene with a remote configuration file: a new player is put
// into the running test and its events are sent.
class ABTestRunTest : public HeadlessGameTest {};

TEST_F(ABTestRunTest, AStartWithRemoteTestsAssignsTheNewPlayer) {
    const std::string configFile = dataDir + "/remote_config.json";
    // Running returns text, so "remoteData" holds JSON inside a JSON string and is parsed a second
    // time later. The stream is a temporary: it closes at the end of this statement, which puts
    // the whole file on disk before the scene reads it.
    std::ofstream(configFile) << json{{"remoteData", Running("RUN")}, {"abTesting", "B"}}.dump();
    sdk::RemoteConfigService::SetSource(configFile);
    GameScene::Build();
    ASSERT_TRUE(RunUntil([] { return GameStateManager::CurrentState() == GameState::Idle; }));
    ASSERT_NE(ABTestManagerBase::instance(), nullptr);
    EXPECT_EQ(ABTestManagerBase::instance()->GetABTestOption("AB_SONGLIST"), 1);
    EXPECT_EQ(ABTestManagerBase::instance()->GetABTestData("AB_SONGLIST"), "list-b");
    std::vector<std::string> names;
    for (const AnalyticsEvent& event : AppServicesHelper::SentEvents()) names.push_back(event.name);
    EXPECT_NE(std::find(names.begin(), names.end(), "ab_song_b"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "ab_test"), names.end());
    // The "abTesting" value takes its own way, separate from the drawn test: it ends up in the
    // user data and as an analytics user property.
    EXPECT_EQ(DataManager::UserData().abTesting(), "B");
    EXPECT_EQ(AppServicesHelper::UserProperties().at("AB_Testing"), "B");
}
}  // namespace
