/*
 * Drives the remote configuration service against a loopback HTTP server and a test folder, with
 * the wall clock set by hand. The answer to a fetch arrives through the main-thread queue, so a
 * test must drain that queue before it can look at the result. Fetched values stay hidden until an
 * activation. The service is static state, which the fixture resets before and after each test;
 * within a test, the cache file in the folder is what outlives a reset.
 */
#include "platform/engine/BackgroundWork.h"
#include "platform/engine/MainThreadDispatcher.h"
#include "platform/engine/Paths.h"
#include "platform/engine/StaticReset.h"
#include "platform/engine/WallClock.h"
#include "platform/net/WebUrl.h"
#include "platform/sdk/RemoteConfigDocument.h"
#include "platform/sdk/RemoteConfigService.h"
#include "platform/store/FileSystem.h"
#include "tests/platform/sdk/RemoteConfigTestServer.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fstream>
#include <thread>

namespace {

using namespace std::chrono_literals;
using sdk::FetchFailureReason;
using sdk::FetchStatus;
using sdk::RemoteConfigService;

class RemoteConfigServiceTest : public ::testing::Test {
protected:
    // The reset comes first so that it cannot undo what is set after it. The clock starts at a
    // fixed hour, which makes cache ages and throttle times exact differences.
    void SetUp() override {
        engine::StaticReset::ResetAll();
        engine::Paths::SetPersistentDataPath(folder.path().string());
        engine::WebUrl::AllowLoopbackHttp(true);
        engine::WallClock::Set(engine::WallClock::TimePoint(std::chrono::hours(500000)));
    }
    void TearDown() override { engine::StaticReset::ResetAll(); }

    // Drains the main-thread queue until the fetch has answered (a few seconds at most).
    std::optional<sdk::TaskResult> Fetch(std::chrono::seconds age) {
        std::optional<sdk::TaskResult> answer;
        RemoteConfigService::FetchAsync(age, [&answer](const sdk::TaskResult& result) { answer = result; });
        // Counts rounds because the engine's clock stands still unless a test moves it. If no
        // answer comes the result is nullopt, which the callers catch with ASSERT_TRUE.
        for (int i = 0; i < 5000 && !answer; ++i) {
            engine::MainThreadDispatcher::Drain();
            if (!answer) std::this_thread::sleep_for(1ms);
        }
        return answer;
    }
    // Drains once, without a loop: the tests read the values right afterwards, so an activation
    // has to be finished by that single pass.
    void Activate() {
        RemoteConfigService::ActivateAsync(nullptr);
        engine::MainThreadDispatcher::Drain();
    }

    // TearDown runs before these members are destroyed, so the service is reset while its folder
    // and server still exist.
    TestFolder folder;
    RemoteConfigTestServer server;
};

TEST_F(RemoteConfigServiceTest, DocumentParserKeepsWhatFitsAndRefusesWhatDoesNot) {
    // Forty arrays inside each other are valid JSON, so the refusal has to come from the depth and
    // not from the syntax.
    const std::string deep = std::string(40, '[') + std::string(40, ']');
    struct Case {
        std::string text;
        bool read;
        std::size_t values;
        std::size_t skipped;
    };
    // A bad entry costs only itself: in the second row the null, the key starting with a digit and
    // the key with a space are skipped, which leaves 1 value and 3 skipped. Too much nesting, too
    // much text, a top level that is no object or broken syntax refuses the whole document.
    const Case cases[] = {
        {R"({"a": "x", "b": 7, "c": 1.5, "d": true, "e": {"k": [1]}})", true, 5, 0},
        {R"({"a": null, "9lives": 1, "bad key": 2, "ok": 3})", true, 1, 3},
        {"{\"big\": \"" + std::string(sdk::RemoteConfigDocument::MaxValueBytes + 1, 'x') + "\", \"ok\": 1}", true, 1, 1},
        {"{\"a\": " + deep + "}", false, 0, 0},
        {std::string(sdk::RemoteConfigDocument::MaxBytes + 1, ' '), false, 0, 0},
        {"[1, 2]", false, 0, 0},
        {"{broken", false, 0, 0},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto document = sdk::RemoteConfigDocument::Parse(c.text, &error);
        ASSERT_EQ(document.has_value(), c.read) << c.text.substr(0, 80);
        if (!document) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(document->values.size(), c.values) << c.text.substr(0, 80);
        EXPECT_EQ(document->skipped.size(), c.skipped) << c.text.substr(0, 80);
    }
    // Values are kept as text whatever their JSON type: 7 becomes "7", and an object becomes
    // compact JSON without the space after its colon.
    const auto typed = sdk::RemoteConfigDocument::Parse(R"({"n": 7, "f": true, "o": {"k": [1]}})");
    EXPECT_EQ(typed->values.at("n"), "7");
    EXPECT_EQ(typed->values.at("f"), "true");
    EXPECT_EQ(typed->values.at("o"), R"({"k":[1]})");
}

TEST_F(RemoteConfigServiceTest, TooManyKeysAreRefused) {
    std::string text = "{";
    // Counting up to and including MaxKeys writes one key too many. The last comma is then
    // overwritten by the closing brace, so the text stays valid JSON and is not refused for its
    // syntax.
    for (std::size_t i = 0; i <= sdk::RemoteConfigDocument::MaxKeys; ++i) text += fmt::format("\"k{}\": 1,", i);
    text.back() = '}';
    EXPECT_FALSE(sdk::RemoteConfigDocument::Parse(text));
}

TEST_F(RemoteConfigServiceTest, FetchedValuesShowOnlyAfterActivation) {
    server.SetDocument(R"({"gameSpeedMin": "9.5"})");
    RemoteConfigService::SetSource(server.Url("/config"));
    RemoteConfigService::SetDefaultsAsync({{"gameSpeedMin", "8"}, {"playStart", "100"}}, nullptr);
    const auto answer = Fetch(12h);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->state, sdk::TaskState::Completed);
    EXPECT_EQ(RemoteConfigService::Info().lastFetchStatus, FetchStatus::Success);
    // The fetch has succeeded, yet the default 8 is still read until Activate brings in 9.5. The
    // default of playStart, which the document does not mention, outlasts the activation.
    EXPECT_EQ(RemoteConfigService::Value("gameSpeedMin"), "8");
    Activate();
    EXPECT_EQ(RemoteConfigService::Value("gameSpeedMin"), "9.5");
    EXPECT_EQ(RemoteConfigService::Value("playStart"), "100");
    EXPECT_EQ(RemoteConfigService::Value("unknown"), std::nullopt);
}

TEST_F(RemoteConfigServiceTest, CacheAnswersWithinItsAgeAndIsRefreshedAfter) {
    server.SetDocument(R"({"v": "1"})");
    RemoteConfigService::SetSource(server.Url("/config"));
    ASSERT_TRUE(Fetch(12h));
    // The server offers "2" from here on, so reading "1" after the restart shows that the value
    // came from the cache file.
    server.SetDocument(R"({"v": "2"})");

    // A new run: only the cache file is left.
    engine::StaticReset::ResetAll();
    engine::Paths::SetPersistentDataPath(folder.path().string());
    // The cache is 11 h old, inside the 12 h asked for, so the request count stays at 1.
    engine::WallClock::Set(engine::WallClock::TimePoint(std::chrono::hours(500000) + 11h));
    RemoteConfigService::SetSource(server.Url("/config"));
    ASSERT_TRUE(Fetch(12h));
    Activate();
    EXPECT_EQ(server.requests(), 1);
    EXPECT_EQ(RemoteConfigService::Value("v"), "1");

    // Now 11 h + 2 h = 13 h have passed since the first fetch, more than the 12 h allowed, and the
    // server is asked again.
    engine::WallClock::Advance(2h);
    ASSERT_TRUE(Fetch(12h));
    Activate();
    EXPECT_EQ(server.requests(), 2);
    EXPECT_EQ(RemoteConfigService::Value("v"), "2");
}

TEST_F(RemoteConfigServiceTest, AgeZeroSkipsTheCacheButTheNetworkIsThrottled) {
    RemoteConfigService::SetSource(server.Url("/config"));
    ASSERT_TRUE(Fetch(12h));
    engine::WallClock::Advance(10s);
    const auto throttled = Fetch(0s);
    ASSERT_TRUE(throttled);
    EXPECT_EQ(throttled->state, sdk::TaskState::Faulted);
    EXPECT_EQ(RemoteConfigService::Info().lastFetchStatus, FetchStatus::Failure);
    EXPECT_EQ(RemoteConfigService::Info().failureReason, FetchFailureReason::Throttled);
    // 10 s have passed and 50 s are left, so the network opens again 60 s after the previous
    // fetch. The refused fetch never reached the server, as the count of 1 shows.
    EXPECT_EQ(RemoteConfigService::Info().throttledEndTime - engine::WallClock::Now(), 50s);
    EXPECT_EQ(server.requests(), 1);

    engine::WallClock::Advance(RemoteConfigService::DefaultMinimumFetchInterval);
    ASSERT_TRUE(Fetch(0s));
    EXPECT_EQ(server.requests(), 2);
    EXPECT_EQ(RemoteConfigService::Info().lastFetchStatus, FetchStatus::Success);
}

TEST_F(RemoteConfigServiceTest, CacheOfAnotherSourceOrUnreadableIsNotUsed) {
    RemoteConfigService::SetSource(server.Url("/config"));
    ASSERT_TRUE(Fetch(12h));
    // Two minutes are past the 60 s throttle, so only the cache could still hold back a request. A
    // different query string is enough to make the address another source.
    engine::WallClock::Advance(2min);
    RemoteConfigService::SetSource(server.Url("/config?other"));
    ASSERT_TRUE(Fetch(12h));
    EXPECT_EQ(server.requests(), 2);

    // JSON that breaks off stands for a damaged cache. It counts as no cache, not as a failed
    // fetch, although its age alone would have let it answer.
    std::ofstream(RemoteConfigService::CachePath()) << "{\"source\": 3";
    engine::WallClock::Advance(2min);
    ASSERT_TRUE(Fetch(12h));
    EXPECT_EQ(server.requests(), 3);
}

TEST_F(RemoteConfigServiceTest, FailuresAreReportedAsFailures) {
    const std::string local = folder.File("remote.json");
    std::ofstream(local) << "[not an object]";
    struct Case {
        std::string source;
        FetchFailureReason reason;
    };
    const Case cases[] = {{server.Url("/error"), FetchFailureReason::Error},
                          {RemoteConfigTestServer::RefusingUrl(), FetchFailureReason::Error},
                          {"http://192.0.2.1/config", FetchFailureReason::Error},
                          {"file://" + folder.File("missing.json"), FetchFailureReason::Error},
                          {local, FetchFailureReason::InvalidDocument}};
    for (const Case& c : cases) {
        // Steps past the throttle in each round, so that a failure shows its own reason and not
        // Throttled.
        engine::WallClock::Advance(2min);
        RemoteConfigService::SetSource(c.source);
        const auto answer = Fetch(12h);
        ASSERT_TRUE(answer) << c.source;
        EXPECT_EQ(answer->state, sdk::TaskState::Faulted) << c.source;
        EXPECT_EQ(RemoteConfigService::Info().lastFetchStatus, FetchStatus::Failure) << c.source;
        EXPECT_EQ(RemoteConfigService::Info().failureReason, c.reason) << c.source;
        EXPECT_FALSE(RemoteConfigService::Info().error.empty()) << c.source;
    }
    // None of the failures may leave a cache file, or a later run could take it for a good answer.
    EXPECT_FALSE(engine::FileSystem::Exists(RemoteConfigService::CachePath()));
}

TEST_F(RemoteConfigServiceTest, TheNetworkLimitEndsAStalledFetch) {
    RemoteConfigService::SetSource(server.Url("/stall"));
    // The server holds "/stall" for up to 10 s, longer than Fetch is meant to wait, so an answer
    // here comes from the 0.2 s limit.
    RemoteConfigService::SetFetchTimeout(0.2);
    const auto answer = Fetch(0s);
    ASSERT_TRUE(answer);
    EXPECT_EQ(RemoteConfigService::Info().failureReason, FetchFailureReason::Error);
}

TEST_F(RemoteConfigServiceTest, ACancelledFetchStopsItsTransferAndChangesNothing) {
    RemoteConfigService::SetSource(server.Url("/drip"));
    std::optional<sdk::TaskResult> answer;
    RemoteConfigService::FetchAsync(0s, [&answer](const sdk::TaskResult& result) { answer = result; });
    // Waits for the first byte so that the cancel meets a transfer under way. The queue is not
    // drained yet.
    for (int i = 0; i < 5000 && server.dripBytes() == 0; ++i) std::this_thread::sleep_for(1ms);
    ASSERT_GT(server.dripBytes(), 0);
    RemoteConfigService::CancelFetches();
    // Bounds far above the abort's own time, far below the drip's 20 s.
    EXPECT_TRUE(server.WaitDripLeft(10s)) << "the transfer ran on";
    EXPECT_TRUE(engine::BackgroundWork::WaitUntilIdle(std::chrono::steady_clock::now() + 10s)) << "the worker is held";
    // Even with the worker idle, the Canceled answer has to pass through the queue. It counts as
    // neither success nor failure, so the status stays NoFetchYet.
    for (int i = 0; i < 5000 && !answer; ++i) {
        engine::MainThreadDispatcher::Drain();
        if (!answer) std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->state, sdk::TaskState::Canceled);
    EXPECT_EQ(RemoteConfigService::Info().lastFetchStatus, FetchStatus::NoFetchYet);
    EXPECT_FALSE(engine::FileSystem::Exists(RemoteConfigService::CachePath()));
}

TEST_F(RemoteConfigServiceTest, AFetchUnderTheFloorSpeedFails) {
    RemoteConfigService::SetSource(server.Url("/drip"));
    // "/drip" sends one byte every 100 ms, about 10 bytes/s, far below the floor of 256.
    RemoteConfigService::SetFetchFloor(256, 1.0);
    const auto answer = Fetch(0s);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->state, sdk::TaskState::Faulted);
    EXPECT_EQ(RemoteConfigService::Info().failureReason, FetchFailureReason::Error);
    EXPECT_NE(RemoteConfigService::Info().error.find("slower than 256 bytes/s"), std::string::npos)
        << RemoteConfigService::Info().error;
}

TEST_F(RemoteConfigServiceTest, AnswersOfAFetchBeforeAResetAreDropped) {
    RemoteConfigService::SetSource(server.Url("/stall"));
    bool answered = false;
    RemoteConfigService::FetchAsync(0s, [&answered](const sdk::TaskResult&) { answered = true; });
    // Aborts the stalled transfer and waits for its worker.
    RemoteConfigService::Reset();
    // An answer still queued from before the reset would run in this drain and set the flag.
    engine::MainThreadDispatcher::Drain();
    EXPECT_FALSE(answered);
}

}  // namespace
