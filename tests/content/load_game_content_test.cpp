// The stage loader end to end: packaged, cached and downloaded content from
// a loopback server, its fallbacks, its failures and the loading bar.
#include "content/LoadGameContent.h"
#include "content/StageAddress.h"
#include "core/DataManager.h"
#include "core/GameConfig.h"
#include "core/GameData.h"
#include "devtools/DebugMode.h"
#include "platform/net/Reachability.h"
#include "platform/net/WebUrl.h"
#include "tests/content/load_game_content_support.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

using Velora::Data::StageData;

namespace {

// Polls in real time and runs no frames, so the caller decides when the loader sees the new bytes.
// A stuck transfer ends in false after ten seconds instead of hanging the test.
bool WaitForBytes(std::int64_t bytes) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        const auto& web = FileExtend::request;
        if (web && web->downloadedBytes() >= bytes && web->progress() > 0.0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

}  // namespace

// The track names no addresses, so song and notes are looked up in the packaged resources as
// song_Easy, the stage id plus the mode. The request count of 0 proves that this route leaves the
// network alone.
TEST_F(LoadGameContentTest, PackagedStageIsReadyOnlyAfterInitAndAFullBar) {
    PackageAudio("song_Easy");
    PackageNotes("song_Easy");
    const StagePtr stage = Stage("song", {Track(LevelMode::Easy)});
    LoadToAnswer(stage);
    EXPECT_EQ(answer.status, FileStatus::Success) << answer.message;
    EXPECT_EQ(answer.message, "");
    EXPECT_EQ(answer.state, GameState::Ready);
    EXPECT_GE(answer.bar, 1.0f);
    ASSERT_NE(LoadGameContent::audioClip, nullptr);
    EXPECT_EQ(MusicManager::AudioClip(), LoadGameContent::audioClip);
    EXPECT_EQ(LoadGameContent::notes.size(), 13u);
    EXPECT_EQ(MidiHelper::NoteDatas().size(), 13u);
    EXPECT_EQ(server.requests(), 0);
    EXPECT_TRUE(HasLog("Load Content Game In: 0s"));
    EXPECT_EQ(EventCount("load_in_to_game"), 1);
}

// Cached files are found by stage id and mode, not by address. The server has nothing to serve
// under either address, so a loader that skipped the cache would fail on the status too.
TEST_F(LoadGameContentTest, CachedStageMakesNoRequest) {
    WriteFile(DataPath("song_Easy.mp3"), SongAudio());
    WriteFile(DataPath("song_Easy.mid"), SongNotes());
    LoadToAnswer(Stage("song", {Track(LevelMode::Easy, server.Url("/song.mp3"), server.Url("/song.mid"))}));
    EXPECT_EQ(answer.status, FileStatus::Success) << answer.message;
    EXPECT_EQ(server.requests(), 0);
}

TEST_F(LoadGameContentTest, DownloadedStageIsCachedForTheNextLoad) {
    server.Serve("/song.mp3", SongAudio());
    server.Serve("/song.mid", SongNotes());
    const StagePtr stage = Stage("song", {Track(LevelMode::Easy, server.Url("/song.mp3"), server.Url("/song.mid"))});
    LoadToAnswer(stage);
    ASSERT_EQ(answer.status, FileStatus::Success) << answer.message;
    EXPECT_EQ(server.requests(), 2);
    EXPECT_EQ(ReadFile(DataPath("song_Easy.mp3")), SongAudio());
    EXPECT_EQ(ReadFile(DataPath("song_Easy.mid")), SongNotes());

    // Forgetting the clip makes the second load read the cache, not the player's memory.
    MusicManager::RemoveClip();
    // The first load ended in Ready, so the loading state is entered again. Clearing the old
    // answer makes sure that the checks below read the second load's result.
    GameStateManager::LoadGame();
    answer = {};
    LoadToAnswer(stage);
    EXPECT_EQ(answer.status, FileStatus::Success) << answer.message;
    EXPECT_EQ(server.requests(), 2);
}

struct HardAudioCase {
    std::string name;
    bool corruptCache;
};

// A failed Hard song switches the run to the Easy track as a whole, notes included. The Hard
// addresses are not served, so without a usable cached file the song cannot be had.
TEST_F(LoadGameContentTest, HardAudioFailureFallsBackToEasyForThisRunOnly) {
    for (const HardAudioCase& c : {HardAudioCase{"404", false}, HardAudioCase{"corrupt cache", true}}) {
        SCOPED_TRACE(c.name);
        // The first case leaves the Easy files in the cache; without a clean folder the second
        // could pass on those.
        std::filesystem::remove_all(dataDir());
        std::filesystem::create_directories(dataDir());
        if (c.corruptCache) WriteFile(DataPath("song_Hard.mp3"), std::string("not a song"));
        server.Serve("/easy.mp3", SongAudio());
        server.Serve("/easy.mid", SongNotes());
        const StagePtr stage = Stage("song",
                                     {Track(LevelMode::Easy, server.Url("/easy.mp3"), server.Url("/easy.mid")),
                                      Track(LevelMode::Hard, server.Url("/hard.mp3"), server.Url("/hard.mid"))},
                                     LevelMode::Hard);
        MusicManager::RemoveClip();
        GameStateManager::LoadGame();
        answer = {};
        // Events add up over both rounds, so the check is on the difference of one.
        const int failuresBefore = EventCount("load_game_content_fail");
        LoadToAnswer(stage);
        EXPECT_EQ(answer.status, FileStatus::Success) << answer.message;
        EXPECT_EQ(EventCount("load_game_content_fail"), failuresBefore + 1);
        // Neither the broken file nor a partial download may stay under the Hard name, or a later
        // load could take it for a cached song.
        EXPECT_FALSE(Exists(DataPath("song_Hard.mp3")));
        EXPECT_FALSE(Exists(DataPath("song_Hard.mp3.part")));
        EXPECT_TRUE(Exists(DataPath("song_Easy.mp3")));
        EXPECT_TRUE(Exists(DataPath("song_Easy.mid"))) << "the Easy track's notes go with the Easy song";
        EXPECT_EQ(MusicManager::AudioClip()->name(), "song_Easy");
        // playStage answers Easy while stage still answers Hard, so the two cannot be the same
        // object: the switch must not be made on the caller's stage.
        EXPECT_EQ(LoadGameContent::playStage->levelMode(), LevelMode::Easy);
        // The stage that is saved keeps the player's choice.
        EXPECT_EQ(stage->levelMode(), LevelMode::Hard);
        EXPECT_EQ(stage->track()->levelMode(), LevelMode::Hard);
    }
}

// The audio is packaged, so only the notes can stall. The wait limit of 60 seconds must stay above
// the stall limit, or the test would give up before the loader does.
TEST_F(LoadGameContentTest, StalledDownloadTimesOutWithTheBarRolledBack) {
    PackageAudio("song_Easy");
    server.ServeStalled("/stall.mid");
    // Downloads count real time: this waits out the ten-second stall limit.
    LoadToAnswer(Stage("song", {Track(LevelMode::Easy, "", server.Url("/stall.mid"))}), 60.0);
    EXPECT_TRUE(HasLogContaining("DODownloadFile -> TimeOut"));
    // The packaged fall-back by the bare id is missing as well.
    EXPECT_EQ(answer.status, FileStatus::NotFound);
    // The player's message names the time-out, not only the fall-back's miss.
    EXPECT_EQ(answer.message, "Download timed out: no progress for 10 s; packaged notes: Not found\n" +
                                  server.Url("/stall.mid"));
    // The bar must lose what the audio step had gained, and the aborted download must leave
    // neither a finished nor a partial file behind.
    EXPECT_LE(answer.bar, 0.0f);
    EXPECT_FALSE(Exists(DataPath("song_Easy.mid")));
    EXPECT_FALSE(Exists(DataPath("song_Easy.mid.part")));
    EXPECT_NE(GameStateManager::CurrentState(), GameState::Init);
}

// The override reports no network although the loopback server is up. The message carries the
// song's address and not the notes', because the audio step comes first and ends the load.
TEST_F(LoadGameContentTest, NoNetworkAnswersNoInternetWithoutARequest) {
    engine::Reachability::SetOverride(false);
    LoadToAnswer(Stage("song", {Track(LevelMode::Easy, server.Url("/song.mp3"), server.Url("/song.mid"))}));
    EXPECT_EQ(answer.status, FileStatus::NoInternet);
    EXPECT_EQ(answer.message, "No Internet\n" + server.Url("/song.mp3"));
    EXPECT_EQ(server.requests(), 0);
    EXPECT_LE(answer.bar, 0.0f);
}

// The stage asks for Expert but has only an Easy track. The Easy song is packaged on purpose: a
// clip that is still null proves that the track is checked before the audio step and that Easy
// does not step in here.
TEST_F(LoadGameContentTest, StageWithoutATrackForItsModeFailsWithoutTouchingTheAudio) {
    PackageAudio("song_Easy");
    const StagePtr stage = Stage("song", {Track(LevelMode::Easy)}, LevelMode::Expert);
    LoadToAnswer(stage);
    EXPECT_EQ(answer.status, FileStatus::NotFound);
    EXPECT_EQ(answer.message, "Song song/nTrack not found");
    EXPECT_LE(answer.bar, 0.0f);
    EXPECT_EQ(MusicManager::AudioClip(), nullptr);
    EXPECT_EQ(UIToast::CurrentText(), "");
}

// The gated server hands out each body chunk by chunk, so the test decides how far a transfer is
// when the bar is read. The song must stay within 0.1 to 0.7 and the notes within 0.7 to 0.8, so
// the second step takes over without the bar falling back.
TEST_F(LoadGameContentTest, BarMovesThroughTheAudioThenTheNotesBand) {
    const std::string audio = SongAudio();
    const std::string midi = SongNotes();
    constexpr std::size_t midiChunk = 16;
    server.ServeGated("/song.mp3", audio);
    server.ServeGated("/song.mid", midi, midiChunk);
    Start(Stage("song", {Track(LevelMode::Easy, server.Url("/song.mp3"), server.Url("/song.mid"))}));
    // Lets the body through a few chunks at a time and reads the bar while the step runs.
    const auto follow = [&](const std::string& path, const std::string& body, std::size_t chunkSize,
                            FileStatus& status) {
        std::vector<float> bars;
        // Rounds up, so a short last chunk counts. A body of 100 bytes in chunks of 16 gives (100
        // + 15) / 16 = 7, and the bar is read after chunks 1, 3 and 5, at 16, 48 and 80 bytes. The
        // last chunk is held back so that the step cannot finish during the sampling.
        const std::size_t chunks = (body.size() + chunkSize - 1) / chunkSize;
        for (std::size_t chunk = 1; chunk < chunks; chunk += 2) {
            server.Allow(path, chunk);
            EXPECT_TRUE(WaitForBytes(static_cast<std::int64_t>(chunk * chunkSize)));
            // One frame lets the loader carry the new progress over to the bar. A sample taken
            // after the step has left Download is dropped, since it would not belong to this band.
            RunFrames(1);
            if (status == FileStatus::Download) bars.push_back(UILoadGame::currentProcess);
        }
        server.Allow(path, chunks);
        return bars;
    };
    // The request has to exist first: WaitForBytes runs no frames and would wait for it in vain.
    ASSERT_TRUE(RunUntil([] { return FileExtend::request != nullptr; }));
    const std::vector<float> audioBars =
        follow("/song.mp3", audio, LoopbackServer::Chunk, LoadGameContent::loadAudioStatus);
    // Waiting for the notes' own status keeps the second round from measuring the song's request,
    // which sat in the same static pointer.
    ASSERT_TRUE(RunUntil([] { return LoadGameContent::loadMidiStatus == FileStatus::Download; }));
    const std::vector<float> midiBars = follow("/song.mid", midi, midiChunk, LoadGameContent::loadMidiStatus);
    ASSERT_TRUE(RunUntil([&] { return answer.calls > 0; }));
    EXPECT_EQ(answer.status, FileStatus::Success) << answer.message;
    EXPECT_GE(answer.bar, 1.0f);

    ASSERT_GE(audioBars.size(), 3u);
    EXPECT_GE(*std::min_element(audioBars.begin(), audioBars.end()), 0.1f);
    EXPECT_LE(*std::max_element(audioBars.begin(), audioBars.end()), 0.7f);
    EXPECT_TRUE(std::is_sorted(audioBars.begin(), audioBars.end()));
    // A bar that stands still would pass is_sorted, so the last sample must also be greater than
    // the first.
    EXPECT_LT(audioBars.front(), audioBars.back());
    ASSERT_GE(midiBars.size(), 1u);
    EXPECT_GE(*std::min_element(midiBars.begin(), midiBars.end()), 0.7f);
    EXPECT_LE(*std::max_element(midiBars.begin(), midiBars.end()), 0.8f);
}

// The first load is in the middle of its clip swap when the second one starts. The swap still
// finishes, but it must not touch the second load's status, clip or stage, and the first caller
// gets no answer.
TEST_F(LoadGameContentTest, LateCallbackOfAnAbandonedLoadNeverWritesIntoTheNextLoad) {
    PackageAudio("first_Easy");
    PackageNotes("first_Easy");
    server.ServeGated("/second.mp3", SongAudio());
    // The menu song plays on, so the first load's clip swap has to wait for a fade-out.
    MusicManager::SetAudioClip(ToneClip("menu", 40.0));
    engine::AudioSource* source = MusicManager::AudioSourceReal();
    source->SetClip(MusicManager::AudioClip());
    bool menuPlays = true;
    // Plays the part of a menu that keeps its song going: the source is restarted whenever it has
    // stopped, until menuPlays is cleared. So there is a song to fade out when the swap comes.
    engine::Application::Instance().AddSystem(engine::FrameStage::Input, [&] {
        if (!menuPlays || source->isPlaying()) return;
        source->SetVolume(0.75f);
        source->Play();
    });
    LoadAnswer first;
    LoadGameContent::PrepairDataToPlay(Stage("first", {Track(LevelMode::Easy)}), first.Callback());
    ASSERT_TRUE(RunUntil([&] { return engine::TweenManager::IsTweening(music); }));
    // Cleared once the fade has begun; otherwise the system above would start the song again as
    // soon as the fade stops it.
    menuPlays = false;
    ASSERT_EQ(MusicManager::AudioClip()->name(), "menu");

    // No chunk of this song is ever allowed, so the second load has to stay in Download. Any other
    // status below would come from the first load.
    Start(Stage("second", {Track(LevelMode::Easy, server.Url("/second.mp3"))}));
    ASSERT_TRUE(RunUntil([] { return MusicManager::AudioClip()->name() == "first_Easy"; }))
        << "the first load's clip swap ends during the second load";
    RunFrames(10);
    EXPECT_EQ(first.calls, 0);
    EXPECT_EQ(answer.calls, 0);
    EXPECT_EQ(LoadGameContent::loadAudioStatus, FileStatus::Download);
    EXPECT_EQ(LoadGameContent::audioClip, nullptr);
    EXPECT_EQ(LoadGameContent::playStage->id, "second");
}

// The game goes back to idle before any byte of the notes is let through, so it is the change of
// state that ends the wait. The caller still gets an answer, reported as TimeOut.
TEST_F(LoadGameContentTest, ReturningToTheMenuDuringTheNoteWaitEndsWithTimeOut) {
    PackageAudio("song_Easy");
    server.ServeGated("/song.mid", SongNotes());
    Start(Stage("song", {Track(LevelMode::Easy, "", server.Url("/song.mid"))}));
    ASSERT_TRUE(RunUntil([] { return LoadGameContent::loadMidiStatus == FileStatus::Download; }));
    GameStateManager::Idle();
    server.Allow("/song.mid", 1);
    ASSERT_TRUE(RunUntil([&] { return answer.calls > 0; }));
    EXPECT_EQ(answer.status, FileStatus::TimeOut);
    EXPECT_EQ(answer.message, "Load midi content timeout\n" + server.Url("/song.mid"));
    // The player has left: no packaged fall-back is tried.
    EXPECT_FALSE(HasLogContaining("Try loadMidi resource file"));
}

// The notes are packaged as song, without the mode, so only the last fall-back can find them.
// Success shows the whole chain: broken cached file, deletion, then the bare id.
TEST_F(LoadGameContentTest, BrokenCachedNotesAreDeletedAndThePackagedFileByTheBareIdServes) {
    PackageAudio("song_Easy");
    PackageNotes("song");
    WriteFile(DataPath("song_Easy.mid"), std::string("not a midi file"));
    LoadToAnswer(Stage("song", {Track(LevelMode::Easy, "", server.Url("/song.mid"))}));
    EXPECT_EQ(answer.status, FileStatus::Success) << answer.message;
    EXPECT_FALSE(Exists(DataPath("song_Easy.mid")));
    EXPECT_EQ(LoadGameContent::notes.size(), 13u);
    EXPECT_EQ(EventCount("load_game_content_fail"), 1);
}

TEST_F(LoadGameContentTest, MissingNotesFailWithTheirAddress) {
    PackageAudio("song_Easy");
    LoadToAnswer(Stage("song", {Track(LevelMode::Easy, "", server.Url("/missing.mid"))}));
    EXPECT_EQ(answer.status, FileStatus::NotFound);
    // The message joins both attempts, first the download's error and then the packaged lookup's,
    // with the address on a line of its own.
    EXPECT_EQ(answer.message, "HTTP error 404; packaged notes: Not found\n" + server.Url("/missing.mid"));
    EXPECT_EQ(EventCount("load_game_content_fail"), 2) << "the download and the packaged fall-back";
}

// Packaged files load in well under a second, as the 0s log of the first test shows, so the second
// that passes here is due to the configured minimum.
TEST_F(LoadGameContentTest, MinimumLoadingTimeHoldsTheLoadingScreen) {
    auto data = std::make_unique<GameData>();
    data->config->SetGameShowTutorialOnLoading(1.0f);
    DataManager::SetGameData(std::move(data));
    PackageAudio("song_Easy");
    PackageNotes("song_Easy");
    const double start = engine::Time::unscaledTime();
    double answeredAt = 0.0;
    LoadGameContent::PrepairDataToPlay(Stage("song", {Track(LevelMode::Easy)}), [&](FileStatus status, const std::string&) {
        EXPECT_EQ(status, FileStatus::Success);
        answeredAt = engine::Time::unscaledTime();
    });
    ASSERT_TRUE(RunUntil([&] { return answeredAt > 0.0; }));
    EXPECT_GE(answeredAt - start, 1.0);
    EXPECT_EQ(LoadGameContent::loadGameIn, 1);
}

// The files load normally and the level then does not become ready, so only the init wait can end
// the load. Time is read from the unscaled clock, because the scaled one stands still at scale 0.
TEST_F(LoadGameContentTest, LevelNeverReadyTimesOutAfterFifteenSecondsEvenWhilePaused) {
    levelBecomesReady = false;
    PackageAudio("song_Easy");
    PackageNotes("song_Easy");
    // The loader's waits count real time: a paused game still ends a hung load.
    engine::Time::SetTimeScale(0.0f);
    const double start = engine::Time::unscaledTime();
    LoadToAnswer(Stage("song", {Track(LevelMode::Easy)}));
    EXPECT_EQ(answer.status, FileStatus::TimeOut);
    EXPECT_EQ(answer.message, "Init game time out");
    EXPECT_GE(engine::Time::unscaledTime() - start, LoadGameContent::InitTimeOut);
}

// The level loader is replaced by one that returns an empty map with an error text. The load must
// end in Exception, with that text opening the player's message.
TEST_F(LoadGameContentTest, EmptyLevelPatternFailsWithTheLevelMessage) {
    LevelManager::levelLoader = [](const StageData&, bool, bool) {
        return std::make_pair(std::make_unique<LevelMap>(), std::string("Level file broken"));
    };
    PackageAudio("song_Easy");
    PackageNotes("song_Easy");
    const StagePtr stage = Stage("song", {Track(LevelMode::Easy)});
    stage->track()->urlLevel = "song_Easy";
    LoadToAnswer(stage);
    EXPECT_EQ(answer.status, FileStatus::Exception);
    EXPECT_EQ(answer.message, "Level file broken\n");
    EXPECT_NE(GameStateManager::CurrentState(), GameState::Init);
}

// The cached files hold neither a song nor notes. Success and two requests together prove that
// they were deleted and downloaded again, not read.
TEST_F(LoadGameContentTest, DeveloperModeFetchesCachedFilesAfresh) {
    DebugMode::isDebugMode = true;
    WriteFile(DataPath("song_Easy.mp3"), std::string("old song"));
    WriteFile(DataPath("song_Easy.mid"), std::string("old notes"));
    server.Serve("/song.mp3", SongAudio());
    server.Serve("/song.mid", SongNotes());
    LoadToAnswer(Stage("song", {Track(LevelMode::Easy, server.Url("/song.mp3"), server.Url("/song.mid"))}));
    // The flag is static and would carry over into later tests, so it is reset before the checks.
    DebugMode::isDebugMode = false;
    EXPECT_EQ(answer.status, FileStatus::Success) << answer.message;
    EXPECT_TRUE(HasLog("Delete file song_Easy.mp3"));
    EXPECT_TRUE(HasLog("Delete file song_Easy.mid"));
    EXPECT_EQ(server.requests(), 2);
}

// The outside file holds a proper song and the notes are packaged, so only its location can make
// the load fail.
TEST_F(LoadGameContentTest, AddressesOutsideTheGameAreRefused) {
    WriteFile(outsideDir() / "song.mp3", SongAudio());
    PackageNotes("song_Easy");
    const std::string outside = (outsideDir() / "song.mp3").string();
    LoadToAnswer(Stage("song", {Track(LevelMode::Easy, outside)}));
    EXPECT_EQ(answer.status, FileStatus::Fail);
    EXPECT_TRUE(HasLogContaining("Refused audio address of song"));
    EXPECT_EQ(LoadGameContent::audioClip, nullptr);
}

TEST(StageAddressTest, OnlyWebAddressesResourceNamesAndTheGamesOwnFilesAreAllowed) {
    engine::WebUrl::AllowLoopbackHttp(true);
    const TestFolder folder("stage-address");
    const std::filesystem::path& root = folder.path();
    engine::Paths::SetPersistentDataPath((root / "data").string());
    engine::Paths::SetResourcesPath((root / "resources").string());
    struct Case {
        std::string url;
        bool allowed;
    };
    // Several rows would fool a plain text comparison. data/../outside begins with the data
    // folder's path but leaves it, and database merely shares its first letters. An ftp address
    // with http in its path is still no web address, and song_Easy is a bare name while
    // songs/song.mid is a relative path.
    const std::vector<Case> cases = {
        {"", true},
        {"https://cdn.test/song.mp3", true},
        {"http://cdn.test/song.mid", false},
        {"http://127.0.0.1:8080/song.mid", true},
        {"ftp://cdn.test/http/song.mid", false},
        {"/songs/http/song.mid", false},
        {"song_Easy", true},
        {"..", false},
        {"C:\\songs\\song.mid", false},
        {"/etc/passwd", false},
        {"songs/song.mid", false},
        {(root / "data" / "song_Easy.mp3").string(), true},
        {"file://" + (root / "data" / "song_Easy.mp3").string(), true},
        {(root / "resources" / "tracks" / "song.mid").string(), true},
        {(root / "data" / ".." / "outside" / "song.mid").string(), false},
        {(root / "database" / "song.mid").string(), false},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(StageAddress::IsAllowed(c.url, why), c.allowed) << c.url;
        EXPECT_EQ(why.empty(), c.allowed) << c.url;
    }
    // The paths are process-wide and would otherwise point later tests into this test's folder.
    engine::Paths::Reset();
}

// Calls LoadMidi directly, without the audio step or the level init, so that the choice of the
// notes' source can be checked alone.
class LoadMidiTest : public LoadGameContentTest {
protected:
    struct Result {
        int calls = 0;
        NoteList notes;
        FileStatus status = FileStatus::Download;
        std::string error;
    };

    Result Load(const StageData& stage) {
        Result result;
        LoadGameContent::LoadMidi(stage, [&result](NoteList list, FileStatus status, std::string error) {
            ++result.calls;
            result.notes = std::move(list);
            result.status = status;
            result.error = std::move(error);
        });
        // If no answer comes, calls stays 0 and the caller's check on it fails. The three extra
        // frames let a second, unwanted callback show up in the count while result still exists.
        RunUntil([&] { return result.calls > 0; });
        RunFrames(3);
        return result;
    }
};

// An empty address leads to the package under song_Easy, a web address to a download stored as
// song_Hard, and a path in the data folder to that file under its own name. The log line tells the
// routes apart, as each returns 13 entries.
TEST_F(LoadMidiTest, NotesAloneComeFromWhereTheTrackSays) {
    PackageNotes("song_Easy");
    server.Serve("/hard.mid", SongNotes());
    WriteFile(DataPath("picked.mid"), SongNotes());
    struct Case {
        std::string name;
        StagePtr stage;
        std::string log;
    };
    const std::vector<Case> cases = {
        {"packaged by the id", Stage("song", {Track(LevelMode::Easy)}), "DoLoadMidiResource  fileName song_Easy"},
        {"download", Stage("song", {Track(LevelMode::Hard, "", server.Url("/hard.mid"))}, LevelMode::Hard),
         "DoLoadMidiOnline " + server.Url("/hard.mid") + " fileName song_Hard"},
        {"own folder", Stage("song", {Track(LevelMode::Easy, "", DataPath("picked.mid"))}),
         "DoLoadMidiLocal " + DataPath("picked.mid") + " fileName picked.mid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result result = Load(*c.stage);
        EXPECT_EQ(result.calls, 1);
        EXPECT_EQ(result.status, FileStatus::Success) << result.error;
        EXPECT_EQ(result.notes.size(), 13u);
        EXPECT_TRUE(HasLogContaining(c.log));
    }
    EXPECT_TRUE(Exists(DataPath("song_Hard.mid")));
}

TEST_F(LoadMidiTest, RefusedAddressAnswersFail) {
    const Result result = Load(*Stage("song", {Track(LevelMode::Easy, "", "/etc/song.mid")}));
    EXPECT_EQ(result.calls, 1);
    EXPECT_EQ(result.status, FileStatus::Fail);
    EXPECT_TRUE(HasLogContaining("Refused notes address of song"));
}

// No frame runs between the two calls, so the first preview is still loading when the second
// replaces it. For the same reason the toast must be up as soon as PlayMusic returns.
TEST_F(LoadGameContentTest, MenuPreviewPlaysTheSongAndClearsItsToast) {
    PackageAudio("first_Easy");
    PackageAudio("second_Easy");
    GameStateManager::Idle();
    LoadGameContent::PlayMusic(*Stage("first", {Track(LevelMode::Easy)}), false, true);
    EXPECT_EQ(UIToast::CurrentText(), "Checking music...");
    // A newer preview replaces the one still loading.
    LoadGameContent::PlayMusic(*Stage("second", {Track(LevelMode::Easy)}), false, true);
    ASSERT_TRUE(RunUntil([] { return MusicManager::IsPlaying(); }));
    RunFrames(30);
    EXPECT_EQ(MusicManager::AudioClip()->name(), "second_Easy");
    EXPECT_EQ(UIToast::CurrentText(), "");
}
