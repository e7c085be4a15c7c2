/*
 * Checks how WebRequest behaves when FakeWeb stands in for the network. A test scripts replies by
 * address prefix, sends a request, and moves it forward with WebRequest::PumpAll, so the chunks
 * arrive in steps that the test controls. Downloads to a file are watched on disk as well: the
 * body grows under a ".part" name and takes its final name when it is complete, and failures and
 * aborts leave neither file behind.
 */
#include "NetTestSupport.h"

#include "platform/engine/Log.h"
#include "platform/net/FakeWeb.h"
#include "platform/net/WebRequest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

namespace engine::test {
namespace {

class FakeWebTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        // The transport is set through a static call and so is shared by all requests; TearDown
        // has to take it out again or later tests would still talk to this fake.
        WebRequest::SetTransport(fake);
    }
    void TearDown() override {
        WebRequest::SetTransport(nullptr);
        Log::Reset();
    }

    // Held as a shared pointer because the test goes on scripting routes and reading the record
    // after handing the fake to WebRequest.
    std::shared_ptr<FakeWeb> fake = std::make_shared<FakeWeb>();
    ScratchFolder folder;
};

TEST_F(FakeWebTest, AnswersOnTheFirstPump) {
    // Routes match by prefix, so this one also answers for config.json.
    fake->Route("https://cdn.test/config", FakeWeb::Body("{\"on\":true}"));
    const auto request = WebRequest::Get("https://cdn.test/config.json");
    request->Send();
    // Sending alone must not complete a routed request; the reply is delivered by the pump.
    EXPECT_FALSE(request->isDone());
    WebRequest::PumpAll();
    ASSERT_TRUE(request->isDone());
    EXPECT_EQ(request->responseCode(), 200);
    EXPECT_EQ(request->text(), "{\"on\":true}");
    EXPECT_EQ(fake->runningCount(), 0u);
}

TEST_F(FakeWebTest, ChunksArriveOnePerPump) {
    FakeWeb::Reply reply;
    reply.chunks = {"ab", "cd", "ef"};
    fake->Route("http://cdn.test/", reply);
    const auto request = WebRequest::Get("http://cdn.test/song.mp3");
    request->Send();
    double last = 0.0;
    for (std::int64_t pump = 1; pump <= 3; ++pump) {
        EXPECT_FALSE(request->isDone());
        WebRequest::PumpAll();
        // Each chunk is two bytes long, so the count after a pump is twice the pump number. The
        // request finishes in the same pump that brings the third chunk.
        EXPECT_EQ(request->downloadedBytes(), pump * 2);
        EXPECT_GT(request->progress(), last);
        last = request->progress();
    }
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(request->text(), "abcdef");
}

// The two flags tell a failure of the transfer from a status code that reports an error; in each
// row exactly one is set.
struct ScriptedFailure {
    const char* name;
    FakeWeb::Reply reply;
    bool networkError;
    bool httpError;
};

void PrintTo(const ScriptedFailure& c, std::ostream* out) { *out << c.name; }

// Promises 10 bytes and delivers 3, which must count as a network error and not as a finished
// download.
FakeWeb::Reply ShortReply() {
    FakeWeb::Reply reply = FakeWeb::Body("abc");
    reply.contentLength = 10;
    return reply;
}

class ScriptedFailureTest : public FakeWebTest, public ::testing::WithParamInterface<ScriptedFailure> {};

TEST_P(ScriptedFailureTest, FailsAndLeavesNoFile) {
    fake->Route("http://cdn.test/", GetParam().reply);
    const std::string path = folder.Path("song.mp3");
    const auto request = WebRequest::GetToFile("http://cdn.test/song.mp3", path);
    request->Send();
    WebRequest::PumpAll();
    ASSERT_TRUE(request->isDone());
    EXPECT_EQ(request->isNetworkError(), GetParam().networkError) << request->error();
    EXPECT_EQ(request->isHttpError(), GetParam().httpError);
    EXPECT_FALSE(request->error().empty());
    // The 404 reply has a body, "gone", which must not end up on disk as if it were the song.
    EXPECT_FALSE(Exists(path));
    EXPECT_FALSE(Exists(path + ".part"));
}

INSTANTIATE_TEST_SUITE_P(
    Net, ScriptedFailureTest,
    ::testing::Values(ScriptedFailure{"NotFound", FakeWeb::Body("gone", 404), false, true},
                      ScriptedFailure{"NetworkError", FakeWeb::Failure("Could not resolve host"), true, false},
                      ScriptedFailure{"ShortBody", ShortReply(), true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FakeWebTest, StallHoldsProgressUntilAborted) {
    FakeWeb::Reply reply;
    reply.chunks = {"head"};
    // After its one chunk the reply neither ends nor fails, like a connection that hangs.
    reply.stall = true;
    fake->Route("http://cdn.test/", reply);
    const std::string path = folder.Path("song.mp3");
    const auto request = WebRequest::GetToFile("http://cdn.test/song.mp3", path);
    request->Send();
    WebRequest::PumpAll();
    const double stuck = request->progress();
    for (int pump = 0; pump < 10; ++pump) {
        WebRequest::PumpAll();
    }
    EXPECT_FALSE(request->isDone());
    // Exact comparison is right here: the value must not have been touched by the ten idle pumps.
    EXPECT_EQ(request->progress(), stuck);
    EXPECT_TRUE(Exists(path + ".part"));

    request->Abort();
    EXPECT_TRUE(request->isAborted());
    // Abort deletes the partial file at once, before the next pump. The transport's own count is
    // checked after one more pump.
    EXPECT_FALSE(Exists(path + ".part"));
    WebRequest::PumpAll();
    EXPECT_EQ(fake->runningCount(), 0u);
}

TEST_F(FakeWebTest, FileDownloadRenamesAfterTheLastChunk) {
    FakeWeb::Reply reply;
    reply.chunks = {"first ", "second"};
    fake->Route("http://cdn.test/", reply);
    const std::string path = folder.Path("song.mp3");
    const auto request = WebRequest::GetToFile("http://cdn.test/song.mp3", path);
    request->Send();
    // The first of two chunks leaves the download incomplete, so the data may exist under the part
    // name but not yet under the final one.
    WebRequest::PumpAll();
    EXPECT_TRUE(Exists(path + ".part"));
    EXPECT_FALSE(Exists(path));
    WebRequest::PumpAll();
    ASSERT_TRUE(request->isDone());
    EXPECT_EQ(ReadFile(path), "first second");
    EXPECT_FALSE(Exists(path + ".part"));
}

TEST_F(FakeWebTest, LongestPrefixWinsAndRequestsAreRecorded) {
    fake->Route("http://cdn.test/", FakeWeb::Body("general"));
    // Both prefixes match the address requested below, and the longer one has to answer.
    fake->Route("http://cdn.test/levels/", FakeWeb::Body("level"));
    const auto request = WebRequest::PostForm("http://cdn.test/levels/1.csv", {{"id", "7"}});
    request->Send();
    WebRequest::PumpAll();
    EXPECT_EQ(request->text(), "level");
    ASSERT_EQ(fake->sent().size(), 1u);
    EXPECT_EQ(fake->sent()[0].method, "POST");
    EXPECT_EQ(fake->sent()[0].url, "http://cdn.test/levels/1.csv");
    EXPECT_EQ(fake->sent()[0].fields, (WebPairs{{"id", "7"}}));
}

TEST_F(FakeWebTest, UnroutedWebAddressesFailWithoutTheNetwork) {
    const auto request = WebRequest::Get("http://127.0.0.1:9/never");
    request->Send();
    // No pump is needed: without a route the request fails inside Send, so a forgotten route shows
    // up at once and nothing goes out.
    ASSERT_TRUE(request->isDone());
    EXPECT_TRUE(request->isNetworkError());
    EXPECT_NE(request->error().find("No fake route"), std::string::npos);
}

TEST_F(FakeWebTest, UnroutedLocalFilesAreReadFromTheDisk) {
    const std::string path = folder.Path("cached.mid");
    WriteFile(path, "MThd");
    const auto request = WebRequest::Get("file://" + path);
    request->Send();
    // This read is real and not scripted, so the test waits for it instead of counting pumps. It
    // is not recorded among the fake's sent requests either.
    ASSERT_TRUE(WaitDone(*request));
    EXPECT_EQ(request->text(), "MThd");
    EXPECT_TRUE(fake->sent().empty());
}

}  // namespace
// A body of unknown length cannot be compared with a promised size, so a callback inspects the
// part file and decides whether it may take its final name. An empty answer accepts the file, and
// other text refuses it and becomes part of the error. When the length is known the callback is
// not asked.
TEST_F(FakeWebTest, ABodyWithoutALengthIsCheckedBeforeItLeavesItsPartName) {
    struct Case {
        const char* name;
        // A value of -1 scripts a reply without a length; an empty optional leaves the reply
        // sized.
        std::optional<std::int64_t> length;
        std::string verdict;  // what the check answers
        bool kept;
        int checks;
    };
    const Case cases[] = {
        {"unsized and refused", -1, "cut short", false, 1},
        {"unsized and whole", -1, "", true, 1},
        {"sized: the length decides", std::nullopt, "never asked", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeWeb::Reply reply;
        reply.chunks = {"half ", "a song"};
        reply.contentLength = c.length;
        // The same prefix is routed again on each pass, and the new reply has to replace the one
        // before.
        fake->Route("http://cdn.test/", reply);
        const std::string path = folder.Path("song.mp3");
        // A pass that keeps its file would otherwise leave it for the next one, and the check for
        // the final name would then prove nothing.
        std::remove(path.c_str());
        int checks = 0;
        const auto request = WebRequest::GetToFile("http://cdn.test/song.mp3", path);
        request->SetUnsizedCheck([&](const std::string& part) {
            ++checks;
            // By the time the callback runs, both chunks must be in the part file, or it would
            // judge half a body.
            EXPECT_EQ(ReadFile(part), "half a song");
            return c.verdict;
        });
        request->Send();
        for (int pump = 0; pump < 3; ++pump) WebRequest::PumpAll();
        ASSERT_TRUE(request->isDone());
        // The sized row would be refused with "never asked" if the callback ran, so this count and
        // the kept file back each other up.
        EXPECT_EQ(checks, c.checks);
        EXPECT_EQ(Exists(path), c.kept);
        EXPECT_FALSE(Exists(path + ".part"));
        EXPECT_EQ(request->isNetworkError(), !c.kept);
        if (!c.kept) {
            EXPECT_EQ(request->error(), "Body of unknown length refused: cut short");
        }
    }
}

TEST_F(FakeWebTest, ABodyPastItsCapFailsWithTheCapInItsMessage) {
    FakeWeb::Reply reply;
    reply.chunks = {std::string(600, 'x'), std::string(600, 'x')};
    // With no stated length the cap cannot be applied up front; it has to be checked against the
    // bytes received. The first 600 fit under 1000, and the second chunk brings the total to 1200.
    reply.contentLength = -1;
    fake->Route("http://cdn.test/", reply);
    const std::string path = folder.Path("list.csv");
    const auto request = WebRequest::GetToFile("http://cdn.test/list.csv", path);
    request->SetMaxBytes(1000);
    request->Send();
    for (int pump = 0; pump < 3; ++pump) WebRequest::PumpAll();
    ASSERT_TRUE(request->isDone());
    EXPECT_TRUE(request->isNetworkError());
    EXPECT_NE(request->error().find("larger than the 1000 bytes"), std::string::npos) << request->error();
    EXPECT_FALSE(Exists(path));
    // The 600 bytes that were within the cap must be removed as well.
    EXPECT_FALSE(Exists(path + ".part"));
}

}  // namespace engine::test
