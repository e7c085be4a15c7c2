/*
 * Checks which analytics events leave the game, under which names and with which parameters, when
 * the manager is called directly or hears a state change, an ad status, a pause or a quit. The
 * plain fixture calls static functions with no scene, while the scene fixture adds the components
 * and, on demand, a profile with one stage. Results are read back from the manager's own list, the
 * app services' list and the attribution log. That state is static, so table tests reset it before
 * each row, and a test has to load its profile before raising an event that needs one.
 */
#include "ServicesTest.h"

#include "core/DataManager.h"
#include "core/GameScene.h"
#include "core/GameStateManager.h"
#include "core/GameStatisticsRun.h"
#include "devtools/DebugMode.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/WallClock.h"
#include "platform/sdk/AttributionSdk.h"
#include "platform/sdk/JsonLines.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/AppServicesHelper.h"
#include "services/AttributionHelper.h"
#include "services/EventNaming.h"
#include "tests/support/HeadlessGameTest.h"

#include <nlohmann/json.hpp>

using Velora::Data::StageData;

namespace {
using AnalyticsManagerTest = ServicesTest;

// The manager placed as in the game, beside the app services (analytics
// started) and the attribution helper, with a loaded profile on demand.
class AnalyticsSceneTest : public ServicesTest {
protected:
    // No start-up check runs here, so the status is set to Initialized by hand; while it is still
    // Initialing the helper drops what it is asked to log, and tests reading its list would find
    // nothing. The single frame at the end gives the new components a first step before a test
    // raises events.
    void SetUp() override {
        ServicesTest::SetUp();
        engine::GameObject* services = engine::GameObject::Create("PlatformServices");
        services->AddComponent<AppServicesHelper>();
        AppServicesHelper::AnalyticStatus = ServiceStatus::Initialized;
        manager = services->AddComponent<AnalyticsManager>();
        engine::GameObject::Create("AttributionHelper")->AddComponent<AttributionHelper>();
        RunFrames(1);
    }

    // A saved profile whose current stage is the one returned.
    std::shared_ptr<StageData> LoadProfile(int index = 0) {
        DataManager::SetGameData(std::make_unique<GameData>());
        // The trail test expects this group back as the testing_ab parameter.
        DataManager::UserData().SetAbTesting("B");
        auto stage = std::make_shared<StageData>();
        stage->id = "song_a";
        stage->index = index;
        stage->isUnlocked = true;
        stage->isSelected = true;
        auto catalogue = std::make_shared<StageDatas>();
        catalogue->list = {stage};
        DataManager::SetStageDatas(catalogue);
        // The catalogue holds this same object, so a test can change stars, index or counts
        // afterwards and the manager's next call sees the new values.
        return stage;
    }

    // Order and duplicates are kept, so comparing the result with a list checks the order of
    // sending as well as the names.
    static std::vector<std::string> Names(const std::vector<AnalyticsEvent>& events) {
        std::vector<std::string> names;
        for (const AnalyticsEvent& event : events) names.push_back(event.name);
        return names;
    }
    static std::vector<std::string> SentNames() { return Names(AnalyticsManager::SentEvents()); }
    // Gives the first event of that name, or null. The pointer leads into the manager's list, so
    // it has to be used before another event or a reset changes that list.
    static const AnalyticsEvent* Sent(const std::string& name) {
        for (const AnalyticsEvent& event : AnalyticsManager::SentEvents())
            if (event.name == name) return &event;
        return nullptr;
    }
    // Reads one parameter and demands its exact type. A null event is accepted, so a Sent call can
    // be passed straight in: a missing event, a missing key or another type is reported as a
    // failure and yields T{} instead of stopping the test with an exception.
    template <class T>
    static T Param(const AnalyticsEvent* event, const std::string& key) {
        const AnalyticsValue* value = event ? FindParam(event->parameters, key) : nullptr;
        EXPECT_NE(value, nullptr) << key;
        // No conversion is made: a value held as int64 fails when asked for as int. Callers
        // therefore fix the stored type too, such as int64 for total_play and int for level_index.
        EXPECT_TRUE(value && std::holds_alternative<T>(*value)) << key << " has another type";
        return value && std::holds_alternative<T>(*value) ? std::get<T>(*value) : T{};
    }
    // Goes through the log on disk rather than a list in memory, so it shows what was really
    // written, in the order of writing.
    static std::vector<std::string> AttributionNames() {
        std::vector<std::string> names;
        for (const auto& record : sdk::JsonLines::Read(sdk::AttributionSdk::LogPath()))
            names.push_back(record.at("event").get<std::string>());
        return names;
    }
    static bool Contains(const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    AnalyticsManager* manager = nullptr;
};

// An underscore goes in before a capital that follows a small letter or a digit, but the rows that
// already hold an underscore are only lower-cased: Open_FirstTime gives open_firsttime, not
// open_first_time. In the last row 40 characters are cut to 32, which leaves four words of eight,
// and three underscores bring the result to 35.
TEST_F(AnalyticsManagerTest, NamesBecomeLowerSnakeCase) {
    struct Case {
        std::string name, normalised;
    };
    const Case cases[] = {{"GameStage", "game_stage"},
                          {"VibrateToggle", "vibrate_toggle"},
                          {"loadInToGame", "load_in_to_game"},
                          {"WaitGameOver", "wait_game_over"},
                          {"RebornCheckPoint", "reborn_check_point"},
                          {"Open", "open"},
                          {"Quit_In_level_3", "quit_in_level_3"},
                          {"Open_FirstTime", "open_firsttime"},
                          {"level2Start", "level2_start"},
                          // Cut to 32 before the snake-case step, which may lengthen it again.
                          {"AbcdefghAbcdefghAbcdefghAbcdefghAbcdefgh", "abcdefgh_abcdefgh_abcdefgh_abcdefgh"}};
    for (const Case& c : cases) EXPECT_EQ(AnalyticsManager::NormaliseName(c.name), c.normalised) << c.name;
}

TEST_F(AnalyticsManagerTest, LogEventRecordsNormalisedNameWithParameters) {
    AnalyticsManager::LogEvent("VibrateToggle", {{"value_change", true}});
    ASSERT_EQ(AnalyticsManager::SentEvents().size(), 1u);
    EXPECT_EQ(AnalyticsManager::SentEvents()[0].name, "vibrate_toggle");
    EXPECT_EQ(std::get<bool>(*FindParam(AnalyticsManager::SentEvents()[0].parameters, "value_change")), true);
}

// Developer mode turns the event aside after its name has been normalised: the console shows
// game_stage, while the list of sent events stays empty.
TEST_F(AnalyticsManagerTest, DeveloperModeOnlyWritesTheConsole) {
    DebugMode::isDebugMode = true;
    AnalyticsManager::LogEvent("GameStage", {{"state", std::string("Play")}});
    EXPECT_TRUE(AnalyticsManager::SentEvents().empty());
    EXPECT_TRUE(HasLog("[AnalyticsManager] game_stage\n{\"state\": [Play]}"));
}

TEST_F(AnalyticsManagerTest, EmptyNameIsNotSent) {
    AnalyticsManager::LogEvent("", {});
    EXPECT_TRUE(AnalyticsManager::SentEvents().empty());
    EXPECT_TRUE(HasLog("[AnalyticsManager] eventName IsNullOrEmpty"));
}

// An empty error is replaced by the text "unknow", and a real one such as 404 passes unchanged.
// The spelling is part of the data sent, so altering it changes what the reports group by.
TEST_F(AnalyticsManagerTest, ContentFailureSaysUnknowForEmptyError) {
    AnalyticsManager::LogLoadGameContentFail("stage_1", "http://x/a.mp3", "");
    AnalyticsManager::LogLoadGameContentFail("stage_1", "http://x/a.mp3", "404");
    const auto& sent = AnalyticsManager::SentEvents();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].name, "load_game_content_fail");
    EXPECT_EQ(std::get<std::string>(*FindParam(sent[0].parameters, "error")), "unknow");
    EXPECT_EQ(std::get<std::string>(*FindParam(sent[0].parameters, "url")), "http://x/a.mp3");
    EXPECT_EQ(std::get<std::string>(*FindParam(sent[1].parameters, "error")), "404");
}

// The fraction is dropped, not rounded: 2.9 seconds go out as 2. The list grows over both rounds,
// so the newest event is read from its end.
TEST_F(AnalyticsManagerTest, LoadTimeSendsWholeSecondsAndTheFirstStartAsABool) {
    for (const bool first : {true, false}) {
        DataManager::IsFirstTime = first;
        AnalyticsManager::LogLoadTime("loadInToGame", 2.9f);
        const AnalyticsEvent& sent = AnalyticsManager::SentEvents().back();
        EXPECT_EQ(sent.name, "load_in_to_game");
        EXPECT_EQ(std::get<int>(*FindParam(sent.parameters, "in_seconds")), 2);
        EXPECT_EQ(std::get<bool>(*FindParam(sent.parameters, "is_first_time")), first);
    }
}

// Only event names are turned into snake case; the state is a value and keeps its capitals.
TEST_F(AnalyticsManagerTest, GameStageCarriesTheStateName) {
    AnalyticsManager::LogGameStage(GameState::RebornCheckPoint);
    const AnalyticsEvent& sent = AnalyticsManager::SentEvents().back();
    EXPECT_EQ(sent.name, "game_stage");
    EXPECT_EQ(std::get<std::string>(*FindParam(sent.parameters, "state")), "RebornCheckPoint");
}

// Each action is added to the trail as "=>" and its lower-cased name. The expected text is built
// uncut: ten entries of 13 characters, twenty of 14 and the last of 13 make 423. The final 100 are
// kept, and the cut ignores entry borders, so the trail begins with "y23=>stage_play24".
TEST_F(AnalyticsSceneTest, TheTrailKeepsItsLastHundredCharactersAndSendsTheActionAsGiven) {
    LoadProfile();
    std::string joined;
    for (int i = 0; i < 30; ++i) {
        AnalyticsManager::LastAction("Stage_Play" + std::to_string(i));
        joined += "=>stage_play" + std::to_string(i);
    }
    AnalyticsManager::LastAction("Rate_Submit", "song_a");
    joined += "=>rate_submit";
    // An empty action neither lengthens the trail nor sends an event, so the newest event below is
    // still the one for Rate_Submit.
    AnalyticsManager::LastAction("");
    EXPECT_EQ(AnalyticsManager::actionList, joined.substr(joined.size() - 100));
    const AnalyticsEvent& sent = AnalyticsManager::SentEvents().back();
    EXPECT_EQ(sent.name, "action_last");
    EXPECT_EQ(Param<std::string>(&sent, "action"), AnalyticsManager::actionList);
    // The trail holds the lower-cased form, while the "last" parameter keeps the action exactly as
    // the caller wrote it.
    EXPECT_EQ(Param<std::string>(&sent, "last"), "Rate_Submit");
    EXPECT_EQ(Param<std::string>(&sent, "item"), "song_a");
    EXPECT_EQ(Param<std::int64_t>(&sent, "total_play"), 0);
    EXPECT_EQ(Param<std::string>(&sent, "testing_ab"), "B");
}

TEST_F(AnalyticsSceneTest, AStateChangeIsSentUnderItsNameAndTrailed) {
    LoadProfile();
    // The new state comes first and the one being left second; swapping them would swap "current"
    // and "last". The event name is put into snake case, but the trail only lower-cases the state,
    // hence reborn_check_point beside =>reborncheckpoint. The trail event takes its item from the
    // current stage.
    GameStateManager::OnStateChanged.Invoke(GameState::RebornCheckPoint, GameState::WaitGameOver);
    const AnalyticsEvent* sent = Sent("reborn_check_point");
    EXPECT_EQ(Param<std::string>(sent, "current"), "RebornCheckPoint");
    EXPECT_EQ(Param<std::string>(sent, "last"), "WaitGameOver");
    EXPECT_EQ(Param<std::string>(Sent("action_last"), "item"), "song_a");
    EXPECT_EQ(AnalyticsManager::actionList, "=>reborncheckpoint");
}

// The status is raised by hand, with no ad shown. One success raises the profile's total and the
// session's count, then sends the trail event followed by three ad events, from the general name
// to the narrower ones and ad_success. Placement and item are joined in small letters, so Revice
// and Song_A give revice_song_a.
TEST_F(AnalyticsSceneTest, ARewardedSuccessCountsSendsAttributionAndTheThreeAdEvents) {
    LoadProfile();
    AdsManager::OnStateChanged.Invoke(AdType::VideoReward, AdEvent::Success, "Revice", "Song_A");
    EXPECT_EQ(DataManager::UserData().totalAdRewarded(), 1);
    EXPECT_EQ(AnalyticsManager::totalAdVideoRewardInSession, 1);
    EXPECT_EQ(SentNames(), (std::vector<std::string>{"action_last", "ad_videoreward", "ad_videoreward_success",
                                                     "ad_success"}));
    EXPECT_EQ(Param<std::string>(Sent("action_last"), "last"), "VideoReward_Success");
    // The trail event already carries 1, so the session count has to be raised before the trail is
    // sent.
    EXPECT_EQ(Param<int>(Sent("action_last"), "ad_videoreward_in_session"), 1);
    const AnalyticsEvent* success = Sent("ad_success");
    EXPECT_EQ(Param<std::string>(success, "action"), "Success");
    EXPECT_EQ(Param<std::string>(success, "placement_id"), "revice_song_a");
    EXPECT_EQ(AttributionNames(), (std::vector<std::string>{"ad_videorewared_show", "ad_videorewared_show_1"}));
}

TEST_F(AnalyticsSceneTest, AdStatusesTrailOnlyWhereTheyShouldAndNameMissingPlacesUnknow) {
    LoadProfile();
    struct Case {
        AdEvent event;
        bool trailed;
    };
    // The flag tells whether the status also enters the player's trail. The first five rows send
    // their ad event alone; failing, showing, cancelling and the two kinds of missing ad are
    // trailed as well.
    const Case cases[] = {{AdEvent::Load, false},  {AdEvent::Offer, false},       {AdEvent::Click, false},
                          {AdEvent::Close, false}, {AdEvent::NotTimeToShow, false}, {AdEvent::Fail, true},
                          {AdEvent::Show, true},   {AdEvent::Cancel, true},       {AdEvent::NotInternet, true},
                          {AdEvent::NotAvailable, true}};
    for (const Case& c : cases) {
        // Clears the events of the row before, so that the checks see this row alone. The profile
        // and the manager's listening both outlast the reset.
        AnalyticsManager::ResetStatics();
        AdsManager::OnStateChanged.Invoke(AdType::Interstitial, c.event, "", "");
        const std::string eventName = "ad_interstitial_" + EventNaming::Lower(ToString(c.event));
        EXPECT_EQ(Contains(SentNames(), "action_last"), c.trailed) << eventName;
        ASSERT_NE(Sent(eventName), nullptr) << eventName;
        EXPECT_EQ(Param<std::string>(Sent(eventName), "placement_id"), "Unknow_default");
        EXPECT_FALSE(Contains(SentNames(), "ad_success"));
    }
    // No row is a Success, so the total is still 0: showing or clicking an ad does not count as
    // having watched it.
    EXPECT_EQ(DataManager::UserData().totalAdInterstitial(), 0);
}

// The event names the highest threshold that the count has reached: 12 and 24 both give 10, 25
// gives 25, and 4 gives nothing. Stars choose which function may send: in these rows the populated
// event needs three stars, and the hardest event is sent for two or none but not for three.
TEST_F(AnalyticsSceneTest, ThresholdEventsGoOutInTheBandOfTheCount) {
    struct Case {
        void (*log)();
        int stars, count;
        std::string event;
    };
    const Case cases[] = {
        {&AnalyticsManager::LogStagePopulated, 3, 4, ""},
        {&AnalyticsManager::LogStagePopulated, 3, 5, "stage_populated_05"},
        {&AnalyticsManager::LogStagePopulated, 3, 12, "stage_populated_10"},
        {&AnalyticsManager::LogStagePopulated, 3, 24, "stage_populated_10"},
        {&AnalyticsManager::LogStagePopulated, 3, 25, "stage_populated_25"},
        {&AnalyticsManager::LogStagePopulated, 3, 100, "stage_populated_100"},
        {&AnalyticsManager::LogStagePopulated, 2, 50, ""},
        {&AnalyticsManager::LogStageHardest, 2, 5, "stage_2_star_hardest_05"},
        {&AnalyticsManager::LogStageHardest, 0, 60, "stage_0_star_hardest_50"},
        {&AnalyticsManager::LogStageHardest, 1, 4, ""},
        {&AnalyticsManager::LogStageHardest, 3, 30, ""},
    };
    const std::shared_ptr<StageData> stage = LoadProfile();
    for (const Case& c : cases) {
        AnalyticsManager::ResetStatics();
        stage->star = c.stars;
        // Both counts get the same number, so one table serves both functions whichever of the two
        // they read.
        stage->totalPlay = c.count;
        stage->totalFail = c.count;
        c.log();
        EXPECT_EQ(SentNames(), c.event.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.event})
            << c.stars << " stars, count " << c.count;
    }
}

// The first fail sends the plain event and a detailed one with the stage's index in its name. The
// detailed one takes the last note, 41, and its time, 12.5, from the run's statistics; with no
// obstacle recorded, both halves of obstacle_type read Unknown.
TEST_F(AnalyticsSceneTest, AFailOfAnEarlyStageCarriesTheRunWithItsTypes) {
    const std::shared_ptr<StageData> stage = LoadProfile(3);
    stage->star = 1;
    GameStatisticsRun::LastNote = {41, 12.5f};
    AnalyticsManager::LogStageFail();
    EXPECT_EQ(SentNames(), (std::vector<std::string>{"level_fail", "level_3_fail_1"}));
    EXPECT_EQ(Param<int>(Sent("level_fail"), "level_index"), 3);
    const AnalyticsEvent* fail = Sent("level_3_fail_1");
    EXPECT_EQ(Param<std::string>(fail, "stage_id"), "song_a");
    EXPECT_FLOAT_EQ(Param<float>(fail, "song_playtime_midi"), 12.5f);
    EXPECT_EQ(Param<int>(fail, "song_last_note"), 41);
    // The result is not used: the time varies from run to run, so only the presence of the key and
    // its int64 type are checked.
    Param<std::int64_t>(fail, "time_ingame");
    EXPECT_EQ(Param<std::string>(fail, "obstacle_type"), "Unknown_lane_Unknown");

    // Past the tenth stage only the plain event; with three stars none at all.
    stage->index = 10;
    AnalyticsManager::ResetStatics();
    AnalyticsManager::LogStageFail();
    EXPECT_EQ(SentNames(), std::vector<std::string>{"level_fail"});
    stage->star = 3;
    AnalyticsManager::ResetStatics();
    AnalyticsManager::LogStageFail();
    EXPECT_TRUE(SentNames().empty());
}

// Both conditions must hold. Indexes count from 0, so 9 is the tenth stage and still sends, while
// 10 does not.
TEST_F(AnalyticsSceneTest, FirstTimeEventsNeedTheFirstStartAndAnEarlyStage) {
    struct Case {
        bool first;
        int index;
        bool sent;
    };
    const Case cases[] = {{true, 0, true}, {true, 9, true}, {true, 10, false}, {false, 0, false}};
    const std::shared_ptr<StageData> stage = LoadProfile();
    for (const Case& c : cases) {
        AnalyticsManager::ResetStatics();
        DataManager::IsFirstTime = c.first;
        stage->index = c.index;
        AnalyticsManager::LogFirstTime("firstTime_" + std::to_string(c.index) + "_play", AnalyticsManager::logStage());
        EXPECT_EQ(Contains(SentNames(), "firsttime_" + std::to_string(c.index) + "_play"), c.sent)
            << c.first << " " << c.index;
    }
}

// No profile is loaded, so each of these paths has to turn back before it reads the user data or
// the current stage. The null item checks the same for a missing argument.
TEST_F(AnalyticsSceneTest, NothingThatNeedsTheProfileGoesOutWithoutOne) {
    engine::Application& app = engine::Application::Instance();
    app.NotifyPause(true);
    app.NotifyPause(false);
    AnalyticsManager::LogStageStart();
    AnalyticsManager::LogItem(nullptr);
    AdsManager::OnStateChanged.Invoke(AdType::VideoReward, AdEvent::Load, "Home", "");
    app.RequestQuit();
    EXPECT_TRUE(SentNames().empty());
}

// Each move sends a plain "quit" and a second event that names the place: index 0 is called level
// 1, the way out gives quit_in_level_1 and the way back quit_in_not_level_1. The real quit on a
// first start adds quit_first_time, which makes eleven names in order.
TEST_F(AnalyticsSceneTest, BackgroundReturnAndQuitNameWhereThePlayerWas) {
    LoadProfile();
    engine::GameObject::Create("GameManager")->AddComponent<GameStateManager>();
    GameStateManager::Idle();
    engine::Application& app = engine::Application::Instance();
    // Away from the menus and back, then away while an ad shows and back.
    app.NotifyPause(true);
    app.NotifyPause(false);
    // The manager reads these static fields when the pause arrives, so setting them is enough to
    // stand for an ad on screen; its placement then replaces the game state in the event.
    AdsManager::currentEvent = AdEvent::Show;
    AdsManager::currentType = AdType::VideoReward;
    AdsManager::currentPlacement = "Revice";
    app.NotifyPause(true);
    // The flag carries the reason for leaving from the pause to the return, where it picks
    // quit_in_not_videoreward and is then cleared. Left set, it would make a later return look
    // like one from an ad.
    EXPECT_TRUE(manager->pauseToShowingAds);
    app.NotifyPause(false);
    EXPECT_FALSE(manager->pauseToShowingAds);
    DataManager::IsFirstTime = true;
    // With the ad closed, the quit is reported by stage again and not as a quit during an ad.
    AdsManager::currentEvent = AdEvent::Close;
    app.RequestQuit();
    std::vector<std::string> quits;
    for (const std::string& name : SentNames())
        if (name.rfind("quit", 0) == 0) quits.push_back(name);
    EXPECT_EQ(quits, (std::vector<std::string>{"quit", "quit_in_level_1", "quit", "quit_in_not_level_1", "quit",
                                               "quit_in_videoreward", "quit", "quit_in_not_videoreward", "quit",
                                               "quit_in_is_first_time_lv_1", "quit_first_time"}));
    EXPECT_EQ(Param<std::string>(Sent("quit_in_videoreward"), "placement"), "Revice");
    EXPECT_EQ(Param<std::string>(Sent("quit_in_level_1"), "placement"), "Idle");
    const std::vector<std::string> snapshots = AttributionNames();
    // One snapshot for each of the two pauses; the returns and the quit write no further userdata
    // record.
    EXPECT_EQ(std::count(snapshots.begin(), snapshots.end(), "userdata"), 2);
    EXPECT_TRUE(Contains(snapshots, "quit"));
}

// Totals only grow, so each report sends the difference from the one before. Earnings of 30 and
// then 35 give 30 and 5. Spending stays at 12, and a difference of 0 sends no second event.
TEST_F(AnalyticsSceneTest, EachBackgroundReportsOnlyTheCoinsSinceTheLastReport) {
    LoadProfile();
    UserData& user = DataManager::UserData();
    const auto currency = [](const std::string& name) {
        std::vector<std::int64_t> values;
        for (const AnalyticsEvent& event : AppServicesHelper::SentEvents())
            if (event.name == name) values.push_back(std::get<std::int64_t>(*FindParam(event.parameters, "value")));
        return values;
    };
    engine::Application& app = engine::Application::Instance();
    user.totalCoinEarn = 30;
    user.totalCoinSpend = 12;
    app.NotifyPause(true);
    app.NotifyPause(false);
    user.totalCoinEarn = 35;
    app.NotifyPause(true);
    EXPECT_EQ(currency("earn_virtual_currency"), (std::vector<std::int64_t>{30, 5}));
    EXPECT_EQ(currency("spend_virtual_currency"), (std::vector<std::int64_t>{12}));
}

// Three parameters are dropped, each for its own reason: advertising_id by its key whatever the
// value, note because the user id sits inside a longer text, and install because its value is the
// attribution id. The two numbers pass.
TEST_F(AnalyticsSceneTest, IdentifiersNeverLeaveInTheClear) {
    LoadProfile();
    UserData& user = DataManager::UserData();
    user.advertising_id = "ad-5f3e-77aa";
    user.user_id = "player-0042-x";
    sdk::AttributionSdk::Start("app.test");
    AnalyticsManager::LogEvent("Share", {{"advertising_id", std::string("anything")},
                                         {"note", "from " + user.user_id},
                                         {"install", sdk::AttributionSdk::UserId()},
                                         {"score", 7},
                                         {"rate", 0.25}});
    // The manager's list and the services' list are both checked, since the dropping has to happen
    // before the event is handed on as well as before it is recorded.
    for (const auto* sent : {&AnalyticsManager::SentEvents(), &AppServicesHelper::SentEvents()}) {
        ASSERT_EQ(sent->size(), 1u);
        std::vector<std::string> keys;
        for (const auto& parameter : sent->back().parameters) keys.push_back(parameter.first);
        EXPECT_EQ(keys, (std::vector<std::string>{"score", "rate"}));
    }
    EXPECT_EQ(Param<double>(Sent("share"), "rate"), 0.25);
}

TEST_F(AnalyticsSceneTest, TheFirstStartOpensOnceTheServicesAnswerOrFiveSecondsHavePassed) {
    LoadProfile();
    // Has to be set before the load event is raised below, as that event starts the wait for the
    // opening.
    DataManager::IsFirstTime = true;
    // No app services are available on this machine: the opening waits out its limit.
    DataManager::OnLoaded.Invoke(*DataManager::gameData());
    // The two runs stand on either side of the five-second limit: nothing at 4.5 s, the opening by
    // 5.1 s.
    RunSeconds(4.5);
    EXPECT_FALSE(Contains(SentNames(), "open"));
    RunSeconds(0.6);
    EXPECT_EQ(Param<std::string>(Sent("open"), "from"), "FirstTime");
    EXPECT_TRUE(Contains(SentNames(), "open_firsttime"));
    EXPECT_EQ(AnalyticsManager::actionList, "=>open_firsttime");
    EXPECT_EQ(AttributionNames(), (std::vector<std::string>{"firsttime", "open_firsttime"}));
}

// The whole start: the opening is sent once analytics has switched on, so it
// reaches the services' own record instead of being dropped on the way.
class AnalyticsStartTest : public HeadlessGameTest {};

// Half a second after Idle the opening must have arrived exactly once: 0 would mean it was sent
// before analytics was on, 2 that it was repeated.
TEST_F(AnalyticsStartTest, AFirstStartsOpeningReachesTheServices) {
    GameScene::Build();
    ASSERT_TRUE(RunUntil([] { return GameStateManager::CurrentState() == GameState::Idle; }));
    RunSeconds(0.5);
    std::vector<std::string> names;
    for (const AnalyticsEvent& event : AppServicesHelper::SentEvents()) names.push_back(event.name);
    EXPECT_EQ(std::count(names.begin(), names.end(), "open"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "open_firsttime"), 1);
}
}  // namespace
