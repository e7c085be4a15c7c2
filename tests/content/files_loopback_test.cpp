// The file layer against a real HTTP server on 127.0.0.1: downloads run on
// worker threads in real time while the game's frames (and with them the
// stall clock) advance only when the test runs them.
#include "content/FileExtend.h"
#include "tests/content/files_test_support.h"
#include "tests/support/LoopbackListener.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

// An HTTP server with one route for each way a download can go. Handlers run on the server's
// threads, so the state they share with the test is either atomic or guarded by lock, and changed
// wakes the handlers that wait.
class SongServer {
public:
    static constexpr std::size_t kChunk = 1000;
    static constexpr std::size_t kChunks = 8;

    SongServer() {
        // One request per connection, so that no idle connection is kept open. The routes are
        // registered before listening starts, so the first request already finds them.
        server.set_keep_alive_max_count(1);
        Routes();
        listening.Start();
    }
    // Wakes the handlers held in /stall.mid and /gated.mid before stopping, since they would
    // otherwise go on waiting. The flag is set under the lock so that a handler between its check
    // and its sleep cannot miss the change. Stopping here, in the destructor body, comes before
    // lock and changed are destroyed.
    ~SongServer() {
        {
            std::lock_guard guard(lock);
            closing = true;
        }
        changed.notify_all();
        listening.Stop();
    }

    std::string Url(const std::string& path) const { return listening.Url(path); }
    int requests() const { return requestCount.load(); }
    // Lets /gated send its first `count` chunks.
    void AllowChunks(std::size_t count) {
        {
            std::lock_guard guard(lock);
            allowed = count;
        }
        changed.notify_all();
    }

private:
    void Routes() {
        server.Get("/song.mid", [this](const httplib::Request&, httplib::Response& res) {
            ++requestCount;
            res.set_content("notes of the song", "application/octet-stream");
        });
        server.Get("/missing.mid", [this](const httplib::Request&, httplib::Response& res) {
            ++requestCount;
            res.status = 404;
            res.set_content("no such song", "text/plain");
        });
        server.Get("/short.mid", [this](const httplib::Request&, httplib::Response& res) {
            ++requestCount;
            // Promises 1000 bytes, writes 100 and returns false, which breaks off the reply; the
            // client sees a body shorter than its announced length.
            res.set_content_provider(1000, "application/octet-stream", [](size_t, size_t, httplib::DataSink& sink) {
                sink.write(std::string(100, 'x').data(), 100);
                return false;
            });
        });
        // A little, then silence until the server closes.
        server.Get("/stall.mid", [this](const httplib::Request&, httplib::Response& res) {
            ++requestCount;
            // A chunked reply announces no length, so the client cannot tell how much is still to
            // come. The handler sends 7 bytes and then blocks until the server closes.
            res.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink& sink) {
                sink.write("partial", 7);
                std::unique_lock guard(lock);
                changed.wait(guard, [this] { return closing; });
                return false;
            });
        });
        // One chunk each time the test allows one.
        server.Get("/gated.mid", [this](const httplib::Request&, httplib::Response& res) {
            ++requestCount;
            res.set_content_provider(kChunk * kChunks, "application/octet-stream",
                                     [this](size_t offset, size_t, httplib::DataSink& sink) {
                                         // The provider is called again with a growing offset. At
                                         // offset 2000 the index is 2, so it waits until three
                                         // chunks are allowed and then sends 1000 times 'c'.
                                         // Distinct letters keep the chunks apart.
                                         const std::size_t index = offset / kChunk;
                                         std::unique_lock guard(lock);
                                         changed.wait(guard, [&] { return closing || allowed > index; });
                                         if (closing) return false;
                                         const std::string chunk(kChunk, static_cast<char>('a' + index));
                                         return sink.write(chunk.data(), chunk.size());
                                     });
        });
    }

    httplib::Server server;
    // Declared after server because it is built from it, and so it is also destroyed first.
    LoopbackListener listening{server};
    std::atomic<int> requestCount{0};
    std::mutex lock;
    std::condition_variable changed;
    // Number of gated chunks that may be sent so far, a running total and not an increment. Like
    // closing, it is read and written under lock.
    std::size_t allowed = 0;
    bool closing = false;
};

// Real-time wait for the download thread, without running frames, until it
// has received `bytes` and published the progress they give (the count and
// the progress are stored one after the other).
bool WaitForBytes(std::int64_t bytes, double progress) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        // Looked up anew on each pass, because the slot may still be empty or may come to hold
        // another request. The ten-second deadline only bounds a failing run.
        const auto& web = FileExtend::request;
        if (web && web->downloadedBytes() >= bytes && web->progress() >= progress) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Waits in real time without running frames, so the game's stall clock stands still meanwhile.
bool WaitForDone() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (FileExtend::request && FileExtend::request->isDone()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

}  // namespace

// Each test gets its own server, so the request counts start at 0 and no gate or flag carries
// over.
class FilesLoopbackTest : public ContentTest {
protected:
    void ExpectNothingLeft(const std::string& name) {
        EXPECT_FALSE(Exists(DataPath(name)));
        EXPECT_FALSE(Exists(DataPath(name + ".part")));
    }

    SongServer server;
};

TEST_F(FilesLoopbackTest, CachedFileIsUsedWithoutAnyRequest) {
    WriteFile(DataPath("song_Easy.mid"), std::string("cached notes"));
    Captured<FileBytes> answer;
    Start(FileExtend::DOGet<FileBytes>(answer.Callback(), server.Url("/song.mid"), "song_Easy.mid"));
    ASSERT_TRUE(RunUntil([&] { return answer.calls > 0; }));
    EXPECT_EQ(answer.status, FileStatus::Success);
    EXPECT_EQ(Text(answer.value), "cached notes");
    EXPECT_EQ(server.requests(), 0);
}

TEST_F(FilesLoopbackTest, DownloadIsCachedAndLoaded) {
    Captured<FileBytes> answer;
    Start(FileExtend::DOGet<FileBytes>(answer.Callback(), server.Url("/song.mid"), "song_Easy.mid"));
    ASSERT_TRUE(RunUntil([&] { return answer.calls > 0; }));
    EXPECT_EQ(answer.status, FileStatus::Success);
    EXPECT_EQ(Text(answer.value), "notes of the song");
    EXPECT_EQ(ReadFile(DataPath("song_Easy.mid")), "notes of the song");
    // A single request shows that the load read the cached file instead of fetching it again.
    EXPECT_EQ(server.requests(), 1);
}

TEST_F(FilesLoopbackTest, StallOfTenSecondsTimesOutAndLeavesNothing) {
    Captured<FileBytes> answer;
    Start(FileExtend::DOGet<FileBytes>(answer.Callback(), server.Url("/stall.mid"), "stall_Easy.mid"));
    // Seven bytes are the whole of "partial". The reply has no length to work out a fraction from,
    // so any progress above zero will do. Waiting here makes sure that no data arrives once the
    // frames are running, which would restart the clock.
    ASSERT_TRUE(WaitForBytes(7, 1e-9));
    // The download thread races the routine's first step: the stall clock
    // starts there or on the next frame, so the limit ends on frame 600 or 601.
    RunFrames(599);
    EXPECT_EQ(answer.calls, 0);
    RunFrames(2);
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.status, FileStatus::TimeOut);
    ExpectNothingLeft("stall_Easy.mid");
}

TEST_F(FilesLoopbackTest, SlowButMovingDownloadSucceeds) {
    CapturedDownload answer;
    Start(FileExtend::DODownload(answer.Callback(), server.Url("/gated.mid"), "gated_Easy.mid", 1));
    // A third of a second of game time between chunks against a one second
    // limit: the whole download takes well over the limit.
    for (std::size_t chunk = 1; chunk <= SongServer::kChunks; ++chunk) {
        server.AllowChunks(chunk);
        const std::size_t received = chunk * SongServer::kChunk;
        // After chunk 3 this waits for 3000 bytes and a progress of 3000 / 8000 = 0.375, less a
        // tiny margin for rounding. Frames run only once the data is in, so a slow machine cannot
        // turn into a stall.
        ASSERT_TRUE(WaitForBytes(static_cast<std::int64_t>(received),
                                 static_cast<double>(received) / (SongServer::kChunk * SongServer::kChunks) - 1e-9));
        // Eight rounds of 20 frames make 160, well over the 60 frames of the limit, while each gap
        // is a third of it.
        RunFrames(20);
        // After the last chunk the download may finish during these frames, so the check for no
        // answer covers only the earlier rounds.
        if (chunk < SongServer::kChunks) {
            EXPECT_EQ(answer.calls, 0);
        }
    }
    // Closing the file is real time that the sped-up frames must not count as a stall.
    ASSERT_TRUE(WaitForDone());
    ASSERT_TRUE(RunUntil([&] { return answer.calls > 0; }));
    EXPECT_EQ(answer.status, FileStatus::Success);
    EXPECT_EQ(ReadFile(DataPath("gated_Easy.mid")).size(), SongServer::kChunk * SongServer::kChunks);
    EXPECT_FALSE(Exists(DataPath("gated_Easy.mid.part")));
}

TEST_F(FilesLoopbackTest, NotFoundOnTheServerIsFailAndLeavesNoFile) {
    Captured<FileBytes> answer;
    Start(FileExtend::DOGet<FileBytes>(answer.Callback(), server.Url("/missing.mid"), "missing_Easy.mid"));
    ASSERT_TRUE(RunUntil([&] { return answer.calls > 0; }));
    EXPECT_EQ(answer.status, FileStatus::Fail);
    // Only the presence of an error is checked here, not its wording.
    EXPECT_FALSE(answer.error.empty());
    ExpectNothingLeft("missing_Easy.mid");
}

// The 100 bytes that did arrive must not stay behind under either name, or a later get could take
// them for the song.
TEST_F(FilesLoopbackTest, BodyCutShortIsFailAndLeavesNoFile) {
    CapturedDownload answer;
    Start(FileExtend::DODownload(answer.Callback(), server.Url("/short.mid"), "short_Easy.mid", 10));
    ASSERT_TRUE(RunUntil([&] { return answer.calls > 0; }));
    EXPECT_EQ(answer.status, FileStatus::Fail);
    ExpectNothingLeft("short_Easy.mid");
}

// The server is up and would answer, so a request count of 0 shows that the network state was
// checked before any connection was made.
TEST_F(FilesLoopbackTest, NoNetworkIsNoInternetWithoutAnyRequest) {
    engine::Reachability::SetOverride(false);
    Captured<FileBytes> answer;
    Start(FileExtend::DOGet<FileBytes>(answer.Callback(), server.Url("/song.mid"), "song_Easy.mid"));
    ASSERT_TRUE(RunUntil([&] { return answer.calls > 0; }));
    EXPECT_EQ(answer.status, FileStatus::NoInternet);
    EXPECT_EQ(server.requests(), 0);
    ExpectNothingLeft("song_Easy.mid");
}
