/*
 * Runs the helper's start-up check and remote fetch as routines, frame by frame, and checks the
 * statuses they answer, the values the getters give and the events and user properties recorded.
 * The check reports on dependencies, analytics, defaults and messaging in turn; a fetch then waits
 * for fresh defaults, so tests start the services before fetching. Configuration comes from a
 * local file, a loopback server or a scripted fake, which lets a test hold back or fail an answer.
 * Statuses, source and fake are static, and the table tests put them back between rows where one
 * row could affect the next.
 */
#include "ServicesTest.h"

#include "core/BallDatas.h"
#include "core/DataManager.h"
#include "core/GameConfig.h"
#include "core/StageDatas.h"
#include "core/UserData.h"
#include "devtools/DebugMode.h"
#include "platform/engine/BackgroundWork.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/MainThreadDispatcher.h"
#include "platform/engine/Paths.h"
#include "platform/engine/Time.h"
#include "platform/engine/WallClock.h"
#include "platform/net/Reachability.h"
#include "platform/sdk/AppServicesAnalytics.h"
#include "platform/sdk/AppServicesFake.h"
#include "platform/sdk/JsonLines.h"
#include "platform/sdk/PushInbox.h"
#include "platform/sdk/RemoteConfigService.h"
#include "platform/store/FileSystem.h"
#include "services/AppServicesHelper.h"
#include "tests/platform/sdk/RemoteConfigTestServer.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>

namespace {
// Has no behaviour of its own; it lends its StartRoutine to the test in which no helper may exist.
class RoutineHost : public engine::Component {};

using sdk::AppServicesFake;
using sdk::AppServicesScript;
using sdk::FetchFailureReason;
using sdk::FetchStatus;

// Tests call AddHelper first, since StartServices and Fetch run their routines on the component it
// creates. The network is declared present, so a fetch does not depend on the machine's own
// connection.
class AppServicesHelperTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        engine::Reachability::SetOverride(true);
    }
    // The override is static, so it is taken back here rather than left to the next test.
    void TearDown() override {
        engine::Reachability::SetOverride(std::nullopt);
        ServicesTest::TearDown();
    }
    AppServicesHelper& AddHelper() {
        host = engine::GameObject::Create("AppServices")->AddComponent<AppServicesHelper>();
        return *host;
    }
    // Runs the start-up check with these defaults to its end.
    std::vector<ServiceStatus> StartServices(std::map<std::string, AnalyticsValue> defaults = {{"gameSpeedMin", 5}},
                                             float timeOut = 5.0f) {
        // Has to be in place before the routine starts, because the check hands these defaults to
        // the remote configuration.
        AppServicesHelper::defaultRemoteConfig = std::move(defaults);
        // The callback shares ownership of the list, because a routine that outlasts the frame
        // limit could still answer after this function has returned.
        auto answers = std::make_shared<std::vector<ServiceStatus>>();
        const engine::RoutineHandle routine = host->StartRoutine(AppServicesHelper::DoCheckStatus(
            [answers](ServiceStatus status) { answers->push_back(status); }, true, timeOut));
        // The limit leaves room for four steps that each use up their time-out at 60 frames a
        // second, and ten frames more: 130 frames for 0.5 s.
        EXPECT_TRUE(RunUntil([&routine] { return !routine.IsRunning(); }, static_cast<int>(timeOut * 60) * 4 + 10));
        return *answers;
    }
    // Replaces the earlier text and makes the file the source, so the next fetch reads it without
    // a server.
    void WriteConfig(const std::string& text) {
        // In the fixture's own folder, removed with it.
        const std::string configFile = dataDir + "/remote_config.json";
        std::ofstream(configFile) << text;
        sdk::RemoteConfigService::SetSource(configFile);
    }
    // Fetches with the given time-out; the answers and the frames it took.
    std::vector<ServiceStatus> Fetch(float timeOut = 10.0f, int* frames = nullptr) {
        auto answers = std::make_shared<std::vector<ServiceStatus>>();
        const engine::RoutineHandle routine = host->StartRoutine(AppServicesHelper::DoFetchRemoteData(
            [answers](ServiceStatus status) { answers->push_back(status); }, 12, timeOut));
        const int start = engine::Time::frameCount();
        // The result of the wait is not checked here: a routine that never ends leaves the answers
        // short, and the caller's comparison then fails.
        RunUntil([&routine] { return !routine.IsRunning(); }, static_cast<int>(timeOut * 60) * 3);
        if (frames != nullptr) *frames = engine::Time::frameCount() - start;
        return *answers;
    }
    // The fake and the caller share the script, so changes made after the installation still shape
    // the answers. Each call starts again from the script's default answers.
    static std::shared_ptr<AppServicesScript> Script() {
        auto script = std::make_shared<AppServicesScript>();
        AppServicesFake::Install(script);
        return script;
    }
    AppServicesHelper* host = nullptr;
};

// No helper is added, so these are the answers for a value that is not there: empty text, -9999
// for either kind of number, and no array. Game settings rely on them to tell "not set" from a
// real value.
TEST_F(AppServicesHelperTest, GettersAnswerMissingMarkersForUnknownKeys) {
    EXPECT_EQ(AppServicesHelper::RemoteGetValueString("gameStageUrl"), "");
    EXPECT_EQ(AppServicesHelper::RemoteGetValueInt("rebornCountDown"), -9999);
    EXPECT_EQ(AppServicesHelper::RemoteGetValueFloat("gameSpeedMin"), -9999.0f);
    EXPECT_EQ(AppServicesHelper::RemoteGetValueArray("remoteData"), std::nullopt);
}

// No fetch is made: once the start-up check has ended, the getters answer from the defaults alone.
// Texts can also be read as their bytes.
TEST_F(AppServicesHelperTest, DefaultsAnswerUntilFetched) {
    AddHelper();
    StartServices({{"rebornCountDown", 5}, {"gameSpeedMin", 1.5f}, {"gameStageUrl", std::string("http://x")}});
    EXPECT_EQ(AppServicesHelper::AnalyticStatus, ServiceStatus::Initialized);
    EXPECT_EQ(AppServicesHelper::RemoteStatus, ServiceStatus::Completed);
    EXPECT_EQ(AppServicesHelper::MessageStatus, ServiceStatus::Completed);
    EXPECT_EQ(AppServicesHelper::RemoteGetValueInt("rebornCountDown"), 5);
    EXPECT_FLOAT_EQ(AppServicesHelper::RemoteGetValueFloat("gameSpeedMin"), 1.5f);
    EXPECT_EQ(AppServicesHelper::RemoteGetValueString("gameStageUrl"), "http://x");
    EXPECT_EQ(AppServicesHelper::RemoteGetValueArray("gameStageUrl"), (std::vector<std::uint8_t>{'h', 't', 't', 'p', ':', '/', '/', 'x'}));
}

// Only plain digits pass, with a leading minus for whole numbers and one dot for fractions: "-3"
// is -3 as an int but refused as a float, and spaces, commas and exponents are refused by both.
// 4294967301 is 2^32 + 5, so a wrapping parser would answer a believable 5, while 2147483647 is
// the largest int and is accepted.
TEST_F(AppServicesHelperTest, NumberGettersParseStrictly) {
    struct Case {
        const char* text;
        int asInt;
        float asFloat;
    };
    // A whole number past 32 bits is refused, not wrapped.
    const Case cases[] = {{"12", 12, 12.0f},       {"1.5", -9999, 1.5f},    {"-1.5", -9999, -9999.0f},
                          {"-3", -3, -9999.0f},    {"1,5", -9999, -9999.0f}, {" 2", -9999, -9999.0f},
                          {"", -9999, -9999.0f},   {"abc", -9999, -9999.0f}, {"1.2.3", -9999, -9999.0f},
                          {"4294967301", -9999, 4294967301.0f}, {"2147483647", 2147483647, 2147483647.0f},
                          {"1e3", -9999, -9999.0f}};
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
    // No frame has been run since the routines were started, so both must have answered at once,
    // inside StartRoutine, and not after their time-out.
    EXPECT_EQ(answers, (std::vector<ServiceStatus>{ServiceStatus::Faulted, ServiceStatus::Faulted}));
    EXPECT_EQ(AppServicesHelper::Status(), ServiceStatus::Faulted);
}

// Each row breaks one step. A dependency check that fails or stays silent ends the routine with
// Checking alone. Later faults do not stop it: with faulted defaults the third answer is Faulted,
// yet messaging still completes as the fourth.
TEST_F(AppServicesHelperTest, StartUpStepsEndWithTheirTaskOutcomeWithinTheirTimeOut) {
    struct Case {
        const char* what;
        std::function<void(AppServicesScript&)> script;
        std::vector<ServiceStatus> answers;
        std::string log;
    };
    const Case cases[] = {
        {"dependencies missing", [](AppServicesScript& s) { s.dependencies = sdk::DependencyStatus::UnavailableMissing; },
         {ServiceStatus::Checking},
         "[AppServicesHelper] Could not resolve all App Services dependencies: UnavailableMissing"},
        {"check never answers", [](AppServicesScript& s) { s.dependencies.reset(); }, {ServiceStatus::Checking},
         "[AppServicesHelper] DoCheckStatus: the dependency check did not answer"},
        {"defaults fault",
         [](AppServicesScript& s) { s.defaults = sdk::TaskResult::Faulted(17, "no room"); },
         {ServiceStatus::Available, ServiceStatus::Initialized, ServiceStatus::Faulted, ServiceStatus::Completed},
         "[AppServicesHelper] Error.17: no room"},
        {"permission cancelled", [](AppServicesScript& s) { s.permission.state = sdk::TaskState::Canceled; },
         {ServiceStatus::Available, ServiceStatus::Initialized, ServiceStatus::Completed, ServiceStatus::Canceled},
         "[AppServicesHelper] RequestPermissionAsync Canceled"},
    };
    AddHelper();
    for (const Case& c : cases) {
        // Drops work still queued by the row before, so that none of its answers runs during this
        // one.
        engine::MainThreadDispatcher::Clear();
        // The status is static and the later rows do reach Initialized, so it is put back for each
        // row to begin alike.
        AppServicesHelper::AnalyticStatus = ServiceStatus::Initialing;
        c.script(*Script());
        const int before = engine::Time::frameCount();
        EXPECT_EQ(StartServices({{"k", 1}}, 0.5f), c.answers) << c.what;
        // A time-out of 0.5 s is 30 frames; with one more frame for each of four steps the bound
        // is 4 * 31 = 124.
        EXPECT_LE(engine::Time::frameCount() - before, 4 * 31) << c.what;
        EXPECT_TRUE(HasLog(c.log)) << c.what;
    }
}

// Analytics is switched on only after the dependencies are found available. Here the status never
// leaves Initialing, and the event logged afterwards is dropped.
TEST_F(AppServicesHelperTest, FailedDependencyCheckKeepsAnalyticsOff) {
    AddHelper();
    Script()->dependencies = sdk::DependencyStatus::UnavailableUpdateRequired;
    StartServices();
    EXPECT_EQ(AppServicesHelper::AnalyticStatus, ServiceStatus::Initialing);
    AppServicesHelper::LogEvent("open", {});
    EXPECT_TRUE(AppServicesHelper::SentEvents().empty());
}

// A server that never finishes gives TimeOut, while an error page and a refused connection both
// give UnkownError. An empty source gives NoInternet even though the network is declared present.
// With a time-out of 1 s, or 60 frames, two more frames are allowed.
TEST_F(AppServicesHelperTest, FetchFromLoopbackEndsWithTheRightStatusWithinItsTimeOut) {
    RemoteConfigTestServer server;
    server.SetDocument(R"({"gameSpeedMin": "9.5"})");
    struct Case {
        std::string source;
        ServiceStatus status;
    };
    const Case cases[] = {{server.Url("/config"), ServiceStatus::Success},
                          {server.Url("/stall"), ServiceStatus::TimeOut},
                          {server.Url("/error"), ServiceStatus::UnkownError},
                          {RemoteConfigTestServer::RefusingUrl(), ServiceStatus::UnkownError},
                          {"", ServiceStatus::NoInternet}};
    AddHelper();
    for (const Case& c : cases) {
        // Each row loads the defaults again, because a fetch without fresh ones would first spend
        // time waiting for them.
        StartServices();
        engine::WallClock::Advance(std::chrono::minutes(2));
        sdk::RemoteConfigService::SetSource(c.source);
        int frames = 0;
        EXPECT_EQ(Fetch(1.0f, &frames), (std::vector<ServiceStatus>{c.status})) << c.source;
        EXPECT_EQ(AppServicesHelper::RemoteStatus, c.status) << c.source;
        EXPECT_LE(frames, 62) << c.source;
    }
    // The count covers the whole table, so a row that asked for the document a second time would
    // raise it above 1.
    EXPECT_EQ(server.requests(), 1);
}

TEST_F(AppServicesHelperTest, TheCommandLineAddressWinsOverThePreference) {
    struct Case {
        std::string option, preference, source;
    };
    const Case cases[] = {{"https://option.test/c", "https://pref.test/c", "https://option.test/c"},
                          {"", "https://pref.test/c", "https://pref.test/c"},
                          {"", "", ""}};
    for (const Case& c : cases) {
        // The reset comes before the preference and the source are written, and the helper is
        // added last, because it reads both at that moment. It takes the preference only where no
        // source has been set.
        engine::StaticReset::ResetAll();
        engine::Preferences::SetString(AppServicesHelper::RemoteConfigUrlPreference, c.preference);
        sdk::RemoteConfigService::SetSource(c.option);
        AddHelper();
        EXPECT_EQ(sdk::RemoteConfigService::Source(), c.source) << c.option << " / " << c.preference;
    }
}

// The file holds a valid 7, yet the value stays at the default 5: the connection is checked before
// the source is read, even for a local file.
TEST_F(AppServicesHelperTest, FetchWithoutNetworkAnswersNoInternet) {
    AddHelper();
    StartServices();
    WriteConfig(R"({"gameSpeedMin": 7})");
    engine::Reachability::SetOverride(false);
    EXPECT_EQ(Fetch(), (std::vector<ServiceStatus>{ServiceStatus::NoInternet}));
    EXPECT_EQ(AppServicesHelper::RemoteGetValueInt("gameSpeedMin"), 5);
}

// The document is laid over the defaults and does not replace them: gameSpeedMin turns from 5 to
// 7, while rebornCountDown, which the document leaves out, keeps its 3. Values are kept as text,
// so the flag reads "true" and the nested JSON comes back unescaped.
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

// Two usable values, 9.5 and 4, reach the settings. The others end as markers: 4294967301 does not
// fit an int, "many" is no number, the address is empty, and -9999 is the marker itself. These are
// compared with a fresh GameConfig, so the test does not repeat the built-in numbers.
TEST_F(AppServicesHelperTest, FetchedValuesReachGameConfigButMarkersDoNot) {
    AddHelper();
    GameConfig config;
    StartServices(config.RemoteDefaults());
    WriteConfig(R"({"gameSpeedMin": "9.5", "rebornCountDown": 4294967301, "playStart": "many",
                    "gameStageUrl": "", "gameDifficultMax": -9999, "rebornCountMax": 4})");
    ASSERT_EQ(Fetch(), (std::vector<ServiceStatus>{ServiceStatus::Success}));
    config.ApplyRemote();
    EXPECT_EQ(config.gameSpeedMin(), 9.5f);
    EXPECT_EQ(config.rebornCountMax(), 4);
    EXPECT_EQ(config.rebornCountDown(), GameConfig().rebornCountDown());
    EXPECT_EQ(config.playStart(), GameConfig().playStart());
    EXPECT_EQ(config.gameStageUrl, GameConfig().gameStageUrl);
    EXPECT_EQ(config.gameDifficultMax(), GameConfig().gameDifficultMax());
}

// The first text is no JSON at all; the other two are valid JSON but not objects, and only an
// object can hold keyed values. In each case the default stays readable.
TEST_F(AppServicesHelperTest, UnreadableLocalConfigurationAnswersUnAvailable) {
    AddHelper();
    const char* texts[] = {"{broken", "[1, 2]", "\"text\""};
    for (const char* text : texts) {
        // A second fetch would first wait for fresh defaults.
        StartServices();
        engine::WallClock::Advance(std::chrono::minutes(2));
        WriteConfig(text);
        EXPECT_EQ(Fetch(), (std::vector<ServiceStatus>{ServiceStatus::UnAvailable})) << text;
        EXPECT_EQ(AppServicesHelper::RemoteGetValueInt("gameSpeedMin"), 5);
    }
}

// The failure reason is looked at only when the last fetch is a Failure: Throttled gives TimeOut
// and Error gives UnkownError. A completed task that left no fetch behind counts as UnAvailable.
TEST_F(AppServicesHelperTest, FetchOutcomesMapToStatuses) {
    using sdk::TaskState;
    struct Case {
        FetchStatus last;
        FetchFailureReason reason;
        TaskState task;
        ServiceStatus status;
    };
    const Case cases[] = {
        {FetchStatus::Success, FetchFailureReason::Unknown, TaskState::Completed, ServiceStatus::Success},
        {FetchStatus::Failure, FetchFailureReason::Throttled, TaskState::Faulted, ServiceStatus::TimeOut},
        {FetchStatus::Failure, FetchFailureReason::Error, TaskState::Faulted, ServiceStatus::UnkownError},
        {FetchStatus::Failure, FetchFailureReason::Unknown, TaskState::Completed, ServiceStatus::UnAvailable},
        {FetchStatus::Pending, FetchFailureReason::Unknown, TaskState::Completed, ServiceStatus::Pending},
        {FetchStatus::NoFetchYet, FetchFailureReason::Unknown, TaskState::Completed, ServiceStatus::UnAvailable},
        // A fetch that faulted or was cancelled is a failure, whatever an earlier fetch left.
        {FetchStatus::Success, FetchFailureReason::Unknown, TaskState::Faulted, ServiceStatus::Faulted},
        {FetchStatus::Success, FetchFailureReason::Unknown, TaskState::Canceled, ServiceStatus::Canceled},
    };
    AddHelper();
    for (const Case& c : cases) {
        StartServices();
        sdk::RemoteConfigService::SetSource("https://config.invalid/remote");
        // Installed after the start-up, so that the check runs on the usual services and only the
        // fetch is scripted. The address is never contacted; it just makes the source a remote
        // one.
        auto script = Script();
        script->fetchInfo.lastFetchStatus = c.last;
        script->fetchInfo.failureReason = c.reason;
        script->fetchTask.state = c.task;
        script->values = {{"gameSpeedMin", "11"}};
        EXPECT_EQ(Fetch(), (std::vector<ServiceStatus>{c.status})) << ToString(c.status);
        // The fetched 11 takes effect only with Success; after any other status the getter still
        // gives the default 5.
        EXPECT_EQ(AppServicesHelper::RemoteGetValueInt("gameSpeedMin"), c.status == ServiceStatus::Success ? 11 : 5)
            << ToString(c.status);
        // The fake and the service are both put back, so that the first row's activated 11 does
        // not reach the next row and its start-up does not run on the script.
        AppServicesFake::Install(nullptr);
        sdk::RemoteConfigService::Reset();
    }
}

// The fetch is held until the routine has given up after 0.5 s. The answer released afterwards
// carries 11, but neither the status nor the value may move, since the game has already gone on
// with the default 5.
TEST_F(AppServicesHelperTest, AnAnswerAfterTheTimeOutChangesNothing) {
    AddHelper();
    StartServices();
    sdk::RemoteConfigService::SetSource("https://config.invalid/remote");
    auto script = Script();
    script->holdFetch = true;
    script->values = {{"gameSpeedMin", "11"}};
    EXPECT_EQ(Fetch(0.5f), (std::vector<ServiceStatus>{ServiceStatus::TimeOut}));
    AppServicesFake::Release();
    RunFrames(5);
    EXPECT_EQ(AppServicesHelper::RemoteStatus, ServiceStatus::TimeOut);
    EXPECT_EQ(AppServicesHelper::RemoteGetValueInt("gameSpeedMin"), 5);
    EXPECT_TRUE(HasLog("[AppServicesHelper] DoFetchRemoteData time out after 0.5 s"));
}

// Giving up has to stop the transfer itself as well as the waiting. The server sees its connection
// closed, the background worker becomes idle, and no cache file is left from the half-read
// document.
TEST_F(AppServicesHelperTest, AFetchGivenUpOnIsCancelled) {
    RemoteConfigTestServer server;
    AddHelper();
    StartServices();
    sdk::RemoteConfigService::SetSource(server.Url("/drip"));
    EXPECT_EQ(Fetch(0.5f), (std::vector<ServiceStatus>{ServiceStatus::TimeOut}));
    // Bounds far above an abort's own time, far below the drip's 20 s and the network's 60 s.
    EXPECT_TRUE(server.WaitDripLeft(std::chrono::seconds(10))) << "the transfer ran on";
    EXPECT_TRUE(engine::BackgroundWork::WaitUntilIdle(std::chrono::steady_clock::now() + std::chrono::seconds(10)))
        << "the worker still holds the frames";
    // Gives anything the worker had already posted to the main thread a chance to run before the
    // outcome is checked.
    RunFrames(5);
    EXPECT_EQ(AppServicesHelper::RemoteStatus, ServiceStatus::TimeOut);
    EXPECT_EQ(AppServicesHelper::RemoteGetValueInt("gameSpeedMin"), 5);
    EXPECT_FALSE(engine::FileSystem::Exists(sdk::RemoteConfigService::CachePath()));
}

// The values a remote document sets reach the game only within their ranges.
TEST_F(AppServicesHelperTest, RemoteValuesOutsideTheirRangeKeepTheSettings) {
    // Both whole numbers are the limits of an int, so they parse, and it is the range check that
    // refuses them; the huge fractions must not get through either. One refused value does not
    // spoil the rest: gameSpeedMin from the same document is still applied.
    AddHelper();
    StartServices();
    WriteConfig(R"({"gameFlow": "-2147483648", "gameShowLevelMode": "2147483647", "gameSpeedMax": "100000000000000000000000000000000000000",
                    "gameTileMoveIn": "100000000000000000000000000000000000000", "gameSpeedMin": "9.5"})");
    ASSERT_EQ(Fetch(), (std::vector<ServiceStatus>{ServiceStatus::Success}));
    GameConfig config;
    config.ApplyRemote();
    EXPECT_EQ(config.gameFlow(), GameMode::StageList);
    EXPECT_EQ(config.gameShowLevelMode(), ShowGameLevelMode::None);
    EXPECT_FLOAT_EQ(config.gameSpeedMax(), 12.0f);
    EXPECT_FLOAT_EQ(config.gameTileMoveIn(), 0.0f);
    EXPECT_FLOAT_EQ(config.gameSpeedMin(), 9.5f);
    EXPECT_TRUE(HasLogContaining("[GameConfig] remote gameFlow: -2147483648 is outside 0 to 1"));
}

// Two requests are open at once, and both answers carry the same values. The older one belongs to
// a fetch that has already timed out, so it must be ignored: the first caller keeps its single
// TimeOut, and the second gets exactly one Success.
TEST_F(AppServicesHelperTest, ALateAnswerIsNotTakenForTheNextFetch) {
    AddHelper();
    StartServices();
    sdk::RemoteConfigService::SetSource("https://config.invalid/remote");
    auto script = Script();
    script->holdFetch = true;
    script->values = {{"gameSpeedMin", "11"}};
    std::vector<ServiceStatus> first, second;
    host->StartRoutine(AppServicesHelper::DoFetchRemoteData([&first](ServiceStatus s) { first.push_back(s); }, 12, 0.5f));
    ASSERT_TRUE(RunUntil([&first] { return !first.empty(); }));
    // The next fetch waits out its first wait (the defaults are not fresh) and asks again.
    host->StartRoutine(AppServicesHelper::DoFetchRemoteData([&second](ServiceStatus s) { second.push_back(s); }, 12, 0.5f));
    // Waits until the second request has really been made; released sooner, the fake would have
    // only the first one to answer.
    ASSERT_TRUE(RunUntil([] { return AppServicesHelper::RemoteStatus == ServiceStatus::Fetching; }));
    // Both answers arrive, the older one first.
    AppServicesFake::Release();
    RunFrames(5);
    EXPECT_EQ(first, (std::vector<ServiceStatus>{ServiceStatus::TimeOut}));
    EXPECT_EQ(second, (std::vector<ServiceStatus>{ServiceStatus::Success}));
    EXPECT_EQ(AppServicesHelper::RemoteGetValueInt("gameSpeedMin"), 11);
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

// Three successful fetches cost two requests: the first fills the cache, the second is answered
// from it although two minutes have passed, and the third, in developer mode, asks the server
// again.
TEST_F(AppServicesHelperTest, DeveloperModeFetchIgnoresTheCache) {
    RemoteConfigTestServer server;
    AddHelper();
    sdk::RemoteConfigService::SetSource(server.Url("/config"));
    for (const bool developer : {false, false, true}) {
        DebugMode::isDebugMode = developer;
        engine::WallClock::Advance(std::chrono::minutes(2));
        StartServices();
        EXPECT_EQ(Fetch(), (std::vector<ServiceStatus>{ServiceStatus::Success}));
    }
    EXPECT_EQ(server.requests(), 2);
}

// Names are cut to 32 characters and lower-cased, but no underscores are put in: GameStage becomes
// gamestage here, while the analytics manager's own rule makes it game_stage before handing it on.
TEST_F(AppServicesHelperTest, EventNameIsCutAndLowerCased) {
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

// Keys are lower-cased, so Place is found as place. An int is widened to int64, while bool, float
// and double keep their types.
TEST_F(AppServicesHelperTest, ParameterKeysLowerAndValuesTyped) {
    AddHelper();
    StartServices();
    AppServicesHelper::LogEvent("ab_test", {{"Place", std::string("Home")},
                                            {"mode", std::string("LevelMode")},
                                            {"name", std::string("Ab_Current")},
                                            {"count", 3},
                                            {"big", std::int64_t{1} << 40},
                                            {"ratio", 0.5f},
                                            {"flag", true},
                                            {"precise", 0.25}});
    const AnalyticsParams& sent = AppServicesHelper::SentEvents().back().parameters;
    // Texts go as they are: the naming rule is for names, not for values.
    EXPECT_EQ(std::get<std::string>(*FindParam(sent, "place")), "Home");
    EXPECT_EQ(std::get<std::string>(*FindParam(sent, "mode")), "LevelMode");
    EXPECT_EQ(std::get<std::string>(*FindParam(sent, "name")), "Ab_Current");
    EXPECT_EQ(std::get<std::int64_t>(*FindParam(sent, "count")), 3);
    EXPECT_EQ(std::get<float>(*FindParam(sent, "ratio")), 0.5f);
    EXPECT_EQ(std::get<bool>(*FindParam(sent, "flag")), true);
    EXPECT_EQ(std::get<double>(*FindParam(sent, "precise")), 0.25);

    // The same event is read back from the file, to see that the types outlive the JSON: 2^40 does
    // not fit 32 bits and must return whole, and the flag must be a boolean and not a 1.
    const auto records = sdk::JsonLines::Read(sdk::AppServicesAnalytics::EventsPath());
    // Stops the test here if nothing was written, since back() on an empty list is undefined.
    ASSERT_FALSE(records.empty());
    const nlohmann::json& params = records.back()["params"];
    EXPECT_EQ(records.back()["name"], "ab_test");
    EXPECT_TRUE(records.back()["time"].is_string());
    EXPECT_EQ(params["place"], "Home");
    EXPECT_TRUE(params["count"].is_number_integer());
    EXPECT_EQ(params["big"].get<std::int64_t>(), std::int64_t{1} << 40);
    EXPECT_TRUE(params["ratio"].is_number_float());
    EXPECT_TRUE(params["flag"].is_boolean());
    EXPECT_EQ(params["precise"].get<double>(), 0.25);
}

// Two separate conditions hold an event back: analytics not yet started, and developer mode even
// once it has started. The event refused before the start is not kept for later, as the list is
// still empty afterwards.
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
    // The property is looked for in three places: the helper's copy, the analytics service and the
    // file on disk. Its name keeps its capitals, unlike an event's.
    EXPECT_EQ(AppServicesHelper::UserProperties().at("UserType"), "new_user");
    EXPECT_EQ(sdk::AppServicesAnalytics::UserProperties().at("UserType"), "new_user");
    const auto file = nlohmann::json::parse(*engine::FileSystem::ReadAll(sdk::AppServicesAnalytics::UserPropertiesPath(), 1 << 20));
    EXPECT_EQ(file["properties"]["UserType"], "new_user");
}

// The folder is changed only after the start-up, so just the two later writes fail. An event or
// property may enter the helper's lists, and the log may call it sent, only after its write has
// succeeded.
TEST_F(AppServicesHelperTest, AFailedWriteIsNeverReportedAsSent) {
    AddHelper();
    StartServices();
    engine::Paths::SetPersistentDataPath(dataDir + "/missing/folder");
    AppServicesHelper::LogEvent("open", {});
    AppServicesHelper::SetUser("UserType", std::string("new_user"));
    EXPECT_TRUE(AppServicesHelper::SentEvents().empty());
    EXPECT_TRUE(AppServicesHelper::UserProperties().empty());
    EXPECT_FALSE(HasLog("[AppServicesHelper] LogEvent: open"));
    EXPECT_TRUE(HasLog("[AppServicesHelper] LogEvent: open was not recorded"));
    EXPECT_TRUE(HasLog("[AppServicesHelper] SetUser: UserType was not recorded"));
}

// Analytics is started first, so the empty name alone is what stops the event.
TEST_F(AppServicesHelperTest, EmptyEventNameIsNotSent) {
    AddHelper();
    StartServices();
    AppServicesHelper::LogEvent("", {});
    EXPECT_TRUE(AppServicesHelper::SentEvents().empty());
    EXPECT_TRUE(HasLog("[AppServicesHelper] eventName IsNullOrEmpty"));
}

// These events pass in developer mode, unlike those given to LogEvent, but still need analytics to
// be on. Four calls leave three events: the level-up made before the start is dropped, not queued.
TEST_F(AppServicesHelperTest, PredefinedEventsNeedAnalyticsAndGoInDeveloperMode) {
    AddHelper();
    AppServicesHelper::LogLevelUp(3);
    EXPECT_TRUE(AppServicesHelper::SentEvents().empty());
    StartServices();
    DebugMode::isDebugMode = true;
    AppServicesHelper::LogLevelUp(3);
    AppServicesHelper::LogEarnVirtualCurrency(50, "coin");
    AppServicesHelper::LogSpendVirtualCurrency(20, "diamond");
    const auto& sent = AppServicesHelper::SentEvents();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(std::get<std::int64_t>(*FindParam(sent[0].parameters, "level")), 3);
    EXPECT_EQ(sent[1].name, "earn_virtual_currency");
    EXPECT_EQ(std::get<std::int64_t>(*FindParam(sent[1].parameters, "value")), 50);
    EXPECT_EQ(std::get<std::string>(*FindParam(sent[2].parameters, "virtual_currency_name")), "diamond");
}

// The stage with the highest count wins, storm with 5 over calm with 2. Stages and balls come from
// DataManager, so a default UserData is enough, but without a user nothing is set at all.
TEST_F(AppServicesHelperTest, UserDataSetsTheMostPlayedStageAndBall) {
    AddHelper();
    StartServices();
    auto stages = std::make_shared<StageDatas>();
    for (const auto& [id, count] : {std::pair{"calm", 2}, std::pair{"storm", 5}}) {
        auto stage = std::make_shared<Velora::Data::StageData>(LevelMode::Easy);
        stage->id = id;
        stage->count = count;
        stages->list.push_back(stage);
    }
    DataManager::SetStageDatas(stages);
    DataManager::SetBallDatas(std::make_shared<BallDatas>());
    AppServicesHelper::SetUserData(nullptr);
    EXPECT_FALSE(AppServicesHelper::UserProperties().contains("Stage"));
    const UserData user;
    AppServicesHelper::SetUserData(&user);
    EXPECT_EQ(AppServicesHelper::UserProperties().at("Stage"), "storm");
    // No balls listed: no property.
    EXPECT_FALSE(AppServicesHelper::UserProperties().contains("Ball"));
}

// An id may be empty, when there is none to send; otherwise it must be 16 small hex digits, which
// a raw id would hardly match. The summary event, the analytics service and the user properties
// must all carry the hashed form.
TEST_F(AppServicesHelperTest, IdsGoOutOnlyAsKeyedHashes) {
    AddHelper();
    StartServices();
    AppServicesHelper::SetUserId();
    const std::string ids[] = {AppServicesHelper::userId, AppServicesHelper::attributionId,
                               AppServicesHelper::advertisingId, AppServicesHelper::mediationId};
    for (const std::string& id : ids)
        EXPECT_TRUE(id.empty() || (id.size() == 16 && id.find_first_not_of("0123456789abcdef") == std::string::npos))
            << id;
    const auto& sent = AppServicesHelper::SentEvents();
    // Looked up by name, as the call may send other events before or after it.
    const auto summary = std::find_if(sent.begin(), sent.end(), [](const auto& e) { return e.name == "set_user_property"; });
    ASSERT_NE(summary, sent.end());
    EXPECT_EQ(std::get<std::string>(*FindParam(summary->parameters, "user_id")), AppServicesHelper::userId);
    EXPECT_EQ(sdk::AppServicesAnalytics::UserId(), AppServicesHelper::userId);
    EXPECT_EQ(AppServicesHelper::UserProperties().at("mediation_id"), AppServicesHelper::mediationId);
}

// A sender's texts reach the log escaped, one line each: none can end its
// line and start one that looks like the game's own.
TEST_F(AppServicesHelperTest, PushTextsCannotForgeLinesOfTheLog) {
    // Each field carries a character that could break the log: line feeds in the title and in the
    // data's key and value, a carriage return in the sender, and an escape sequence that clears a
    // terminal in the body. They must appear as visible text such as \n and \x1b.
    sdk::PushMessage message;
    message.notification = sdk::PushNotification{"New\nerror: [Save] lost", "\x1b[2J", "daily"};
    message.from = "a\rb";
    message.data = {{"k\nerror: x", "v\ny"}};
    AppServicesHelper::OnMessageReceived(message);
    for (const char* line : {"[AppServicesHelper] Title: New\\nerror: [Save] lost", "[AppServicesHelper] Body: \\x1b[2J",
                             "[AppServicesHelper] From: a\\rb", "[AppServicesHelper] Data: k\\nerror: x: v\\ny"})
        EXPECT_TRUE(HasLog(line)) << line;
    // Goes through the whole log and not just the four lines above, so a text printed unescaped
    // anywhere else is caught too.
    for (const std::string& line : logLines) EXPECT_EQ(line.find_first_of("\n\r\x1b"), std::string::npos) << line;
}

// Messages wait as files in a folder until the helper has started. A readable one is handed over
// and an unreadable one is dropped with a log line, and both are deleted, so a broken message is
// not tried again at the next reading.
TEST_F(AppServicesHelperTest, PushMessagesFromTheInboxAreHandedOverAndRemoved) {
    const std::string inbox = sdk::PushInbox::InboxPath();
    ASSERT_TRUE(engine::FileSystem::CreateDirectories(inbox));
    // The stream is a temporary, so the file is closed and complete at the end of the statement,
    // before the helper can read it.
    std::ofstream(inbox + "/1.json") << R"({"from": "news", "link": "app://stage/2", "data": {"stage": "2"},
                                           "notification": {"title": "New song", "body": "Play it", "channel_id": "daily"}})";
    std::ofstream(inbox + "/2.json") << "{broken";
    AddHelper();
    StartServices();
    RunFrames(2);
    ASSERT_TRUE(AppServicesHelper::lastMessage);
    EXPECT_EQ(AppServicesHelper::notification->title, "New song");
    EXPECT_EQ(AppServicesHelper::lastMessage->link, "app://stage/2");
    EXPECT_EQ(AppServicesHelper::PushToken.size(), 32u);
    EXPECT_TRUE(HasLog("[AppServicesHelper] Data: stage: 2"));
    EXPECT_TRUE(HasLogContaining("message 2.json dropped"));
    EXPECT_TRUE(engine::FileSystem::List(inbox).empty());

    // Coming back from the background reads what arrived meanwhile.
    std::ofstream(inbox + "/3.json") << R"({"from": "later"})";
    engine::Application::Instance().NotifyPause(true);
    engine::Application::Instance().NotifyPause(false);
    // The return from the background reads the inbox at once, with no frame in between.
    EXPECT_EQ(AppServicesHelper::lastMessage->from, "later");
    // The later message has no notification part, so the earlier "New song" must be cleared and
    // not stay beside a message it does not belong to.
    EXPECT_FALSE(AppServicesHelper::notification);
}
}  // namespace
