/*
 * Checks the analytics events CorvantaLog builds: their names, their parameters and how often they
 * go out. A test sets up state in DataManager, stage data or preferences, calls one of the
 * senders, and then reads the list of sent events. A catalogue with one known stage is installed
 * before each test, so senders called without a stage can still find one. Counts and
 * once-per-install marks live in the preferences, so repeated calls within a test affect each
 * other.
 */
#include "ServicesTest.h"

#include "core/DataManager.h"
#include "core/GameStateManager.h"
#include "core/GameStatisticsRun.h"
#include "core/StageDatas.h"
#include "devtools/DebugMode.h"
#include "platform/engine/GameObject.h"
#include "services/CorvantaLog.h"
#include "services/CorvantaLogListener.h"

namespace {
using Velora::Data::StageData;

class CorvantaLogTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // The stage is shared with the catalogue, not copied into it, so a test that changes a
        // field here changes what DataManager hands to CorvantaLog.
        stage = std::make_shared<StageData>(LevelMode::Easy);
        stage->id = "song_a";
        stage->name = "Song A";
        stage->index = 0;
        stage->score = 700;
        auto catalogue = std::make_shared<StageDatas>();
        catalogue->list = {stage};
        DataManager::SetStageDatas(catalogue);
    }
    // Needs at least one event sent before, because back() on an empty list is undefined.
    static const AnalyticsEvent& Last() { return CorvantaLog::SentEvents().back(); }
    static int Sent(const std::string& name) {
        const auto& sent = CorvantaLog::SentEvents();
        return static_cast<int>(std::count_if(sent.begin(), sent.end(), [&](const auto& e) { return e.name == name; }));
    }
    static std::string TextParam(const AnalyticsEvent& event, const std::string& key) {
        const AnalyticsValue* value = FindParam(event.parameters, key);
        // The "(none)" mark keeps an absent parameter apart from one sent with an empty text.
        return value ? ToText(*value) : "(none)";
    }

    std::shared_ptr<StageData> stage;
};

TEST_F(CorvantaLogTest, SongCarriesTheStageThenTheRunNumbersAboveZero) {
    stage->location = Location::Result;
    stage->playType = PlayType::Replay;
    // The null stage makes the sender use the catalogue's stage, hence "song_a" below. Two of the
    // numbers are zero and are left out: the zero score lets the stored 700 stand, and the last
    // zero adds no parameter at all. The other four arrive as 45, 30, 12 and 29.
    CorvantaLog::Song(SongEvent::song_fail, nullptr, 45, 0, 30, 12, 29, 0, "Wall", "Yes");
    const AnalyticsEvent& sent = Last();
    EXPECT_EQ(sent.name, "song_fail");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"connection", CorvantaLog::connection()},
        {"accumulated_count", "1"},
        {"song_acm_id", "song_a"},
        {"song_mode", "Easy"},
        {"song_order", "0"},
        {"song_name", "Song A"},
        {"song_unlock_type", "Star"},
        {"song_score", "700"},
        {"location", "result"},
        {"song_play_type", "replay"},
        {"song_progress", "45"},
        {"song_playtime", "30"},
        {"song_last_note", "12"},
        {"song_playtime_midi", "29"},
        {"obstacle_type", "Wall"},
        {"able_to_revive", "Yes"},
    };
    // Stops the test on a wrong count, since the loop below indexes both lists with the same i.
    // Comparing by position also fixes the order of the parameters.
    ASSERT_EQ(sent.parameters.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(sent.parameters[i].first, expected[i].first);
        EXPECT_EQ(ToText(sent.parameters[i].second), expected[i].second) << expected[i].first;
    }
}

TEST_F(CorvantaLogTest, ARunScoreTakesTheStoredScoresPlace) {
    CorvantaLog::Song(SongEvent::song_result, stage.get(), 80, 1234);
    EXPECT_EQ(TextParam(Last(), "song_score"), "1234");
    // The run's 1234 must replace the stored 700. FindParam alone would not reveal a second
    // song_score further down the list, so the names are counted.
    EXPECT_EQ(std::count_if(Last().parameters.begin(), Last().parameters.end(),
                            [](const auto& p) { return p.first == "song_score"; }),
              1);
}

TEST_F(CorvantaLogTest, StepsOutsideTheResultGroupCarryNoRunNumbers) {
    // Progress 45 and score 10 are passed on purpose: a song_start must drop both and report the
    // stored score of 700.
    CorvantaLog::Song(SongEvent::song_start, stage.get(), 45, 10);
    EXPECT_EQ(FindParam(Last().parameters, "song_progress"), nullptr);
    EXPECT_EQ(TextParam(Last(), "song_score"), "700");
}

TEST_F(CorvantaLogTest, StageFieldsTable) {
    struct Case {
        const char* id;
        UnlockType unlock;
        const char* acmId;
        const char* mode;
    };
    // An empty id is reported as "local", while the mode turns to "local_song" only through the
    // unlock type. The second row has no id but still reports "Easy", which shows that the two
    // rules are independent.
    const Case cases[] = {{"song_a", UnlockType::Coin, "song_a", "Easy"},
                          {"", UnlockType::Star, "local", "Easy"},
                          {"mine", UnlockType::Local, "mine", "local_song"}};
    for (const Case& c : cases) {
        stage->id = c.id;
        stage->unlockType = c.unlock;
        CorvantaLog::Song(SongEvent::song_click, stage.get());
        EXPECT_EQ(TextParam(Last(), "song_acm_id"), c.acmId);
        EXPECT_EQ(TextParam(Last(), "song_mode"), c.mode);
    }
}

TEST_F(CorvantaLogTest, WithoutAStageTheEventStillGoesOut) {
    // Takes away the catalogue too, so there is no stage to fall back on. The event must still be
    // sent, with a logged note in place of the song's parameters.
    DataManager::SetStageDatas(nullptr);
    CorvantaLog::Song(SongEvent::song_quit, nullptr);
    CorvantaLog::Ads(AdCorEvent::videoads_ready, "Home");
    EXPECT_EQ(Sent("song_quit"), 1);
    EXPECT_EQ(TextParam(Last(), "location"), "Home");
    EXPECT_TRUE(HasLog("[CorvantaLog] paramSong data NULL"));
    EXPECT_TRUE(HasLog("[CorvantaLog] paramAds data NULL"));
}

TEST_F(CorvantaLogTest, RunningCountPerEventNameLivesInThePreferences) {
    for (int i = 0; i < 3; ++i) CorvantaLog::Ads(AdCorEvent::videoads_show, "Revice");
    CorvantaLog::Ads(AdCorEvent::videoads_finish, "Revice");
    // Index 2 is the third videoads_show, so its count is 3. The videoads_finish after it starts
    // its own count at 1.
    EXPECT_EQ(TextParam(CorvantaLog::SentEvents()[2], "accumulated_count"), "3");
    EXPECT_EQ(TextParam(Last(), "accumulated_count"), "1");
    EXPECT_EQ(engine::Preferences::GetInt("videoads_show_count"), 3);
}

TEST_F(CorvantaLogTest, AdsNameTheRewardOnlyForAnItemWithAnId) {
    CorvantaLog::Ads(AdCorEvent::videoads_show, "Home", stage.get());
    EXPECT_EQ(TextParam(Last(), "reward"), "song_a");
    // The same stage without its id: song_acm_id gets the "local" substitute, but that substitute
    // must not be passed off as a reward.
    stage->id.clear();
    CorvantaLog::Ads(AdCorEvent::videoads_show, "Home", stage.get());
    EXPECT_EQ(TextParam(Last(), "song_acm_id"), "local");
    EXPECT_EQ(FindParam(Last().parameters, "reward"), nullptr);
}

TEST_F(CorvantaLogTest, EachSendIsEchoedInMagentaToTheDeveloperLog) {
    engine::GameObject::Create("DebugPanel")->AddComponent<DebugMode>();
    CorvantaLog::Ads(AdCorEvent::videoads_click, "Home");
    ASSERT_FALSE(DebugMode::events().empty());
    // No item was passed, so the song_a after the arrow comes from the catalogue's stage.
    EXPECT_NE(DebugMode::events().front().find("<color=#DD00DD>videoads_click ---> song_a</color>"),
              std::string::npos);
}

TEST_F(CorvantaLogTest, FirstRunStepsGoOutOncePerInstallAndOnlyOnAFirstRun) {
    // Sent before IsFirstTime is set, this call must neither send nor use up the step: the first
    // call after the flag still goes out.
    CorvantaLog::FTUESong(FtueEvent::fn_song_start_tutorial);
    EXPECT_EQ(Sent("fn_song_start_tutorial"), 0) << "not a first run";
    DataManager::IsFirstTime = true;
    CorvantaLog::FTUESong(FtueEvent::fn_song_start_tutorial);
    CorvantaLog::FTUESong(FtueEvent::fn_song_start_tutorial);
    EXPECT_EQ(Sent("fn_song_start_tutorial"), 1);
    EXPECT_TRUE(Last().parameters.empty());
    // The mark that a step was sent is its own name, stored under that name. Renaming an event
    // would therefore let it go out again on existing installs.
    EXPECT_EQ(engine::Preferences::GetString("fn_song_start_tutorial"), "fn_song_start_tutorial");
}

TEST_F(CorvantaLogTest, FirstRunFailSendsAllItsNumbersEvenZero) {
    DataManager::IsFirstTime = true;
    // Unlike song_fail above, which leaves zeros out, this step reports a score of 0 and earnings
    // of 0 as "0".
    CorvantaLog::FTUESong(FtueEvent::fn_song_fail, 12, 0, 9, 4, 8, 0, "Spike");
    EXPECT_EQ(TextParam(Last(), "song_score"), "0");
    EXPECT_EQ(TextParam(Last(), "currency_earned"), "0");
    EXPECT_EQ(TextParam(Last(), "song_unlock_type"), "star");
    EXPECT_EQ(TextParam(Last(), "obstacle_type"), "Spike");
}

TEST_F(CorvantaLogTest, LoadStepsOnlyBeforeTheFirstPlay) {
    DataManager::IsFirstTime = true;
    CorvantaLog::FTUELoad(FtueEvent::fn_loading_start);
    EXPECT_EQ(Sent("fn_loading_start"), 1);
    // One recorded play is enough to end the load steps, even though IsFirstTime is still true.
    DataManager::UserData().SetTotalPlay(1);
    CorvantaLog::FTUELoad(FtueEvent::fn_song_ap);
    EXPECT_EQ(Sent("fn_song_ap"), 0);
}

// A milestone goes out the moment it is reached, not when the run ends.
TEST_F(CorvantaLogTest, MilestonesGoOutAtOnceAndTheFifteenSecondMarkStartsEachRun) {
    DataManager::IsFirstTime = true;
    // The 15 s mark sends two events with different rules: fn_song_15s once per install, me_start
    // for each run. After the three calls in this test the counts are therefore 1 and 2.
    CorvantaLog::FTUEAdd(FtueEvent::fn_song_15s);
    EXPECT_EQ(Sent("fn_song_15s"), 1);
    EXPECT_EQ(Sent("me_start"), 1);
    CorvantaLog::FTUEAdd(FtueEvent::fn_song_30s);
    EXPECT_EQ(Sent("fn_song_30s"), 1);
    EXPECT_EQ(Sent("me_start"), 1) << "only the 15 s mark starts a run";
    CorvantaLog::FTUEAdd(FtueEvent::fn_song_15s);
    EXPECT_EQ(Sent("me_start"), 2) << "the next run";
    EXPECT_EQ(Sent("fn_song_15s"), 1) << "once per install";
}

TEST_F(CorvantaLogTest, AContinuedRunSendsNoMeStart) {
    // A run continued after a revival is not a new one, so passing the 15 s mark again must not
    // count as another start.
    GameStatisticsRun::PlayStage = GameState::RebornContinue;
    CorvantaLog::FTUEAdd(FtueEvent::fn_song_15s);
    EXPECT_EQ(Sent("me_start"), 0);
}

TEST_F(CorvantaLogTest, UnlockStepIsNamedAfterTheSongsPlayedBeyondTheFirst) {
    DataManager::IsFirstTime = true;
    auto second = std::make_shared<StageData>(LevelMode::Easy);
    second->id = "song_b";
    second->name = "Song B";
    second->index = 1;
    // One play of the second song gives the suffix 1 in fn_song_unlock_1. The selection is moved
    // from the first stage to this one as well.
    second->totalPlay = 1;
    second->isUnlocked = true;
    second->isSelected = true;
    auto catalogue = std::make_shared<StageDatas>();
    catalogue->list = {stage, second};
    DataManager::SetStageDatas(catalogue);
    stage->isSelected = false;
    CorvantaLog::FTUEUnlock();
    // The repeat must add nothing, because the step with this number has already gone out.
    CorvantaLog::FTUEUnlock();
    EXPECT_EQ(Sent("fn_song_unlock_1"), 1);
}

TEST_F(CorvantaLogTest, StartUpStepsFollowTheLoadAndTheFirstScreen) {
    DataManager::IsFirstTime = true;
    engine::GameObject* root = engine::GameObject::Create("GameManager");
    root->AddComponent<GameStateManager>();
    // The listener has to be in place before OnLoaded fires and the states change, since it turns
    // those signals into events.
    root->AddComponent<CorvantaLogListener>();
    GameData loaded;
    DataManager::OnLoaded.Invoke(loaded);
    GameStateManager::LoadData();
    GameStateManager::Idle();
    // Exactly two events are expected from the whole sequence, so a step sent twice or an extra
    // one fails here, before the names are read by index.
    ASSERT_EQ(CorvantaLog::SentEvents().size(), 2u);
    EXPECT_EQ(CorvantaLog::SentEvents()[0].name, "fn_loading_start");
    EXPECT_EQ(CorvantaLog::SentEvents()[1].name, "fn_loading_end");
}
}  // namespace
