// Level loading from the packaged resources, the download cache, a loopback
// server and local files, and the plain text download.
#include "platform/engine/Time.h"
#include "tests/level/levelio_support.h"
#include "tests/support/TestFolder.h"

#include <filesystem>

namespace {
// A reply that stalls, so that a request stays open until the caller's own time limit ends it.
engine::FakeWeb::Reply Silence() {
    engine::FakeWeb::Reply reply;
    reply.stall = true;
    return reply;
}
}  // namespace

// Adds a loopback server offering the fixture's level text. Its request counter is how the tests
// prove which source a level came from: a load from resources, cache or disk must leave it at
// zero.
class LevelLoadTest : public LevelIoTest {
protected:
    void SetUp() override {
        LevelIoTest::SetUp();
        // The base set-up has to come first, because it generates the level text the server
        // copies.
        server = std::make_unique<LevelServer>(levelText);
    }
    void TearDown() override {
        // The server stops before the base fixture is taken down, so no request is handled during
        // the rest of the clean-up.
        server.reset();
        LevelIoTest::TearDown();
    }

    // The stage id "song" and its Easy track give this name; the same file name is looked up under
    // Tracks for a packaged level.
    std::string CachePath() const { return DataPath("song_Easy.csv"); }
    // A level file leaves out the generated map's last, bonus segment.
    std::size_t Segments() const { return generated->roadDatas.size() - 1; }

    std::unique_ptr<LevelServer> server;
};

TEST_F(LevelLoadTest, PackagedLevelIsReadByTheTrackFileId) {
    WriteFile(resourcesDir() / "Tracks" / "song_Easy.csv", levelText);
    struct Case {
        std::string url;
        bool useDataResource;
    };
    // An empty address falls back to the packaged level, and the resource flag wins over an
    // address that is set. The second address serves a web page, which could not pass as a level,
    // so a correct map shows that it was not used.
    for (const Case& c : {Case{"", false}, Case{server->Url("/page.html"), true}}) {
        SetLevelUrl(c.url);
        const CapturedLevel answer = LoadLevel(c.useDataResource);
        ASSERT_TRUE(answer.map) << c.url;
        EXPECT_EQ(answer.error, "");
        ExpectSameLevel(*answer.map, *generated, Segments(), notes);
    }
    EXPECT_EQ(server->requests(), 0);
    EXPECT_TRUE(HasLog("[LevelGenerate] LoadLevelPattern from resource"));
}

TEST_F(LevelLoadTest, MissingPackagedLevelAnswersNotFound) {
    // An Easy track names no level file: its level comes from the notes, and
    // no packaged one under its id is no failure to report.
    const CapturedLevel unnamed = LoadLevel();
    EXPECT_FALSE(unnamed.map);
    EXPECT_EQ(unnamed.error, "Not found");
    // Checked before the second load, since that one does send this event. Both loads answer "Not
    // found"; only the one with a named level counts as a failure worth reporting.
    EXPECT_FALSE(HasEvent(AnalyticsManager::SentEvents(), "load_game_content_fail", "error", "levelMap Resource NULL"));
    SetLevelUrl("missing_level");
    const CapturedLevel named = LoadLevel();
    EXPECT_FALSE(named.map);
    EXPECT_EQ(named.error, "Not found");
    EXPECT_TRUE(HasEvent(AnalyticsManager::SentEvents(), "load_game_content_fail", "error", "levelMap Resource NULL"));
}

// An address with no scheme and no folder is taken as a file name under Tracks, in place of the
// one made from the stage id and mode.
TEST_F(LevelLoadTest, BareNameReadsThatPackagedLevel) {
    WriteFile(resourcesDir() / "Tracks" / "shared_level.csv", levelText);
    SetLevelUrl("shared_level");
    const CapturedLevel answer = LoadLevel();
    ASSERT_TRUE(answer.map);
    ExpectSameLevel(*answer.map, *generated, Segments(), notes);
}

TEST_F(LevelLoadTest, CachedFileIsReadWithoutAnyRequest) {
    WriteFile(CachePath(), levelText);
    // The address leads to a page that is no level, so the load can only succeed by taking the
    // cached file.
    SetLevelUrl(server->Url("/page.html"));
    const CapturedLevel answer = LoadLevel();
    ASSERT_TRUE(answer.map);
    ExpectSameLevel(*answer.map, *generated, Segments(), notes);
    EXPECT_EQ(server->requests(), 0);
    EXPECT_TRUE(HasLog("[LevelGenerate] LoadLevelPattern download and load file online --> Exists --> Load"));
}

TEST_F(LevelLoadTest, DownloadIsReadThenCachedForTheNextLoad) {
    SetLevelUrl(server->Url("/level.csv"));
    const CapturedLevel first = LoadLevel();
    ASSERT_TRUE(first.map);
    ExpectSameLevel(*first.map, *generated, Segments(), notes);
    // The cache holds the text exactly as served, so the next load parses the same input as the
    // first.
    EXPECT_EQ(ReadFile(CachePath()), levelText);
    const CapturedLevel second = LoadLevel();
    ASSERT_TRUE(second.map);
    // Still one request after two loads: the second was answered from the cache.
    EXPECT_EQ(server->requests(), 1);
}

TEST_F(LevelLoadTest, DownloadWithoutSavingLeavesNoCache) {
    SetLevelUrl(server->Url("/level.csv"));
    // The second argument turns saving off; the map must still arrive, parsed from the download
    // itself.
    const CapturedLevel answer = LoadLevel(false, false);
    ASSERT_TRUE(answer.map);
    EXPECT_FALSE(Exists(CachePath()));
}

TEST_F(LevelLoadTest, FailedDownloadsGiveNoMapAndNoCache) {
    // Two different failures with one outcome: the page arrives with a success status but does not
    // parse as a level, while the other answers 404. Neither may be cached, or each later load
    // would read the bad file instead of asking the server again.
    for (const std::string path : {"/page.html", "/missing"}) {
        SetLevelUrl(server->Url(path));
        const CapturedLevel answer = LoadLevel();
        EXPECT_FALSE(answer.map) << path;
        EXPECT_EQ(answer.error, "LoadLevelPattern download and load file online Error") << path;
        EXPECT_FALSE(Exists(CachePath())) << path;
    }
    EXPECT_TRUE(HasEvent(AnalyticsManager::SentEvents(), "load_game_content_fail", "id", "song_Easy.csv"));
    EXPECT_TRUE(
        HasEvent(AnalyticsManager::SentEvents(), "load_game_content_fail", "error", "levelMap online_download NULL"));
}

TEST_F(LevelLoadTest, UnreadableCachedFileIsDeletedAndDownloadedAgain) {
    // Recovery takes two loads. The first finds the cached file, fails to parse it, deletes it and
    // answers with an error without any request; the second finds no cache and downloads. Without
    // the deletion, the stage would stay broken for good.
    WriteFile(CachePath(), std::string("<html>saved error page</html>"));
    SetLevelUrl(server->Url("/level.csv"));
    const CapturedLevel broken = LoadLevel();
    EXPECT_FALSE(broken.map);
    EXPECT_EQ(broken.error, "LoadLevelPattern from save local file Error");
    EXPECT_FALSE(Exists(CachePath()));
    EXPECT_EQ(server->requests(), 0);

    const CapturedLevel again = LoadLevel();
    ASSERT_TRUE(again.map);
    EXPECT_EQ(server->requests(), 1);
    EXPECT_EQ(ReadFile(CachePath()), levelText);
}

TEST_F(LevelLoadTest, LocalFilesInsideTheGameFoldersAreRead) {
    const std::filesystem::path inData = dataDir() / "imports" / "mine.csv";
    const std::filesystem::path inResources = resourcesDir() / "extra" / "mine.csv";
    WriteFile(inData, levelText);
    WriteFile(inResources, levelText);
    // Covers both allowed roots as plain paths, and the data folder once more with the file scheme
    // in front.
    for (const std::string& path : {inData.string(), inResources.string(), "file://" + inData.string()}) {
        SetLevelUrl(path);
        const CapturedLevel answer = LoadLevel();
        ASSERT_TRUE(answer.map) << path;
        ExpectSameLevel(*answer.map, *generated, Segments(), notes);
    }
    EXPECT_TRUE(HasLog("[LevelGenerate] LoadLevelPattern from save local file"));
}

TEST_F(LevelLoadTest, MissingLocalFileIsAnError) {
    // This path lies inside the data folder, so it passes the address check and fails only on
    // reading. The error therefore differs from that of a refused address.
    SetLevelUrl((dataDir() / "imports" / "gone.csv").string());
    const CapturedLevel answer = LoadLevel();
    EXPECT_FALSE(answer.map);
    EXPECT_EQ(answer.error, "LoadLevelPattern from save local file Error");
    EXPECT_TRUE(HasEvent(AnalyticsManager::SentEvents(), "load_game_content_fail", "error", "levelMap Local NULL"));
}

TEST_F(LevelLoadTest, AddressesOutsideTheGameAreRefused) {
    // A readable level outside the game's folders is still refused.
    const std::filesystem::path outside = outsideDir() / "level.csv";
    WriteFile(outside, levelText);
    // This path starts with the data folder's own text but leaves it through "..", so comparing
    // the beginnings of the strings would let it in; the path has to be resolved first.
    const std::string sneaky = (dataDir() / ".." / "outside" / "level.csv").string();
    // The last two addresses contain "http" without having it as their scheme, so a search for
    // that word anywhere in the address is not enough.
    for (const std::string& url : {outside.string(), sneaky, "file://" + outside.string(), std::string("/etc/passwd"),
                                  std::string("ftp://127.0.0.1/http/level.csv"), std::string("gopher://http/x")}) {
        SetLevelUrl(url);
        const CapturedLevel answer = LoadLevel();
        EXPECT_FALSE(answer.map) << url;
        EXPECT_EQ(answer.error, "LoadLevelPattern refused the level address: " + url);
        EXPECT_TRUE(HasLogContaining("refused the level address: " + url));
    }
    EXPECT_EQ(server->requests(), 0);
}

// A scripted network that never answers: the frames need not wait for a worker.
TEST_F(LevelLoadTest, LevelDownloadTimesOutInRealTimeWhilePaused) {
    InstallFakeWeb()->Route("https://levels.test/", Silence());
    SetLevelUrl("https://levels.test/song.csv");
    // With the time scale at zero, scaled game time stands still. A limit counted in it would
    // never be reached, and a paused game would wait forever.
    engine::Time::SetTimeScale(0.0f);
    CapturedLevel answer;
    // Started by hand because the LoadLevel helper waits for the answer, while this test must look
    // before it comes. No answer at 4.9 seconds and one by 5.2 puts the limit at about five real
    // seconds.
    levelGenerate->StartRoutine(levelGenerate->LoadLevelPattern(stage, false, true, answer.Callback()));
    RunSeconds(4.9);
    EXPECT_EQ(answer.calls, 0);
    RunSeconds(0.3);
    EXPECT_EQ(answer.calls, 1);
    EXPECT_FALSE(answer.map);
    EXPECT_EQ(answer.error, "LoadLevelPattern download and load file online Error");
    EXPECT_FALSE(Exists(CachePath()));
}

TEST_F(LevelLoadTest, TextDownloadIsTrimmedAndReported) {
    CapturedText answer;
    Start(LevelGenerate::LoadTextFileOnline(server->Url("/list.csv"), answer.Callback()));
    ASSERT_TRUE(RunUntil([&] { return answer.calls > 0; }));
    ASSERT_TRUE(answer.text);
    // The served body has blanks and line breaks around it. Only the two ends are trimmed; the
    // break between the rows must stay, as it separates them.
    EXPECT_EQ(*answer.text, "index,id\n0,song");
    EXPECT_TRUE(HasEvent(AppServicesHelper::SentEvents(), "download_success", "url", server->Url("/list.csv")));
}

// A 404 must answer with no text, not with the body "gone" that the server sends along with it.
TEST_F(LevelLoadTest, TextDownloadErrorIsNoneWithTheErrorReported) {
    CapturedText answer;
    Start(LevelGenerate::LoadTextFileOnline(server->Url("/missing"), answer.Callback()));
    ASSERT_TRUE(RunUntil([&] { return answer.calls > 0; }));
    EXPECT_EQ(answer.calls, 1);
    EXPECT_FALSE(answer.text);
    const auto& events = AppServicesHelper::SentEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().name, "download_fail");
    EXPECT_TRUE(HasLogContaining("[LevelGenerate] LoadTextFileOnline: "));
}

TEST_F(LevelLoadTest, TextDownloadTimesOutAfterEightRealSecondsWhilePaused) {
    InstallFakeWeb()->Route("https://lists.test/", Silence());
    engine::Time::SetTimeScale(0.0f);
    CapturedText answer;
    Start(LevelGenerate::LoadTextFileOnline("https://lists.test/stage_list.csv", answer.Callback()));
    // Nothing at 7.9 seconds and an answer by 8.1 brackets the limit, again in real time with the
    // game paused.
    RunSeconds(7.9);
    EXPECT_EQ(answer.calls, 0);
    RunSeconds(0.2);
    EXPECT_EQ(answer.calls, 1);
    EXPECT_FALSE(answer.text);
    EXPECT_TRUE(HasEvent(AppServicesHelper::SentEvents(), "download_fail", "error", "timeout"));
    EXPECT_TRUE(HasLog("[LevelGenerate] LoadTextFileOnline -> TimeOut"));
}

TEST_F(LevelLoadTest, TextDownloadRefusesWhatIsNoWebAddress) {
    const std::filesystem::path local = dataDir() / "list.csv";
    // The file exists inside the data folder, where a level load would accept it. The text
    // download takes web addresses only, so it must still give nothing.
    WriteFile(local, std::string("index,id"));
    CapturedText answer;
    Start(LevelGenerate::LoadTextFileOnline(local.string(), answer.Callback()));
    ASSERT_TRUE(RunUntil([&] { return answer.calls > 0; }));
    EXPECT_FALSE(answer.text);
}

TEST(LevelFilesTest, LocalStringFilesAnswerNoneWhenMissingAndThrowWhenUnreadable) {
    const TestFolder folder("levelio-files");
    const std::filesystem::path& dir = folder.path();
    // A folder with a file's name stands in for a path that exists but cannot be read as a file.
    // LoadLocalStringFile throws on it, to keep it apart from a missing file, while LoadStringFile
    // answers none for both.
    std::filesystem::create_directories(dir / "folder.csv");
    {
        // The inner block closes the stream, so the text is on disk before it is read back.
        std::ofstream out(dir / "two.csv");
        out << "a,b\nc,d";
    }
    EXPECT_FALSE(LevelGenerate::LoadLocalStringFile((dir / "none.csv").string()));
    EXPECT_EQ(LevelGenerate::LoadLocalStringFile((dir / "two.csv").string()), "a,b\nc,d");
    EXPECT_THROW(LevelGenerate::LoadLocalStringFile((dir / "folder.csv").string()), std::runtime_error);
    EXPECT_FALSE(LevelGenerate::LoadStringFile((dir / "folder.csv").string()));
    EXPECT_FALSE(LevelGenerate::LoadStringFile((dir / "none.csv").string()));
    EXPECT_EQ(LevelGenerate::LoadStringFile((dir / "two.csv").string()), (std::vector<std::string>{"a,b", "c,d"}));
}
