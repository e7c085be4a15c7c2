// The stage loader with hostile stages: an own song that points anywhere but
// at its copies in the data folder, and failures whose cause the player must
// read in the answer.
#include "content/FileExtendDownload.h"
#include "tests/content/load_game_content_support.h"

#include <gtest/gtest.h>

namespace {

class LoadOwnSongTest : public LoadGameContentTest {
protected:
    StagePtr OwnSong(const std::string& mp3, const std::string& mid) {
        StagePtr stage = Stage("mine", {Track(LevelMode::Easy, mp3, mid)});
        stage->unlockType = UnlockType::Local;
        stage->midiType = MidiType::Local;
        return stage;
    }
};

}  // namespace

TEST_F(LoadOwnSongTest, AnOwnSongPlaysTheCopiesInTheDataFolder) {
    WriteFile(DataPath("mine.wav"), SongAudio());
    WriteFile(DataPath("mine.mid"), SongNotes());
    LoadToAnswer(OwnSong("file://" + DataPath("mine.wav"), DataPath("mine.mid")));
    EXPECT_EQ(answer.status, FileStatus::Success) << answer.message;
}

TEST_F(LoadOwnSongTest, AnOwnSongPointingOutsideTheGameOpensNothing) {
    // A real song and real notes outside: a loader that opened them would play.
    WriteFile(outsideDir() / "song.wav", SongAudio());
    WriteFile(outsideDir() / "song.mid", SongNotes());
    const std::string outsideMp3 = "file://" + (outsideDir() / "song.wav").string();
    const std::string outsideMid = (outsideDir() / "song.mid").string();
    WriteFile(DataPath("mine.wav"), SongAudio());
    struct Case {
        std::string name, mp3, mid, refused;
    };
    const std::vector<Case> cases = {
        {"audio outside", outsideMp3, DataPath("mine.mid"), "audio"},
        {"audio on the web", server.Url("/song.mp3"), DataPath("mine.mid"), "audio"},
        {"notes outside", "file://" + DataPath("mine.wav"), outsideMid, "notes"},
        {"system file", "file:///etc/passwd", "/etc/passwd", "audio"},
    };
    server.Serve("/song.mp3", SongAudio());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MusicManager::RemoveClip();
        GameStateManager::LoadGame();
        answer = {};
        LoadToAnswer(OwnSong(c.mp3, c.mid));
        EXPECT_NE(answer.status, FileStatus::Success);
        EXPECT_NE(answer.message.find("Address refused: an own song's file"), std::string::npos) << answer.message;
        EXPECT_TRUE(HasLogContaining("Refused " + c.refused + " address of mine"));
        EXPECT_EQ(LoadGameContent::notes.size(), 0u);
    }
    EXPECT_EQ(server.requests(), 0);
}

TEST_F(LoadGameContentTest, ASongCutShortNamesTheCheckThatRefusedIt) {
    // The first ten seconds of a song sent without a length, as a connection
    // closed too early leaves them (a WAV whose header claims no more).
    const std::string song = SongAudio();
    constexpr std::size_t header = 44;
    constexpr std::size_t tenSeconds = 10 * 1000 * 2;
    std::string audio = song.substr(0, header + tenSeconds);
    const auto put = [&audio](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) audio[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
    };
    put(4, static_cast<std::uint32_t>(audio.size() - 8));
    put(40, static_cast<std::uint32_t>(tenSeconds));
    server.Serve("/song.mid", SongNotes());
    server.ServeUnsized("/song.mp3", audio);
    LoadToAnswer(Stage("song", {Track(LevelMode::Easy, server.Url("/song.mp3"), server.Url("/song.mid"))}));
    EXPECT_EQ(answer.status, FileStatus::Fail);
    EXPECT_NE(answer.message.find("Body of unknown length refused: the song decodes to 10.00 s"), std::string::npos)
        << answer.message;
    EXPECT_FALSE(Exists(DataPath("song_Easy.mp3")));
    EXPECT_FALSE(Exists(DataPath("song_Easy.mp3.part")));
}

namespace {

// A note every second from 3 s to `last` s.
std::string NotesTo(int last) {
    engine::MidiWriter writer;
    const int track = writer.AddTrack();
    for (int second = 3; second <= last; ++second) writer.AddNote(track, 0, 72, 100, second * 960, 240);
    const auto bytes = writer.Build();
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

TEST_F(LoadGameContentTest, ASongSentWithoutALengthAndCutAtHalfIsRefusedAndNeverCached) {
    // 70 s of song under notes that run to 60 s; the server sends half of it
    // with no length and closes, which reads like a whole body of 35 s.
    const std::string whole = ToneMp3(70.0);
    if (whole.empty()) GTEST_SKIP() << "this libsndfile writes no MP3";
    server.ServeUnsized("/song.mp3", whole.substr(0, whole.size() / 2));
    server.Serve("/song.mid", NotesTo(60));
    const StagePtr stage = Stage("song", {Track(LevelMode::Easy, server.Url("/song.mp3"), server.Url("/song.mid"))});
    LoadToAnswer(stage, 30.0);
    EXPECT_EQ(answer.status, FileStatus::Fail);
    EXPECT_NE(answer.message.find("The song " + server.Url("/song.mp3") + " is cut short: it lasts 3"), std::string::npos)
        << answer.message;
    EXPECT_NE(answer.message.find("need 62.0 s"), std::string::npos) << answer.message;
    EXPECT_FALSE(Exists(DataPath("song_Easy.mp3")));
    EXPECT_FALSE(Exists(DataPath("song_Easy.mp3.part")));

    // The next load fetches again; the whole song plays.
    server.ServeUnsized("/song.mp3", whole);
    GameStateManager::LoadGame();
    answer = {};
    LoadToAnswer(stage, 30.0);
    EXPECT_EQ(answer.status, FileStatus::Success) << answer.message;
    EXPECT_TRUE(Exists(DataPath("song_Easy.mp3")));
}

TEST_F(LoadGameContentTest, ASongDrippingAByteEveryTwoSecondsEndsWithinTheSongDeadline) {
    FileExtendDownload::songLimits = {4.0, 100, 1.0};
    server.ServeDrip("/song.mp3");
    server.Serve("/song.mid", SongNotes());
    const auto started = std::chrono::steady_clock::now();
    const auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(); };
    Start(Stage("song", {Track(LevelMode::Easy, server.Url("/song.mp3"), server.Url("/song.mid"))}));
    // Frames at the real pace: the stall clock sees a byte every two seconds
    // and never ends the download; only the transfer's own caps can.
    while (answer.calls == 0 && elapsed() < 20.0) {
        RunFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    ASSERT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.status, FileStatus::TimeOut);
    EXPECT_NE(answer.message.find("Request timeout: slower than 100 bytes/s for 1 s"), std::string::npos)
        << answer.message;
    // The track's try and its Easy fall-back, each ended inside the deadline.
    EXPECT_LT(elapsed(), 2 * FileExtendDownload::songLimits.deadlineSeconds);
    EXPECT_FALSE(Exists(DataPath("song_Easy.mp3")));
    EXPECT_FALSE(Exists(DataPath("song_Easy.mp3.part")));
}
