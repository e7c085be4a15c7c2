// The start-up from an empty or kept data folder to its first screen: the
// user events, the splash's minimum time, the update offer, the stage-list
// sources and the remote configuration that does not answer.
#include "content/SaveSerializer.h"
#include "core/DataManager.h"
#include "core/GameData.h"
#include "core/GameScene.h"
#include "core/GameStateManager.h"
#include "core/GameUIManager.h"
#include "core/StageDatas.h"
#include "core/StageListFile.h"
#include "devtools/DebugMode.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/sdk/RemoteConfigService.h"
#include "platform/sdk/UrlOpener.h"
#include "platform/ui/Text.h"
#include "services/AdsManager.h"
#include "services/AppServicesHelper.h"
#include "platform/ui/Selectable.h"
#include "tests/support/HeadlessGameTest.h"
#include "tests/support/LoopbackListener.h"
#include "ui/PopupMes.h"
#include "ui/UIAnimation.h"
#include "ui/UIManager.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace {

// The packaged list with its first song renamed: tells which list was taken.
std::string DownloadedList() {
    std::ifstream in(std::string(GAME_RESOURCES_DIR) + "/stage_list.csv");
    std::stringstream text;
    text << in.rdbuf();
    std::string list = text.str();
    // 11 is the length of "Sunrise Run". The song has to be in the packaged list, as replace
    // throws out_of_range when find comes back with npos.
    list.replace(list.find("Sunrise Run"), 11, "Sunrise Remix");
    return list;
}

int Count(const std::string& eventName) {
    int count = 0;
    for (const AnalyticsEvent& event : AppServicesHelper::SentEvents()) count += event.name == eventName ? 1 : 0;
    return count;
}

// Fixture for starts with a chosen data folder. Boot only builds the scene and the save is read in
// the first frame after it, so a test may call WriteSave after Boot and still decide what the
// start finds.
class StartUpTest : public HeadlessGameTest {
protected:
    // A kept profile that last ran on `build`.
    void WriteSave(int build, int suggestUpdateVersion = 0) {
        GameData data;
        data.user->SetTotalTimePlay(120);
        // Installed and last run on the same build, so a difference to the running build can only
        // mean an update.
        data.user->SetVersionInstall(build);
        data.user->SetVersionCurrent(build);
        data.config->suggestUpdateVersion = suggestUpdateVersion;
        ASSERT_TRUE(SaveSerializer::SaveData("GameData", data));
    }

    // Boots the scene; `configure` edits the configuration once the save is loaded.
    void Boot(std::function<void(GameConfig&)> configure = nullptr) {
        // Added before the scene is built, so it is in place when the first frame loads the save.
        // The function is copied into the handler because Boot has returned by then, and the
        // subscription is kept in the fixture.
        loaded = DataManager::OnLoaded.Add([configure](GameData&) {
            if (configure && DataManager::GameConfig()) configure(*DataManager::GameConfig());
        });
        GameScene::Build();
    }

    // None counts as not yet left, since the state is None before the start enters LoadData. The
    // default of 1200 frames is 20 s at 60 frames a second.
    bool LeftLoadData(int frames = 1200) {
        return RunUntil([] { return GameStateManager::CurrentState() != GameState::LoadData &&
                                    GameStateManager::CurrentState() != GameState::None; },
                        frames);
    }

    // Dereferences the instance, so it may be used only after Boot.
    static GameUIManager& Manager() { return *GameUIManager::instance(); }
    std::string FirstSongName() const { return DataManager::StageDatas()->list.front()->name; }

    engine::Subscription loaded;
};

// One kind of start: what the data folder holds, which event must be sent, and the state that must
// follow LoadData.
struct StartCase {
    const char* name;
    // The build the kept save last ran on; none for an empty data folder.
    std::optional<int> savedBuild;
    const char* event;
    GameState firstScreen;
};

class StartKindTest : public StartUpTest, public ::testing::WithParamInterface<StartCase> {};

}  // namespace

// The developer panel's ad buttons reach the ad facade, which shows a test ad from them.
TEST_F(StartUpTest, TheAdFacadeHoldsTheDeveloperPanelsAdButtons) {
    Boot();
    const AdsManager* ads = AdsManager::instance();
    ASSERT_NE(ads, nullptr);
    // The names are compared as well as the pointers, so two buttons wired the wrong way round
    // would be noticed.
    for (const auto& [button, name] : {std::pair{ads->interstitialButton.Get(), "TestInterstitial"},
                                       std::pair{ads->videoRewarded.Get(), "TestVideoReward"}}) {
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->gameObject().name(), name);
    }
}

TEST_P(StartKindTest, SendsItsUserEventOnceAndOpensItsFirstScreen) {
    const StartCase& start = GetParam();
    // Lets the first start go straight into a song, which is why the "First" case ends in LoadGame
    // while the two kept profiles open in Idle.
    GameUIManager::playFirstStageOnFirstStart = true;
    // The scene is built before its first frame loads the save.
    Boot();
    // The running build is known only here, so the table writes 0 for it. The 7 of "NewBuild" is
    // saved as it stands and counts as an older run.
    const int build = UIManager::BundleVersion();
    if (start.savedBuild) WriteSave(*start.savedBuild == 0 ? build : *start.savedBuild);
    ASSERT_TRUE(LeftLoadData());
    EXPECT_EQ(GameStateManager::CurrentState(), start.firstScreen);
    EXPECT_EQ(GameStateManager::LastState(), GameState::LoadData);
    const std::string event = start.event;
    // Both events are counted in all three cases, so a start that sends the wrong one, or both,
    // fails too.
    EXPECT_EQ(Count("new_user"), event == "new_user" ? 1 : 0);
    EXPECT_EQ(Count("update_user"), event == "update_user" ? 1 : 0);
    EXPECT_EQ(DataManager::UserData().versionCurrent(), build) << "the next start of this build sends nothing";
}

// A saved build of 0 stands for the running one.
INSTANTIATE_TEST_SUITE_P(Starts, StartKindTest,
                         ::testing::Values(StartCase{"First", std::nullopt, "new_user", GameState::LoadGame},
                                           StartCase{"SameBuild", 0, "", GameState::Idle},
                                           StartCase{"NewBuild", 7, "update_user", GameState::Idle}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartUpTest, TheSplashWithItsStatusLineStaysUpItsMinimumTime) {
    Boot();
    WriteSave(UIManager::BundleVersion());
    RunFrames(2);
    UIAnimation* splash = Manager().splashScreen.Get();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->gameObject().activeInHierarchy());
    const double start = engine::Time::unscaledTime();
    ASSERT_TRUE(LeftLoadData());
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Idle);
    // The clock was read after two frames had already run, so their 2/60 s are added back before
    // the comparison with the minimum time.
    EXPECT_GE(engine::Time::unscaledTime() - start + 2.0 / 60.0, Manager().waitTimeForLoadAd);
    // What the start is busy with is the developer's to read.
    ASSERT_NE(Manager().status.Get(), nullptr);
    EXPECT_EQ(Manager().status.Get()->text, "");
    // The splash fades out after the state has changed; a second is enough for it to be fully
    // hidden.
    RunSeconds(1.0);
    EXPECT_EQ(splash->Status(), UIAnimStatus::IsHide);
}

TEST_F(StartUpTest, InDeveloperModeTheSplashSaysWhatTheStartIsBusyWith) {
    // Stored before Boot, so that the start itself already runs with it.
    engine::Preferences::SetInt("DebugMode", 1);
    Boot();
    WriteSave(UIManager::BundleVersion());
    ASSERT_TRUE(LeftLoadData());
    ASSERT_NE(Manager().status.Get(), nullptr);
    const std::string shown = Manager().status.Get()->text;
    // A build that keeps developer mode locked shows the player's splash.
    if (DebugMode::IsOn()) EXPECT_NE(shown.find("Remote Data is"), std::string::npos) << shown;
    else EXPECT_EQ(shown, "");
}

// The offer never leaves the game on the splash in LoadData.
TEST_F(StartUpTest, TheUpdateOfferEndsOnTheMainScreenOrQuitsForTheStorePage) {
    // Pairs an answer to the offer with its end. A quit needs both the confirm and a page to open;
    // the other two choices go on to the main screen.
    struct Choice {
        const char* name;
        bool confirm;
        const char* storePage;
        bool quits;
    };
    for (const Choice& choice : {Choice{"Later", false, "https://store.example/velora", false},
                                 Choice{"Update without a page", true, "", false},
                                 Choice{"Update", true, "https://store.example/velora", true}}) {
        SCOPED_TRACE(choice.name);
        // The last choice ends in a quit and each one needs its own save, so every round starts a
        // new game.
        TearDown();
        SetUp();
        UIManager::shareUrl = choice.storePage;
        Boot();
        // One above the running build: a save that suggests 8 to a game of build 7 brings the
        // offer up.
        WriteSave(UIManager::BundleVersion(), UIManager::BundleVersion() + 1);
        ASSERT_TRUE(RunUntil([] { return PopupMes::Status() == UIAnimStatus::IsShow; }, 1200));
        // The start waits in LoadData for as long as the offer is open, so both answers have to
        // lead out of it.
        EXPECT_EQ(GameStateManager::CurrentState(), GameState::LoadData);
        ASSERT_TRUE(choice.confirm ? PopupMes::PressConfirm() : PopupMes::PressCancel());
        // Counted in frames: a quit stops the clock.
        RunFrames(90);
        if (choice.quits) {
            EXPECT_TRUE(engine::Application::Instance().quitRequested());
            ASSERT_EQ(sdk::UrlOpener::opened().size(), 1u);
            EXPECT_EQ(sdk::UrlOpener::opened().front(), choice.storePage);
        } else {
            EXPECT_EQ(GameStateManager::CurrentState(), GameState::Idle);
            EXPECT_FALSE(engine::Application::Instance().quitRequested());
        }
    }
}

TEST_F(StartUpTest, AnUnreachableListIsReplacedByThePackagedOneForThisStartOnly) {
    // Nothing listens on a closed port, so the download fails at once and without a network.
    const std::string url = "http://127.0.0.1:" + std::to_string(LoopbackListener::ClosedPort()) + "/stage_list.csv";
    Boot([url](GameConfig& config) { config.gameStageUrl = url; });
    WriteSave(UIManager::BundleVersion());
    ASSERT_TRUE(LeftLoadData());
    // The order of the fallback: the address, the address once more, then the packaged list.
    EXPECT_TRUE(HasLog("[GameUIManager] Update stage FAIL --> Try Again"));
    EXPECT_TRUE(HasLog("[GameUIManager] Update stage FAIL --> Try Resource"));
    EXPECT_EQ(FirstSongName(), "Sunrise Run");
    EXPECT_FALSE(std::filesystem::exists(StageListFile::LocalPath(url))) << "an offline start must not stand for the list";

    // Online again: the address's own list is downloaded and kept.
    httplib::Server server;
    int requests = 0;
    // Counts its calls, which is how the test tells a download from a kept copy.
    server.Get("/stage_list.csv", [&requests](const httplib::Request&, httplib::Response& response) {
        ++requests;
        response.set_content(DownloadedList(), "text/csv");
    });
    LoopbackListener listener(server);
    listener.Start();
    auto update = [&](const std::string& address) {
        bool done = false;
        // The coroutine takes all it needs as parameters. These are copied into its frame, while
        // captures would live in the lambda object, which is gone after this statement although
        // the routine runs on over many frames.
        Manager().StartRoutine([](GameUIManager& manager, std::string at, bool* flag) -> engine::Routine {
            co_await manager.UpdateStageList(std::move(at));
            *flag = true;
        }(Manager(), address, &done));
        ASSERT_TRUE(RunUntil([&done] { return done; }, 1200));
    };
    update(listener.Url("/stage_list.csv"));
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(FirstSongName(), "Sunrise Remix");
    // The same address again: the count stays at 1, so the list came from the kept file.
    update(listener.Url("/stage_list.csv"));
    EXPECT_EQ(requests, 1) << "the kept copy serves its own address";
    // Same file name, another address: the old copy must not answer for it.
    update(listener.Url("/stage_list.csv?v=2"));
    EXPECT_EQ(requests, 2);
}

TEST(StageListFileTest, AnAddressKeepsItsListOnlyUnderAPlainNameInItsOwnFolder) {
    struct Case {
        const char* url;
        const char* name;
    };
    // Kept in named strings because Case holds bare pointers, which must stay valid throughout the
    // loop.
    const std::string drive = "https://" + StageListFile::sharedDriveHost + "/uc?export=download&id=abc";
    const std::string cloud = "https://" + StageListFile::cloudStorageHost + "/v0/b/o/songs.csv?alt=media&token=1";
    // The first three addresses give a usable name: the id on the shared drive, or the last part
    // of the path without its query. The rest would give no name, a hidden one, a way out of the
    // folder (%2e%2e is ".." in percent encoding) or a .source or .part ending, and fall back to
    // stage_list.csv.
    for (const Case& c : {Case{drive.c_str(), "abc"},
                          Case{cloud.c_str(), "songs.csv"},
                          Case{"https://example.org/lists/week.csv", "week.csv"},
                          Case{"https://example.org/lists/", "stage_list.csv"},
                          Case{"https://example.org/..", "stage_list.csv"},
                          Case{"https://example.org/a/.hidden", "stage_list.csv"},
                          Case{"https://example.org/a\\..\\..\\GameData.gd", "stage_list.csv"},
                          Case{"https://example.org/list.csv.source", "stage_list.csv"},
                          Case{"https://example.org/list.csv.part", "stage_list.csv"},
                          Case{"https://example.org/x?id=%2e%2e", "stage_list.csv"},
                          Case{"", "stage_list.csv"}}) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(StageListFile::FileName(c.url), c.name);
        // lexically_normal works on the text alone, so no file need exist. It resolves "..", so a
        // name that climbs out would show another parent folder.
        const auto path = std::filesystem::path(StageListFile::LocalPath(c.url)).lexically_normal();
        EXPECT_EQ(path.parent_path(), std::filesystem::path(StageListFile::Folder()).lexically_normal());
    }
    // The save's own name is only ever a list inside the lists' folder.
    EXPECT_NE(StageListFile::LocalPath("https://example.org/GameData.gd"),
              SaveSerializer::FileNameToPath("GameData") + ".gd");
}

namespace {

// Three ways to get no answer: no source set at all, a port that refuses the connection, and a
// server that accepts the request but holds back its reply.
enum class RemoteServer { Absent, Refusing, Silent };

class UnansweredRemoteTest : public StartUpTest, public ::testing::WithParamInterface<RemoteServer> {};

}  // namespace

TEST_P(UnansweredRemoteTest, TheGameStillReachesItsFirstScreen) {
    httplib::Server server;
    // Atomic because the server's thread reads it while the test's thread sets it. Declared before
    // the listener, so it outlives it.
    std::atomic<bool> release{false};
    server.Get("/config", [&release](const httplib::Request&, httplib::Response& response) {
        // Holds the reply until released, or for 3000 times 10 ms, about 30 s, so that the handler
        // ends even if nobody releases it.
        for (int i = 0; i < 3000 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        response.set_content("{}", "application/json");
    });
    LoopbackListener listener(server);
    if (GetParam() == RemoteServer::Silent) {
        listener.Start();
        sdk::RemoteConfigService::SetSource(listener.Url("/config"));
    } else if (GetParam() == RemoteServer::Refusing) {
        sdk::RemoteConfigService::SetSource("http://127.0.0.1:" + std::to_string(LoopbackListener::ClosedPort()) +
                                            "/config");
    }
    Boot();
    WriteSave(UIManager::BundleVersion());
    // The result is kept and asserted only after the release. An assertion here would return with
    // the handler still asleep for what is left of its 30 s.
    const bool reached = LeftLoadData(3600);
    release = true;
    ASSERT_TRUE(reached);
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Idle);
}

INSTANTIATE_TEST_SUITE_P(Servers, UnansweredRemoteTest,
                         ::testing::Values(RemoteServer::Absent, RemoteServer::Refusing, RemoteServer::Silent));
