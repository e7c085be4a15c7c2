/*
 * Runs FileExtend's download and cached-get routines against scripted transports and checks the
 * status, path, error, log lines and files that each one leaves. A test routes an address to a
 * canned reply, starts the routine, then runs frames; both the data and the stall clock move with
 * those frames, so limits can be checked as frame counts at 60 frames to the game second. The
 * downloads write to a ".part" file beside the final name, and a failed one must leave neither.
 * The cached get builds on the download: it loads a file that is already there, otherwise
 * downloads first and then loads.
 */
#include "content/FileExtend.h"
#include "platform/engine/Log.h"
#include "platform/net/IWebTransport.h"
#include "platform/net/WebTransfer.h"
#include "tests/content/files_test_support.h"

#include <gtest/gtest.h>

namespace {

// Answers every request with `chunks` chunks of 100 bytes, one every
// `framesPerChunk` pumps: a slow download that never stops moving.
class SlowWeb : public engine::IWebTransport {
public:
    // Both counts must be at least 1: Pump takes a remainder by framesPerChunk, and a transfer
    // finishes when its sent count, already raised to 1 or more, equals chunks.
    SlowWeb(int chunks, int framesPerChunk) : chunks(chunks), framesPerChunk(framesPerChunk) {}

    // Announces the full length up front, for example 10 chunks as 1000 bytes, and queues the
    // transfer; the data itself comes later, from Pump. A transfer that does not open is not
    // queued, yet the request still counts as taken.
    bool Start(const std::shared_ptr<engine::WebTransfer>& transfer, const engine::WebUrl&) override {
        if (!transfer->Open()) return true;
        transfer->OnResponse(200, static_cast<std::int64_t>(chunks) * 100);
        running.push_back({transfer, 0, 0});
        return true;
    }
    void Pump() override {
        for (Run& run : running) {
            // The isDone test comes first, so the frame counter of a finished transfer stands
            // still. With framesPerChunk 30 the counter passes 1 to 29 without data and sends a
            // chunk at 30, 60, 90 and so on.
            if (run.transfer->isDone() || ++run.frames % framesPerChunk != 0) continue;
            const std::string chunk(100, 'x');
            run.transfer->OnData(chunk.data(), chunk.size());
            // Finishes in the same pump as the last chunk, when the bytes sent equal the announced
            // length.
            if (++run.sent == chunks) run.transfer->Finish();
        }
    }

private:
    // One transfer in progress. The shared pointer keeps it alive between pumps, sent counts
    // chunks rather than bytes, and frames counts pumps.
    struct Run {
        std::shared_ptr<engine::WebTransfer> transfer;
        int sent;
        int frames;
    };
    int chunks;
    int framesPerChunk;
    std::vector<Run> running;
};

// Builds a reply that delivers one chunk and then goes silent without ending. The announced length
// should exceed the chunk, as with "abc" against 100, so that the body is plainly unfinished.
engine::FakeWeb::Reply Stalling(std::string firstChunk, std::int64_t announced) {
    engine::FakeWeb::Reply reply;
    reply.chunks = {std::move(firstChunk)};
    reply.stall = true;
    reply.contentLength = announced;
    return reply;
}

}  // namespace

class FilesDownloadTest : public ContentTest {
protected:
    CapturedDownload download;

    // timeOut is in seconds of game time and limits the gap between arriving data, not the whole
    // download. Start runs the routine's first step at once, so an answer that needs no request is
    // already in download when this returns.
    void StartDownload(const std::string& url, const std::string& name, int timeOut = 10) {
        Start(FileExtend::DODownload(download.Callback(), url, name, timeOut));
    }
    // Checks the final name and the ".part" name, since a failed download could leave its data
    // under either.
    void ExpectNothingLeft(const std::string& name) {
        EXPECT_FALSE(Exists(DataPath(name)));
        EXPECT_FALSE(Exists(DataPath(name + ".part")));
    }
};

TEST_F(FilesDownloadTest, CachedFileAnswersAtOnceWithoutARequest) {
    auto web = InstallFakeWeb();
    WriteFile(DataPath("song_Easy.mp3"), std::string("cached"));
    StartDownload("http://cdn.test/song.mp3", "song_Easy.mp3");
    EXPECT_EQ(download.calls, 1);
    EXPECT_EQ(download.status, FileStatus::Success);
    EXPECT_EQ(download.path, DataPath("song_Easy.mp3"));
    // The extra frames would bring out a second answer or a late request.
    RunFrames(3);
    EXPECT_EQ(download.calls, 1);
    EXPECT_TRUE(web->sent().empty());
}

// One rejected call: the arguments and the log line it must produce.
struct BadArguments {
    std::string url;
    std::string name;
    std::string log;
};

// The third case has a valid address and a name that is not empty, but the name climbs out of the
// data folder with "../", which must be refused before anything is requested.
TEST_F(FilesDownloadTest, MissingNameOrAddressFailsWithoutARequest) {
    auto web = InstallFakeWeb();
    const std::vector<BadArguments> cases = {
        {"http://cdn.test/a.mid", "", "[FileHelper] DODownloadFile: fileName is Null or empty"},
        {"", "a.mid", "[FileHelper] DODownloadFile: url is Null or empty"},
        {"http://cdn.test/a.mid", "../a.mid", "[FileHelper] DODownloadFile: fileName is not a safe file name: ../a.mid"},
    };
    for (const BadArguments& c : cases) {
        // Clears the previous answer; otherwise the call count would reach 2 in the second case
        // and an old status could pass for a new one.
        download = {};
        StartDownload(c.url, c.name);
        EXPECT_EQ(download.calls, 1);
        EXPECT_EQ(download.status, FileStatus::Fail);
        EXPECT_TRUE(download.path.empty());
        EXPECT_TRUE(HasLog(c.log)) << c.log;
    }
    RunFrames(2);
    EXPECT_TRUE(web->sent().empty());
}

// Four two-byte chunks spread the download over several frames, so progress can be seen rising and
// the pieces can be checked to join in order.
TEST_F(FilesDownloadTest, DownloadFillsTheCacheAndReportsProgressEachFrame) {
    auto web = InstallFakeWeb();
    engine::FakeWeb::Reply reply;
    reply.chunks = {"ab", "cd", "ef", "gh"};
    web->Route("http://cdn.test/song.mid", reply);
    std::vector<float> progress;
    // Declared after progress, so it is destroyed before the vector that its lambda refers to.
    const engine::Subscription listening = FileExtend::OnProcessChanged.Add([&](float p) { progress.push_back(p); });
    StartDownload("http://cdn.test/song.mid", "song_Easy.mid");
    ASSERT_TRUE(RunUntil([&] { return download.calls > 0; }));
    EXPECT_EQ(download.status, FileStatus::Success);
    EXPECT_EQ(download.path, DataPath("song_Easy.mid"));
    EXPECT_EQ(ReadFile(DataPath("song_Easy.mid")), "abcdefgh");
    EXPECT_FALSE(Exists(DataPath("song_Easy.mid.part")));
    EXPECT_TRUE(HasLog("[FileHelper] DODownloadFile->url: http://cdn.test/song.mid"));
    EXPECT_TRUE(HasLog("Successfully downloaded and saved to " + DataPath("song_Easy.mid") +
                       "\n url: http://cdn.test/song.mid"));
    ASSERT_GE(progress.size(), 3u);
    // Equal neighbours count as sorted, so a frame that brings no new data may repeat the last
    // value.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_GT(progress.back(), 0.0f);
    // Completion is told by the callback, not by a progress of 1: the last value reported stays
    // below it.
    EXPECT_LT(progress.back(), 1.0f);
}

TEST_F(FilesDownloadTest, StallTimesOutAfterExactlyTheLimitAndLeavesNothing) {
    auto web = InstallFakeWeb();
    web->Route("http://cdn.test/stall", Stalling("abc", 100));
    StartDownload("http://cdn.test/stall", "stall.mid", 1);
    RunFrames(1);  // the only chunk arrives: the stall clock starts here
    EXPECT_TRUE(Exists(DataPath("stall.mid.part")));
    // One second is 60 frames. The clock starts on the frame that brought the chunk, so after 59
    // more there must be no answer yet, and the 60th has to bring the timeout.
    RunFrames(59);
    EXPECT_EQ(download.calls, 0);
    RunFrames(1);
    EXPECT_EQ(download.calls, 1);
    EXPECT_EQ(download.status, FileStatus::TimeOut);
    EXPECT_TRUE(download.path.empty());
    EXPECT_TRUE(HasLog("[FileHelper] DODownloadFile -> TimeOut: " + DataPath("stall.mid")));
    ExpectNothingLeft("stall.mid");
}

// The cached get takes no limit from its caller, so this pins the built-in one. The chunk arrives
// on frame 1 and 10 seconds are 600 frames, which puts the timeout on frame 601: none after 600
// frames, one after the next.
TEST_F(FilesDownloadTest, CachedGetGivesAStallTenSecondsOfGameTime) {
    auto web = InstallFakeWeb();
    web->Route("http://cdn.test/stall", Stalling("abc", 100));
    Captured<FileBytes> answer;
    Start(FileExtend::DOGet<FileBytes>(answer.Callback(), "http://cdn.test/stall", "stall.mid"));
    RunFrames(600);
    EXPECT_EQ(answer.calls, 0);
    RunFrames(1);
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.status, FileStatus::TimeOut);
    ExpectNothingLeft("stall.mid");
}

TEST_F(FilesDownloadTest, SlowButMovingDownloadNeverTimesOut) {
    // A chunk every half second for five seconds against a one second limit.
    engine::WebRequest::SetTransport(std::make_shared<SlowWeb>(10, 30));
    // SlowWeb sends data only from Pump, and this test does not go through InstallFakeWeb, so it
    // registers the pumping itself.
    engine::Application::Instance().AddSystem(engine::FrameStage::Input, [] { engine::WebRequest::PumpAll(); });
    StartDownload("http://cdn.test/slow", "slow.mid", 1);
    // Ten chunks 30 frames apart take 300 frames, five times the 60-frame limit, while each gap is
    // only half of it. The remaining 100 frames leave room for the finish.
    RunFrames(400);
    EXPECT_EQ(download.calls, 1);
    EXPECT_EQ(download.status, FileStatus::Success);
    EXPECT_EQ(ReadFile(DataPath("slow.mid")).size(), 1000u);
}

// The error reply has a body, which must not end up in the cache as if it were the song.
TEST_F(FilesDownloadTest, HttpErrorIsFailAndLeavesNoFile) {
    auto web = InstallFakeWeb();
    web->Route("http://cdn.test/missing", engine::FakeWeb::Body("no such song", 404));
    StartDownload("http://cdn.test/missing", "missing.mid");
    ASSERT_TRUE(RunUntil([&] { return download.calls > 0; }));
    EXPECT_EQ(download.status, FileStatus::Fail);
    EXPECT_EQ(download.error, "HTTP error 404");
    EXPECT_TRUE(HasLog("[FileHelper] DODownloadFile -> request error: HTTP error 404 http://cdn.test/missing"));
    ExpectNothingLeft("missing.mid");
}

TEST_F(FilesDownloadTest, BrokenConnectionIsFailNotTimeOut) {
    auto web = InstallFakeWeb();
    engine::FakeWeb::Reply cut;
    // Four bytes arrive where ten are announced, and the reply then ends instead of stalling. That
    // has to count as a failure at once, without waiting for the limit.
    cut.chunks = {"half"};
    cut.contentLength = 10;
    web->Route("http://cdn.test/cut", cut);
    web->Route("http://cdn.test/reset", engine::FakeWeb::Failure("connection reset"));
    // Both rounds use the same file name, so a file left by the first would answer the second from
    // the cache and hide its failure.
    for (const std::string url : {"http://cdn.test/cut", "http://cdn.test/reset"}) {
        download = {};
        StartDownload(url, "song.mid");
        ASSERT_TRUE(RunUntil([&] { return download.calls > 0; }));
        EXPECT_EQ(download.status, FileStatus::Fail) << url;
        EXPECT_FALSE(download.error.empty());
        ExpectNothingLeft("song.mid");
    }
}

// Pins the order of the checks: the cache is looked at before the network, so a cached file is
// served offline and only a file that would need a request gets NoInternet.
TEST_F(FilesDownloadTest, NoNetworkAnswersNoInternetButTheCacheStillServes) {
    auto web = InstallFakeWeb();
    engine::Reachability::SetOverride(false);
    StartDownload("https://cdn.test/song.mid", "song.mid");
    EXPECT_EQ(download.calls, 1);
    EXPECT_EQ(download.status, FileStatus::NoInternet);
    WriteFile(DataPath("cached.mid"), std::string("x"));
    download = {};
    StartDownload("http://cdn.test/cached.mid", "cached.mid");
    EXPECT_EQ(download.status, FileStatus::Success);
    RunFrames(2);
    EXPECT_TRUE(web->sent().empty());
}

// Unlike a cached DODownload, which only reports the path, the cached get also has to read the
// file, so the answer is awaited over frames.
TEST_F(FilesDownloadTest, CachedGetLoadsACachedFileWithoutDownloading) {
    auto web = InstallFakeWeb();
    WriteFile(DataPath("song_Easy.mid"), std::string("cached notes"));
    Captured<FileBytes> answer;
    Start(FileExtend::DOGet<FileBytes>(answer.Callback(), "http://cdn.test/song.mid", "song_Easy.mid"));
    ASSERT_TRUE(RunUntil([&] { return answer.calls > 0; }));
    EXPECT_EQ(answer.status, FileStatus::Success);
    EXPECT_EQ(Text(answer.value), "cached notes");
    EXPECT_TRUE(HasLog("[FileHelper] DOGet: song_Easy.mid is exit -> load"));
    EXPECT_TRUE(web->sent().empty());
}

// Runs a good and a failing get side by side, each with its own capture, to show that their
// answers do not mix and that the download's error text reaches the caller unchanged.
TEST_F(FilesDownloadTest, CachedGetDownloadsThenLoadsAndPassesFailuresOn) {
    auto web = InstallFakeWeb();
    web->Route("http://cdn.test/song.mid", engine::FakeWeb::Body("fresh notes"));
    web->Route("http://cdn.test/gone.mid", engine::FakeWeb::Body("", 410));
    Captured<FileBytes> fresh;
    Start(FileExtend::DOGet<FileBytes>(fresh.Callback(), "http://cdn.test/song.mid", "song_Easy.mid"));
    Captured<FileBytes> gone;
    Start(FileExtend::DOGet<FileBytes>(gone.Callback(), "http://cdn.test/gone.mid", "gone_Easy.mid"));
    ASSERT_TRUE(RunUntil([&] { return fresh.calls > 0 && gone.calls > 0; }));
    RunFrames(3);
    EXPECT_EQ(fresh.calls, 1);
    EXPECT_EQ(fresh.status, FileStatus::Success);
    EXPECT_EQ(Text(fresh.value), "fresh notes");
    EXPECT_TRUE(HasLog("[FileHelper] DOGet: fileName is not exit -> download"));
    EXPECT_EQ(gone.calls, 1);
    EXPECT_EQ(gone.status, FileStatus::Fail);
    EXPECT_EQ(gone.error, "HTTP error 410");
    EXPECT_FALSE(Exists(DataPath("gone_Easy.mid")));
}

TEST_F(FilesDownloadTest, CachedGetAnswersNotFoundWhenTheDownloadedFileIsGone) {
    auto web = InstallFakeWeb();
    web->Route("http://cdn.test/song.mid", engine::FakeWeb::Body("notes"));
    const std::string path = DataPath("song_Easy.mid");
    // Something removes the file between the download's answer and the load.
    const std::uint64_t remover = engine::Log::AddSink([path](engine::LogLevel, std::string_view line) {
        // The sink runs while the success line is being logged, when the file has its final name
        // but has not been loaded yet, so the removal falls exactly between the two steps. The
        // path is captured by value and does not depend on the local variable.
        if (line.starts_with("Successfully downloaded")) std::filesystem::remove(path);
    });
    Captured<FileBytes> answer;
    Start(FileExtend::DOGet<FileBytes>(answer.Callback(), "http://cdn.test/song.mid", "song_Easy.mid"));
    ASSERT_TRUE(RunUntil([&] { return answer.calls > 0; }));
    engine::Log::RemoveSink(remover);
    RunFrames(2);
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.status, FileStatus::NotFound);
}

// FileExtend::request is a single slot for the latest download. A second start replaces what the
// slot holds but must not stop the first, which still has to write its whole file.
TEST_F(FilesDownloadTest, SeveralDownloadsRunTogetherAndTheSlotKeepsTheNewest) {
    auto web = InstallFakeWeb();
    web->Route("http://cdn.test/a", engine::FakeWeb::Reply{200, {"a1", "a2", "a3"}, "", false, std::nullopt});
    web->Route("http://cdn.test/b", engine::FakeWeb::Body("b"));
    CapturedDownload first;
    Start(FileExtend::DODownload(first.Callback(), "http://cdn.test/a", "a.mid", 10));
    // Holding the first request keeps its object alive, so a different pointer later really means
    // a different request and not a reused address.
    const std::shared_ptr<engine::WebRequest> firstRequest = FileExtend::request;
    StartDownload("http://cdn.test/b", "b.mid");
    EXPECT_NE(FileExtend::request, firstRequest);
    ASSERT_TRUE(RunUntil([&] { return first.calls > 0 && download.calls > 0; }));
    EXPECT_EQ(first.status, FileStatus::Success);
    EXPECT_EQ(download.status, FileStatus::Success);
    EXPECT_EQ(ReadFile(DataPath("a.mid")), "a1a2a3");
    // Both downloads have already answered here; aborting must still empty the slot and write its
    // log line.
    FileExtend::AbortDownload();
    EXPECT_EQ(FileExtend::request, nullptr);
    EXPECT_TRUE(HasLog("[FileHelper] AbortDownload"));
}

TEST_F(FilesDownloadTest, GetRunsOnTheInstanceAndAnswersFailWithoutIt) {
    auto web = InstallFakeWeb();
    web->Route("http://cdn.test/song.mid", engine::FakeWeb::Body("remote"));
    WriteFile(resourcesDir() / "Tracks" / "song_Easy.csv", std::string("packaged"));
    Captured<TextAssetPtr> packaged;
    // An empty address means a packaged resource, named without its extension; with an address,
    // the same call goes through the cache and the web.
    FileExtend::Get<TextAssetPtr>(packaged.Callback(), "", "Tracks/song_Easy");
    Captured<FileBytes> remote;
    FileExtend::Get<FileBytes>(remote.Callback(), "http://cdn.test/song.mid", "song_Easy.mid");
    ASSERT_TRUE(RunUntil([&] { return packaged.calls > 0 && remote.calls > 0; }));
    ASSERT_NE(packaged.value, nullptr);
    EXPECT_EQ(packaged.value->text(), "packaged");
    EXPECT_EQ(Text(remote.value), "remote");
    // Get needs the component instance to run its routine. With that gone it must answer Fail
    // straight away, because no later frame could do it, and so no frames are run before the
    // checks.
    engine::Object::DestroyImmediate(fileExtend);
    Captured<FileBytes> orphan;
    FileExtend::Get<FileBytes>(orphan.Callback(), "", "Tracks/song_Easy");
    EXPECT_EQ(orphan.calls, 1);
    EXPECT_EQ(orphan.status, FileStatus::Fail);
}
