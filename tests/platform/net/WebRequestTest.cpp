/*
 * Drives WebRequest end to end against a LoopbackServer and local files, checking results, error
 * texts, part files, progress, aborts and limits. A typical test creates a request, configures it,
 * calls Send and polls with WaitDone before reading the outcome. Where the timing matters, the
 * gated routes hold the server at a known byte count so that the state in mid-transfer can be
 * examined. Tests that read isDone straight after Send or Abort check that the request ended
 * within that call. Library name and loopback permission are process-wide, so tests that change
 * them put them back.
 */
#include "LoopbackServer.h"
#include "NetTestSupport.h"

#include "platform/engine/Log.h"
#include "platform/net/CurlLibrary.h"
#include "platform/net/WorkerPool.h"
#include "platform/net/WebRequest.h"
#include "platform/net/WebUrl.h"

#include <gtest/gtest.h>

#include <memory>

namespace engine::test {
namespace {

// Each test gets its own server and scratch folder. Requests are locals of the test body, so they
// are destroyed before either of these.
class WebRequestTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetConsole(false); }
    void TearDown() override { Log::Reset(); }

    LoopbackServer server;
    ScratchFolder folder;
};

TEST_F(WebRequestTest, GetKeepsTheBodyInMemory) {
    const auto request = WebRequest::Get(server.Url("/hello"));
    request->Send();
    ASSERT_TRUE(WaitDone(*request));
    EXPECT_FALSE(request->isNetworkError()) << request->error();
    EXPECT_FALSE(request->isHttpError());
    EXPECT_EQ(request->responseCode(), 200);
    EXPECT_EQ(request->text(), "hello, loopback");
    // "hello, loopback" is 15 bytes long.
    EXPECT_EQ(request->downloadedBytes(), 15);
    EXPECT_EQ(request->progress(), 1.0);
    EXPECT_TRUE(request->error().empty());
}

// The network library is opened on the first request; without it a request
// fails with a message naming it, and once it is there again requests work.
TEST_F(WebRequestTest, AMissingNetworkLibraryFailsTheRequestAndSaysWhich) {
    CurlLibrary::SetSoname("libcurl-missing.so.4");
    const auto request = WebRequest::Get(server.Url("/hello"));
    request->Send();
    ASSERT_TRUE(WaitDone(*request));
    EXPECT_TRUE(request->isNetworkError());
    EXPECT_NE(request->error().find("The network library libcurl-missing.so.4 cannot be opened"), std::string::npos)
        << request->error();
    // The name is a static setting, so it is put back before the second request and for the tests
    // that follow.
    CurlLibrary::SetSoname(CurlLibrary::defaultSoname);
    const auto again = WebRequest::Get(server.Url("/hello"));
    again->Send();
    ASSERT_TRUE(WaitDone(*again));
    EXPECT_EQ(again->text(), "hello, loopback") << again->error();
}

// A request never waits behind a stalled one for a worker, and a worker
// that is done is kept for the next request.
TEST_F(WebRequestTest, RequestsRunSideBySideAndAFinishedWorkerIsKept) {
    // No chunk has been allowed yet, so this request stays in flight on its worker while the quick
    // one has to finish on another.
    auto stalled = WebRequest::Get(server.Url("/gated/sized"));
    stalled->Send();
    auto quick = WebRequest::Get(server.Url("/hello"));
    quick->Send();
    ASSERT_TRUE(WaitDone(*quick));
    EXPECT_EQ(quick->text(), "hello, loopback");
    EXPECT_FALSE(stalled->isDone());
    server.AllowChunks(LoopbackServer::kGatedChunks);
    ASSERT_TRUE(WaitDone(*stalled));
    EXPECT_EQ(stalled->text(), LoopbackServer::Blob(4000));
    stalled.reset();
    quick.reset();
    // With every thread idle, the thread count is a steady baseline; the next request must reuse
    // one of them, leaving the count as it was.
    ASSERT_TRUE(WaitUntil([] { return WorkerPool::idleCount() == WorkerPool::threadCount(); }));
    const int threads = WorkerPool::threadCount();
    const auto again = WebRequest::Get(server.Url("/hello"));
    again->Send();
    ASSERT_TRUE(WaitDone(*again));
    EXPECT_EQ(again->text(), "hello, loopback");
    EXPECT_EQ(WorkerPool::threadCount(), threads);
}

TEST_F(WebRequestTest, GetFollowsRedirects) {
    const auto request = WebRequest::Get(server.Url("/moved"));
    request->Send();
    ASSERT_TRUE(WaitDone(*request));
    EXPECT_EQ(request->responseCode(), 200);
    EXPECT_EQ(request->text(), "hello, loopback");
}

TEST_F(WebRequestTest, GetToFileWritesThePartFileAndRenamesItWhenComplete) {
    const std::string path = folder.Path("song.mp3");
    const auto request = WebRequest::GetToFile(server.Url("/gated/sized"), path);
    request->Send();
    // Lets 1000 of the 4000 bytes through and holds the rest, so the part file can be seen while
    // the final name does not exist yet.
    server.AllowChunks(1);
    ASSERT_TRUE(WaitUntil([&] { return request->downloadedBytes() >= 1000; }));
    EXPECT_TRUE(Exists(path + ".part"));
    EXPECT_FALSE(Exists(path));

    server.AllowChunks(LoopbackServer::kGatedChunks);
    ASSERT_TRUE(WaitDone(*request));
    EXPECT_FALSE(request->isNetworkError()) << request->error();
    EXPECT_EQ(ReadFile(path), LoopbackServer::Blob(4000));
    EXPECT_FALSE(Exists(path + ".part"));
    // The body went to the file, so no copy is kept in memory.
    EXPECT_TRUE(request->data().empty());
}

TEST_F(WebRequestTest, GetToFileOfALargeBodyArrivesWhole) {
    const std::string path = folder.Path("blob.bin");
    const auto request = WebRequest::GetToFile(server.Url("/blob"), path);
    request->Send();
    ASSERT_TRUE(WaitDone(*request));
    EXPECT_FALSE(request->isNetworkError()) << request->error();
    // All 204800 bytes are compared, and the blob's pattern exposes a piece that was dropped or
    // written in the wrong place.
    EXPECT_EQ(ReadFile(path), LoopbackServer::Blob(200 * 1024));
}

// One way for a download to fail, with the three flags the request must then report. A timeout of
// 0.0 marks the cases that must fail without one.
struct FailedDownload {
    const char* name;
    std::string path;  // on the loopback server, or a whole URL
    double timeout;
    bool networkError;
    bool httpError;
    bool timedOut;
};

// GoogleTest finds this through the argument's namespace and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const FailedDownload& c, std::ostream* out) { *out << c.name; }

class FailedDownloadTest : public WebRequestTest, public ::testing::WithParamInterface<FailedDownload> {};

// A failed download removes its part file and nothing else: an older copy
// under the final name stays as it was.
TEST_P(FailedDownloadTest, LeavesNoPartFileAndTheOldFileUntouched) {
    const FailedDownload& c = GetParam();
    const std::string path = folder.Path("song.mp3");
    // The old copy makes a premature rename or an early truncation of the target visible.
    WriteFile(path, "old copy");
    // A leading slash means a route on this test's own server, whose port is known only at run
    // time; anything else is already a complete URL.
    const std::string url = c.path.starts_with("/") ? server.Url(c.path) : c.path;
    const auto request = WebRequest::GetToFile(url, path);
    request->SetTimeout(c.timeout);
    request->Send();
    ASSERT_TRUE(WaitDone(*request));
    EXPECT_EQ(request->isNetworkError(), c.networkError) << request->error();
    EXPECT_EQ(request->isHttpError(), c.httpError);
    EXPECT_EQ(request->isTimedOut(), c.timedOut);
    EXPECT_FALSE(request->error().empty());
    EXPECT_FALSE(Exists(path + ".part"));
    EXPECT_EQ(ReadFile(path), "old copy");
}

// The flags read networkError, httpError, timedOut. A 404 is an HTTP error but not a network
// error, while a timeout counts as a network error as well. The short body fails although its
// status is fine, because 100 bytes arrive where 1000 were announced.
INSTANTIATE_TEST_SUITE_P(
    Net, FailedDownloadTest,
    ::testing::Values(FailedDownload{"NotFound", "/missing", 0.0, false, true, false},
                      FailedDownload{"ShortBody", "/short", 0.0, true, false, false},
                      FailedDownload{"Stall", "/stall", 0.5, true, false, true},
                      FailedDownload{"ClosedPort", "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x",
                                     0.0, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WebRequestTest, UnwritableTargetFailsWithoutFetching) {
    // The parent folder does not exist, so the part file cannot be created. The zero byte count
    // below shows that the request failed before taking any of the body.
    const std::string path = folder.Path("no-such-folder/song.mp3");
    const auto request = WebRequest::GetToFile(server.Url("/hello"), path);
    request->Send();
    ASSERT_TRUE(WaitDone(*request));
    EXPECT_TRUE(request->isNetworkError());
    EXPECT_NE(request->error().find("Cannot write"), std::string::npos) << request->error();
    EXPECT_EQ(request->downloadedBytes(), 0);
}

TEST_F(WebRequestTest, HttpErrorKeepsTheStatusAndBody) {
    const auto request = WebRequest::Get(server.Url("/missing"));
    request->Send();
    ASSERT_TRUE(WaitDone(*request));
    EXPECT_TRUE(request->isHttpError());
    EXPECT_EQ(request->responseCode(), 404);
    // The body of an error answer stays readable, so a caller can show what the server said.
    EXPECT_EQ(request->text(), "no such song");
}

TEST_F(WebRequestTest, AbortStopsAtOnceAndDeletesThePartFile) {
    const std::string path = folder.Path("song.mp3");
    const auto request = WebRequest::GetToFile(server.Url("/stall"), path);
    request->Send();
    // Waiting for the first bytes makes sure the abort hits a running transfer that already has a
    // part file; /stall sends 7 bytes and then holds the connection open.
    ASSERT_TRUE(WaitUntil([&] { return request->downloadedBytes() > 0; }));
    ASSERT_TRUE(Exists(path + ".part"));

    request->Abort();
    // Nothing is polled here: by the time Abort returns, the request must be done and its part
    // file gone. An abort is reported as such and not as a network error.
    EXPECT_TRUE(request->isDone());
    EXPECT_TRUE(request->isAborted());
    EXPECT_FALSE(request->isNetworkError());
    EXPECT_FALSE(Exists(path + ".part"));
    EXPECT_FALSE(Exists(path));
}

TEST_F(WebRequestTest, AbortAfterSuccessKeepsTheFile) {
    const std::string path = folder.Path("hello.txt");
    const auto request = WebRequest::GetToFile(server.Url("/hello"), path);
    request->Send();
    ASSERT_TRUE(WaitDone(*request));
    // A finished request ignores Abort: it does not become aborted and the completed file stays.
    request->Abort();
    EXPECT_FALSE(request->isAborted());
    EXPECT_EQ(ReadFile(path), "hello, loopback");
}

TEST_F(WebRequestTest, AbortBeforeSendEndsTheRequest) {
    const auto request = WebRequest::Get(server.Url("/hello"));
    request->Abort();
    // Send after Abort must not start the transfer; the request is already over, which is why no
    // wait follows.
    request->Send();
    EXPECT_TRUE(request->isDone());
    EXPECT_TRUE(request->isAborted());
    EXPECT_TRUE(request->text().empty());
}

TEST_F(WebRequestTest, DestroyingARunningRequestAbortsIt) {
    const std::string path = folder.Path("song.mp3");
    auto toFile = WebRequest::GetToFile(server.Url("/stall"), path);
    auto toMemory = WebRequest::Get(server.Url("/stall"));
    toFile->Send();
    toMemory->Send();
    // Both transfers must be under way, otherwise the resets below would only destroy requests
    // that had not begun.
    ASSERT_TRUE(WaitUntil([&] { return toFile->downloadedBytes() > 0 && toMemory->downloadedBytes() > 0; }));
    // The destructor has to end the transfer and remove the part file before it returns, as the
    // checks follow without a wait.
    toFile.reset();
    toMemory.reset();
    EXPECT_FALSE(Exists(path + ".part"));
    EXPECT_FALSE(Exists(path));
}

// The parameter is the route: /gated/sized announces its length and /gated/chunked does not.
class ProgressTest : public WebRequestTest, public ::testing::WithParamInterface<const char*> {};

// The game's stall clock restarts whenever progress changes, so every chunk
// has to move it, whether or not the length was announced.
TEST_P(ProgressTest, RisesWithEveryChunk) {
    const auto request = WebRequest::Get(server.Url(GetParam()));
    request->Send();
    double last = request->progress();
    EXPECT_EQ(last, 0.0);
    for (std::size_t chunk = 1; chunk <= LoopbackServer::kGatedChunks; ++chunk) {
        server.AllowChunks(chunk);
        const auto bytes = static_cast<std::int64_t>(chunk * LoopbackServer::kGatedChunk);
        // An exact match is possible because the server holds the next chunk back: with an
        // allowance of 2 the count stops at 2000.
        ASSERT_TRUE(WaitUntil([&] { return request->downloadedBytes() == bytes; }));
        const double now = request->progress();
        EXPECT_GT(now, last) << "chunk " << chunk;
        // Without an announced length the true share is unknown, so until the end only a rise and
        // an upper bound of 1.0 are required.
        EXPECT_LE(now, 1.0);
        last = now;
    }
    ASSERT_TRUE(WaitDone(*request));
    EXPECT_EQ(request->progress(), 1.0);
    EXPECT_EQ(request->text(), LoopbackServer::Blob(4000));
}

// Cuts the 7 characters of "/gated/", leaving "sized" and "chunked", since GoogleTest does not
// accept slashes in a parameter name.
INSTANTIATE_TEST_SUITE_P(Net, ProgressTest, ::testing::Values("/gated/sized", "/gated/chunked"),
                         [](const auto& info) { return std::string(info.param).substr(7); });

TEST_F(WebRequestTest, ProgressOfAnAnnouncedLengthIsTheReceivedShare) {
    const auto request = WebRequest::Get(server.Url("/gated/sized"));
    request->Send();
    server.AllowChunks(1);
    ASSERT_TRUE(WaitUntil([&] { return request->downloadedBytes() == 1000; }));
    // 1000 of the announced 4000 bytes make 0.25.
    EXPECT_DOUBLE_EQ(request->progress(), 0.25);
    server.AllowChunks(LoopbackServer::kGatedChunks);
    ASSERT_TRUE(WaitDone(*request));
}

TEST_F(WebRequestTest, PostFormSendsItsFields) {
    // The last value holds the characters that separate or encode form fields, plus a two-byte
    // UTF-8 letter, so it survives only if it is escaped properly.
    const WebPairs fields = {{"name", "Ada Lovelace"}, {"score", "42"}, {"tricky", "a&b=c+d %20 \xC3\xBC"}};
    const auto request = WebRequest::PostForm(server.Url("/form"), fields);
    request->Send();
    ASSERT_TRUE(WaitDone(*request));
    EXPECT_EQ(request->text(), "ok");
    const auto received = server.lastForm();
    // An unescaped "&" would split the tricky value and add a field named "b", which this count
    // catches.
    ASSERT_EQ(received.size(), fields.size());
    for (const auto& [name, value] : fields) {
        EXPECT_EQ(received.at(name), value) << name;
    }
}

TEST_F(WebRequestTest, HeadersReachTheServerAndLineBreaksAreRefused) {
    const auto request = WebRequest::Get(server.Url("/echo-header"));
    // Sent as it is, this value would end its own line and add a second header. The call is
    // dropped, and the plain value set next is the one the server echoes.
    request->SetHeader("X-Test", "first\r\nX-Evil: 1");
    request->SetHeader("X-Test", "clean");
    request->Send();
    ASSERT_TRUE(WaitDone(*request));
    EXPECT_EQ(request->text(), "clean");
}

TEST_F(WebRequestTest, BodiesOverTheCapFail) {
    const std::string local = folder.Path("big.bin");
    WriteFile(local, LoopbackServer::Blob(5000));
    // The same cap of 1000 is checked on both sources: 204800 bytes over HTTP and 5000 bytes from
    // a local file.
    for (const std::string& url : {server.Url("/blob"), local}) {
        const auto request = WebRequest::Get(url);
        request->SetMaxBytes(1000);
        request->Send();
        ASSERT_TRUE(WaitDone(*request)) << url;
        EXPECT_TRUE(request->isNetworkError()) << url;
        // A body over the cap is not handed out in truncated form.
        EXPECT_TRUE(request->text().empty()) << url;
    }
}

struct LocalAddress {
    const char* name;
    std::string prefix;
};

void PrintTo(const LocalAddress& c, std::ostream* out) { *out << c.name; }

class LocalFileTest : public WebRequestTest, public ::testing::WithParamInterface<LocalAddress> {};

TEST_P(LocalFileTest, ReadsTheFileWithProgress) {
    const std::string content = LoopbackServer::Blob(150 * 1024);
    // The space is put into the URL unescaped, so local paths have to be taken literally.
    const std::string path = folder.Path("cached song.mp3");
    WriteFile(path, content);
    const auto request = WebRequest::Get(GetParam().prefix + path);
    request->Send();
    ASSERT_TRUE(WaitDone(*request));
    EXPECT_FALSE(request->isNetworkError()) << request->error();
    EXPECT_EQ(request->text(), content);
    EXPECT_EQ(request->downloadedBytes(), static_cast<std::int64_t>(content.size()));
    EXPECT_EQ(request->progress(), 1.0);
}

// A local source goes through the same part file and rename as a download, and no part file may be
// left over.
TEST_P(LocalFileTest, CopiesTheFileThroughAPartFile) {
    const std::string source = folder.Path("source.bin");
    const std::string target = folder.Path("copy.bin");
    WriteFile(source, "local bytes");
    const auto request = WebRequest::GetToFile(GetParam().prefix + source, target);
    request->Send();
    ASSERT_TRUE(WaitDone(*request));
    EXPECT_EQ(ReadFile(target), "local bytes");
    EXPECT_FALSE(Exists(target + ".part"));
}

TEST_P(LocalFileTest, MissingFileIsAnError) {
    const std::string path = folder.Path("absent.mp3");
    // The source is missing, so neither the target nor its part file may remain.
    const auto request = WebRequest::GetToFile(GetParam().prefix + path, folder.Path("out.mp3"));
    request->Send();
    ASSERT_TRUE(WaitDone(*request));
    EXPECT_TRUE(request->isNetworkError());
    EXPECT_NE(request->error().find("File not found"), std::string::npos) << request->error();
    EXPECT_FALSE(Exists(folder.Path("out.mp3")));
    EXPECT_FALSE(Exists(folder.Path("out.mp3.part")));
}

INSTANTIATE_TEST_SUITE_P(Net, LocalFileTest,
                         ::testing::Values(LocalAddress{"PlainPath", ""}, LocalAddress{"FileUrl", "file://"},
                                           LocalAddress{"FileUrlLocalHost", "file://localhost"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WebRequestTest, FolderIsNotAReadableFile) {
    // An empty name yields the scratch folder itself, which exists but has no bytes to read.
    const auto request = WebRequest::Get(folder.Path(""));
    request->Send();
    ASSERT_TRUE(WaitDone(*request));
    EXPECT_TRUE(request->isNetworkError());
}

TEST_F(WebRequestTest, PostToALocalFileIsRefused) {
    const std::string path = folder.Path("form.txt");
    WriteFile(path, "x");
    // The file exists, so the error comes from posting to a local path and not from a missing
    // file.
    const auto request = WebRequest::PostForm(path, {{"a", "b"}});
    request->Send();
    ASSERT_TRUE(WaitDone(*request));
    EXPECT_TRUE(request->isNetworkError());
}

TEST_F(WebRequestTest, OtherSchemesAreRefusedAtSend) {
    // The empty string covers a URL with neither scheme nor path. All three are turned down inside
    // Send, so isDone holds without polling and no part file appears.
    for (const std::string url : {"ftp://127.0.0.1/song.mp3", "gopher://127.0.0.1/", ""}) {
        const std::string path = folder.Path("refused.mp3");
        const auto request = WebRequest::GetToFile(url, path);
        request->Send();
        EXPECT_TRUE(request->isDone()) << url;
        EXPECT_TRUE(request->isNetworkError()) << url;
        EXPECT_FALSE(request->error().empty()) << url;
        EXPECT_FALSE(Exists(path + ".part")) << url;
    }
    const auto ftp = WebRequest::Get("ftp://127.0.0.1/song.mp3");
    ftp->Send();
    EXPECT_EQ(ftp->error(), "Unsupported URL scheme: ftp");
}

TEST_F(WebRequestTest, ADripBelowTheFloorSpeedEndsWithTheFloorNamed) {
    const std::string path = folder.Path("drip.mp3");
    const auto request = WebRequest::GetToFile(server.Url("/drip"), path);
    // The drip sends one byte every two seconds, far under a floor of 100, so the floor ends the
    // transfer although data still trickles in.
    request->SetLowSpeedLimit(100, 1.0);
    request->Send();
    // The explicit 8 seconds replace WaitUntil's default of 5, leaving room for the limit to take
    // effect.
    ASSERT_TRUE(WaitUntil([&] { return request->isDone(); }, std::chrono::seconds(8)));
    EXPECT_TRUE(request->isNetworkError());
    EXPECT_TRUE(request->isTimedOut());
    // Running into the floor also counts as a timeout; the message is what tells it apart from a
    // passed deadline.
    EXPECT_EQ(request->error(), TooSlowMessage(100, 1.0));
    EXPECT_FALSE(Exists(path));
    EXPECT_FALSE(Exists(path + ".part"));
}

TEST_F(WebRequestTest, ATransferPastItsDeadlineEndsWithTheDeadlineNamed) {
    // Fast enough for the floor, but never done.
    const auto request = WebRequest::Get(server.Url("/drip"));
    // Nothing can be slower than a floor of 0, so the timeout set next is the only limit left to
    // end this transfer.
    request->SetLowSpeedLimit(0, 0.0);
    request->SetTimeout(1.0);
    request->Send();
    ASSERT_TRUE(WaitUntil([&] { return request->isDone(); }, std::chrono::seconds(8)));
    EXPECT_TRUE(request->isTimedOut());
    EXPECT_EQ(request->error(), DeadlineMessage(1.0));
}

TEST_F(WebRequestTest, PlainHttpIsRefusedWithoutAnyRequest) {
    for (const std::string url : {"http://example.com/song.mp3", "http://127.0.0.1.example.com/a"}) {
        const auto request = WebRequest::Get(url);
        request->Send();
        EXPECT_TRUE(request->isDone()) << url;
        EXPECT_EQ(request->error(), "Plain http is refused, only https: " + url);
    }
}

TEST_F(WebRequestTest, ARedirectToPlainHttpIsRefused) {
    // Sent while loopback http was allowed; by the time the answer redirects,
    // plain http is refused, as it always is after an https address.
    const auto request = WebRequest::Get(server.Url("/held-redirect"));
    request->Send();
    // Once the handler holds the request, the check of the first address has passed, so the switch
    // below can affect only the redirect.
    ASSERT_TRUE(server.WaitForHeldRequest());
    WebUrl::AllowLoopbackHttp(false);
    server.AllowChunks(1);
    const bool done = WaitDone(*request);
    // Restored before the assertion, because a failing ASSERT_TRUE leaves the test at once and
    // would keep loopback http refused for later tests.
    WebUrl::AllowLoopbackHttp(true);
    ASSERT_TRUE(done);
    EXPECT_TRUE(request->isNetworkError());
    EXPECT_NE(request->error().find("Redirect refused: Plain http is refused"), std::string::npos) << request->error();
    EXPECT_TRUE(request->text().empty());
}

}  // namespace
}  // namespace engine::test
