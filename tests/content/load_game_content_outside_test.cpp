// The stage loader with hostile stages: an own song that points anywhere but
// at its copies in the data folder, and failures whose cause the player must
// read in the answer.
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
