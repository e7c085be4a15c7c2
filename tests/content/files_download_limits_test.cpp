// Downloads from a misbehaving server on 127.0.0.1: a body that never ends,
// one larger than its kind may be, and bodies cut short with no length. None
// of them may be cached, and the answer says why.
#include "content/FileExtend.h"
#include "content/FileExtendDownload.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/media/MidiWriter.h"
#include "tests/content/files_test_support.h"
#include "tests/content/sound_test_support.h"
#include "tests/support/LoopbackListener.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Runs a badly behaved HTTP server on the loopback address and downloads from it through the
// game's own code, checking the status, the error text and what is left on disk. A test registers
// bodies with Serve, then calls Download, which waits for the callback, and finally checks that
// neither the file nor its ".part" remains. Bodies must be in place before the first request,
// because the server's threads read the same map. The MIDI song built here has 40 evenly spaced
// notes, so half of its bytes is clearly not a whole file.
std::string MidiSong() {
    engine::MidiWriter writer;
    const int track = writer.AddTrack();
    for (int i = 0; i < 40; ++i) writer.AddNote(track, 0, 72, 100, 480 * i, 240);
    const auto bytes = writer.Build();
    return std::string(bytes.begin(), bytes.end());
}

// Every route sends its body without a length (the end is the closed
// connection), except /huge, which announces more than a note file may be.
class RudeServer {
public:
    RudeServer() {
        // One request per connection makes the server close it after the response, and that close
        // is the only sign of the end for a body without a length.
        server.set_keep_alive_max_count(1);
        server.Get("/endless.mid", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider("application/octet-stream", [this](size_t, httplib::DataSink& sink) {
                const std::string chunk(64 * 1024, 'x');
                // Counted before the write, so the total can run one chunk of 64 KiB ahead of what
                // was really sent.
                sent += chunk.size();
                // Returning true without calling done() makes the library ask for more, so the
                // body ends only at shutdown or when the client goes away.
                return !stopping && sink.write(chunk.data(), chunk.size());
            });
        });
        server.Get("/huge.mid", [](const httplib::Request&, httplib::Response& res) {
            // Announces one byte more than the cap, the smallest length that has to be refused.
            res.set_content_provider(FileExtendDownload::maxSmallFileBytes + 1, "application/octet-stream",
                                     [](size_t, size_t length, httplib::DataSink& sink) {
                                         const std::string chunk(std::min<size_t>(length, 64 * 1024), 'x');
                                         return sink.write(chunk.data(), chunk.size());
                                     });
        });
        // Routes are tried in the order they were added, so this catch-all must come after the two
        // fixed ones.
        server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            const auto found = bodies.find(req.path);
            if (found == bodies.end()) {
                res.status = 404;
                return;
            }
            // The provider runs after this handler has returned, so it captures its own copy of
            // the body.
            const std::string body = found->second;
            res.set_content_provider("application/octet-stream", [body](size_t offset, httplib::DataSink& sink) {
                // The first call sends everything from offset 0; a later call finds the offset at
                // the end and finishes the body.
                if (offset < body.size()) return sink.write(body.data() + offset, body.size() - offset);
                sink.done();
                return true;
            });
        });
        listening.Start();
    }
    ~RudeServer() {
        // Set before stopping, so an endless body still being sent ends and does not hold a server
        // thread.
        stopping = true;
        listening.Stop();
    }
    // Set before the first request.
    void Serve(const std::string& path, std::string body) { bodies[path] = std::move(body); }
    std::string Url(const std::string& path) const { return listening.Url(path); }
    std::size_t bytesSent() const { return sent.load(); }

private:
    httplib::Server server;
    std::map<std::string, std::string> bodies;
    // Declared after the server it refers to, so it is destroyed first. The flag and counter below
    // go before it, which is why the destructor stops it explicitly while the handlers can still
    // use them.
    LoopbackListener listening{server};
    std::atomic<bool> stopping{false};
    std::atomic<std::size_t> sent{0};
};

}  // namespace

class FilesDownloadLimitsTest : public ContentTest {
protected:
    CapturedDownload Download(const std::string& path, const std::string& fileName) {
        CapturedDownload answer;
        Start(FileExtend::DODownload(answer.Callback(), server.Url(path), fileName, 10));
        // An EXPECT, because ASSERT cannot be used in a function that returns a value; after a
        // timeout the callers see an answer that was never filled in.
        EXPECT_TRUE(RunUntil([&] { return answer.calls > 0; }, 60.0));
        return answer;
    }
    void ExpectNothingCached(const std::string& name) {
        EXPECT_FALSE(Exists(DataPath(name))) << name;
        EXPECT_FALSE(Exists(DataPath(name + ".part"))) << name;
    }

    RudeServer server;
};

TEST_F(FilesDownloadLimitsTest, EachKindIsCappedByWhatItCanBe) {
    const std::int64_t small = FileExtendDownload::maxSmallFileBytes;
    const std::int64_t song = static_cast<std::int64_t>(engine::AudioDecoder::maxInputBytes);
    // The cap follows the file name: the upper-case extension counts like the lower-case one, and
    // a name without an extension gets the small cap.
    const std::pair<const char*, std::int64_t> cases[] = {
        {"song_Easy.mp3", song}, {"song_Easy.OGG", song},   {"song_Easy.mid", small},
        {"song_Easy.bin", small}, {"song_Easy.csv", small}, {"stage_list", small},
    };
    for (const auto& [name, cap] : cases) EXPECT_EQ(FileExtendDownload::MaxBytes(name), cap) << name;
    // The endless test below allows 64 MiB, so this bound keeps that limit at more than four times
    // the cap.
    EXPECT_LT(small, 16LL * 1024 * 1024) << "a few MiB";
}

TEST_F(FilesDownloadLimitsTest, AnEndlessBodyIsCutOffAtItsCapAndDeleted) {
    const CapturedDownload answer = Download("/endless.mid", "endless_Easy.mid");
    EXPECT_EQ(answer.status, FileStatus::Fail);
    EXPECT_TRUE(answer.path.empty());
    EXPECT_NE(answer.error.find(std::to_string(FileExtendDownload::maxSmallFileBytes) + " bytes"), std::string::npos)
        << answer.error;
    ExpectNothingCached("endless_Easy.mid");
    // The limit is loose because chunks already handed to the sockets count as sent although the
    // game never reads them.
    EXPECT_LT(server.bytesSent(), 64u * 1024 * 1024) << "the game stopped reading near the cap";
}

TEST_F(FilesDownloadLimitsTest, AnAnnouncedLengthPastTheCapIsRefusedWithTheCap) {
    const CapturedDownload answer = Download("/huge.mid", "huge_Easy.mid");
    EXPECT_EQ(answer.status, FileStatus::Fail);
    EXPECT_NE(answer.error.find(std::to_string(FileExtendDownload::maxSmallFileBytes) + " bytes"), std::string::npos)
        << answer.error;
    ExpectNothingCached("huge_Easy.mid");
}

TEST_F(FilesDownloadLimitsTest, ANoteFileCutShortWithoutALengthIsNeverCached) {
    const std::string whole = MidiSong();
    server.Serve("/cut.mid", whole.substr(0, whole.size() / 2));
    // The whole song also arrives without a length, so its success shows that the cut one is
    // refused for its content and not for the missing length.
    server.Serve("/whole.mid", whole);
    const CapturedDownload cut = Download("/cut.mid", "cut_Easy.mid");
    EXPECT_EQ(cut.status, FileStatus::Fail);
    EXPECT_NE(cut.error.find("Body of unknown length refused: the note file does not read whole"), std::string::npos)
        << cut.error;
    ExpectNothingCached("cut_Easy.mid");
    const CapturedDownload kept = Download("/whole.mid", "whole_Easy.mid");
    EXPECT_EQ(kept.status, FileStatus::Success) << kept.error;
    EXPECT_EQ(ReadFile(DataPath("whole_Easy.mid")), whole);
}

TEST_F(FilesDownloadLimitsTest, ASongCutShortWithoutALengthIsNeverCached) {
    const std::string whole = ToneMp3(40.0);
    // An empty result means there is no encoder to make the test song with, so there is nothing to
    // check.
    if (whole.empty()) GTEST_SKIP() << "this libsndfile writes no MP3";
    // A third of a 40-second tone is roughly 13 seconds of sound. Its frames can still be decoded,
    // so the refusal expected below speaks of what the song decodes to.
    server.Serve("/cut.mp3", whole.substr(0, whole.size() / 3));
    server.Serve("/whole.mp3", whole);
    const CapturedDownload cut = Download("/cut.mp3", "cut_Easy.mp3");
    EXPECT_EQ(cut.status, FileStatus::Fail);
    EXPECT_NE(cut.error.find("Body of unknown length refused: the song decodes to"), std::string::npos) << cut.error;
    ExpectNothingCached("cut_Easy.mp3");
    const CapturedDownload kept = Download("/whole.mp3", "whole_Easy.mp3");
    EXPECT_EQ(kept.status, FileStatus::Success) << kept.error;
    EXPECT_TRUE(Exists(DataPath("whole_Easy.mp3")));
}
