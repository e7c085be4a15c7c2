/*
 * Checks how the state changes and successful hits of a run are booked into the stage, its track,
 * the player profile and the analytics events. GameStatisticsRun is attached to a
 * GameStateManager, and the tests drive the static state calls, then read the totals. Stars, score
 * and progress have to be set on GameStatistics before the call that ends the run, because they
 * are booked there. Time comes from a wall clock that the tests set and advance by hand, which
 * makes play times exact.
 */
#include "core/DataManager.h"
#include "core/GameStatistics.h"
#include "core/GameStatisticsRun.h"
#include "content/MidiHelper.h"
#include "gameplay/NoteComponent.h"
#include "gameplay/PlayerController.h"
#include "platform/engine/WallClock.h"
#include "services/AnalyticsManager.h"
#include "services/CorvantaLog.h"
#include "tests/core/data_test_kit.h"
#include "ui/DateTimeConverter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

using Velora::Data::StageData;
using namespace std::chrono_literals;

namespace {

class DataRunBooking : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        engine::GameObject* root = engine::GameObject::Create("GameManager");
        root->AddComponent<DataManager>();
        GameStateManager* states = root->AddComponent<GameStateManager>();
        GameStatisticsRun::Attach(*states);
        stage = Stage("song_x", 3, true);
        // The catalogue gets the same shared stage that the fixture keeps, so tests read booked
        // values straight from the stage member. Its index is 3, which keeps it apart from the
        // first stage, index 0, that milestones depend on.
        DataManager::SetStageDatas(Catalogue({stage}));
        engine::WallClock::Set(t0);
    }
    // Counts exact name matches among the song events. The game_stage events are in a separate
    // list, counted by GameStageEvents.
    int SongEvents(const std::string& name) const {
        const auto& sent = CorvantaLog::SentEvents();
        return static_cast<int>(std::count_if(sent.begin(), sent.end(), [&](const auto& e) { return e.name == name; }));
    }
    int GameStageEvents() const {
        const auto& sent = AnalyticsManager::SentEvents();
        return static_cast<int>(std::count_if(sent.begin(), sent.end(), [](const auto& e) { return e.name == "game_stage"; }));
    }
    // Returns -1 when the parameter is missing, so a forgotten one fails the comparison instead of
    // crashing the test. A parameter that holds another type makes std::get throw.
    static int IntParam(const AnalyticsEvent& event, const std::string& key) {
        const AnalyticsValue* value = FindParam(event.parameters, key);
        return value ? std::get<int>(*value) : -1;
    }
    // Takes a new run through the states up to play. Tests of a continued run call Init and Play
    // themselves instead.
    void StartRun() {
        GameStateManager::Init();
        GameStateManager::Ready();
        GameStateManager::Play();
    }

    // Initialised while the fixture is constructed, so it is ready when SetUp sets the clock to
    // it.
    const engine::WallClock::TimePoint t0 = DateTimeConverter::ToDateTime("2024-03-01 10:00:00");
    std::shared_ptr<StageData> stage;
};

}  // namespace

TEST_F(DataRunBooking, APlayIsCountedOnceAndAResumeOnlyReportsTheState) {
    StartRun();
    EXPECT_EQ(stage->count, 1);
    EXPECT_EQ(stage->totalPlay, 1);
    EXPECT_EQ(stage->track()->totalPlay, 1);
    EXPECT_EQ(DataManager::UserData().totalPlay(), 1);
    EXPECT_EQ(SongEvents("song_start"), 1);
    EXPECT_EQ(SongEvents("song_start_unique"), 1);
    EXPECT_EQ(SongEvents("song_ap"), 1);
    // The count is taken after the start so that its own reports drop out. Pause and the second
    // Play then add one report each, which makes the + 2 below.
    const int stagesBefore = GameStageEvents();
    GameStateManager::Pause();
    GameStateManager::Play();
    EXPECT_EQ(stage->totalPlay, 1);
    EXPECT_EQ(DataManager::UserData().totalPlay(), 1);
    EXPECT_EQ(SongEvents("song_start"), 1);
    EXPECT_EQ(GameStageEvents(), stagesBefore + 2);
}

TEST_F(DataRunBooking, AFailedRunBooksTimeProgressAndStars) {
    StartRun();
    engine::WallClock::Advance(42s);
    // Progress is stored as a whole percentage with the fraction cut off: 0.456 becomes 45, where
    // rounding would give 46.
    GameStatistics::SetProcess(0.456f);
    GameStatistics::SetStars(2);
    GameStatistics::SetScore(1234);
    // The run passes through both ending states, yet the failure is booked once: totalFail is 1
    // and the time is 42, not 84.
    GameStateManager::WaitGameOver();
    GameStateManager::GameOver();
    EXPECT_EQ(stage->totalTimePlay, 42);
    EXPECT_EQ(stage->process, 45);
    EXPECT_EQ(stage->track()->star, 2);
    EXPECT_EQ(stage->star, 2);
    EXPECT_EQ(stage->totalFail, 1);
    EXPECT_EQ(DataManager::UserData().totalTimePlay(), 42);
    EXPECT_EQ(DataManager::UserData().totalStar(), 2);
    EXPECT_EQ(DataManager::UserData().level, 2);
    const auto& sent = CorvantaLog::SentEvents();
    const auto fail = std::find_if(sent.begin(), sent.end(), [](const auto& e) { return e.name == "song_fail"; });
    // Must stop the test if the event was not sent, because the lines below dereference the
    // iterator.
    ASSERT_NE(fail, sent.end());
    EXPECT_EQ(IntParam(*fail, "song_progress"), 45);
    EXPECT_EQ(IntParam(*fail, "song_playtime"), 42);
    EXPECT_EQ(IntParam(*fail, "song_score"), 1234);
}

TEST_F(DataRunBooking, BestValuesOnlyGrow) {
    // The stored bests are above what the run brings, 80 against 30 percent and 3 stars against 1,
    // so a plain overwrite would show.
    stage->process = 80;
    stage->star = 3;
    stage->track()->star = 3;
    StartRun();
    GameStatistics::SetProcess(0.3f);
    GameStatistics::SetStars(1);
    GameStateManager::GameOver();
    EXPECT_EQ(stage->process, 80);
    EXPECT_EQ(stage->track()->star, 3);
    EXPECT_EQ(stage->star, 3);
}

TEST_F(DataRunBooking, AContinuedRunIsBookedTwice) {
    StartRun();
    engine::WallClock::Advance(10s);
    GameStateManager::GameOver();
    EXPECT_EQ(stage->totalTimePlay, 10);
    // PlayStage remembers that the run goes on after a rebirth. It has to last through the
    // following Init and Play, since it tells a continued run from a new song, and Complete sets
    // it back to None.
    GameStateManager::RebornContinue();
    EXPECT_EQ(GameStatisticsRun::PlayStage, GameState::RebornContinue);
    EXPECT_EQ(stage->totalReborn, 1);
    GameStateManager::Init();
    GameStateManager::Play();
    EXPECT_EQ(SongEvents("song_start"), 1) << "a continued run starts no new song";
    // The continuation counts as a second play in the stage totals although no second song_start
    // is sent.
    EXPECT_EQ(stage->totalPlay, 2);
    engine::WallClock::Advance(15s);
    GameStatistics::SetStars(3);
    GameStateManager::WaitComplete();
    GameStateManager::Complete();
    // The first end booked 10 seconds and the second adds the 15 since the continuation. Measuring
    // again from the first start would give 35.
    EXPECT_EQ(stage->totalTimePlay, 25);
    EXPECT_EQ(stage->totalComplete, 1);
    EXPECT_EQ(stage->star, 3);
    EXPECT_EQ(GameStatisticsRun::PlayStage, GameState::None);
    EXPECT_EQ(SongEvents("song_end"), 1);
}

TEST_F(DataRunBooking, RestartsAreCountedAndEndAContinuedRun) {
    StartRun();
    GameStateManager::RebornCheckPoint();
    EXPECT_EQ(GameStatisticsRun::PlayStage, GameState::RebornCheckPoint);
    // A restart abandons the continued run, so it must clear PlayStage as well as count itself;
    // otherwise the next run would still pass for a continuation.
    GameStateManager::Restart();
    EXPECT_EQ(stage->totalRestart, 1);
    EXPECT_EQ(GameStatisticsRun::PlayStage, GameState::None);
}

TEST_F(DataRunBooking, LoadDataOnlyReportsTheState) {
    GameStateManager::LoadData();
    EXPECT_EQ(GameStageEvents(), 1);
    EXPECT_TRUE(CorvantaLog::SentEvents().empty());
}

TEST_F(DataRunBooking, WithoutAStageOnlyTheProfileIsBooked) {
    // Without a catalogue there is no current stage. The play time still reaches the profile, but
    // no play is counted, and the three states Init, Play and GameOver are still reported, one
    // event each.
    DataManager::SetStageDatas(nullptr);
    GameStateManager::Init();
    GameStateManager::Play();
    engine::WallClock::Advance(5s);
    GameStateManager::GameOver();
    EXPECT_EQ(DataManager::UserData().totalTimePlay(), 5);
    EXPECT_EQ(DataManager::UserData().totalPlay(), 0);
    EXPECT_EQ(GameStageEvents(), 3);
}

TEST_F(DataRunBooking, FirstStartMilestonesOnTheFirstStage) {
    // Milestones need both conditions: the stage at index 0 and the first-time flag.
    stage->index = 0;
    DataManager::IsFirstTime = true;
    const std::vector<GameStatisticsRun::Note> notes = {{0, 0.0f}, {1, 14.0f}, {2, 16.0f}, {3, 50.0f}};
    // This note is at 14 seconds, just short of the first mark; the next one, at 16, passes it.
    GameStatisticsRun::OnPlayerHitSuccess(1, notes, nullptr);
    EXPECT_EQ(SongEvents("fn_song_15s"), 0);
    // Each goes out with the hit that reaches it, not at the end of the run.
    GameStatisticsRun::OnPlayerHitSuccess(2, notes, nullptr);
    EXPECT_EQ(SongEvents("fn_song_15s"), 1);
    // The jump from 16 to 50 seconds crosses the marks at 30 and 45 together, and the hit sends
    // the lower one.
    GameStatisticsRun::OnPlayerHitSuccess(3, notes, nullptr);
    EXPECT_EQ(SongEvents("fn_song_30s"), 1);
    EXPECT_EQ(SongEvents("fn_song_45s"), 0) << "only the first mark crossed by one hit";
    EXPECT_EQ(GameStatisticsRun::CurrentIndex, 3);
    EXPECT_EQ(GameStatisticsRun::LastNote.index, 3);
}

TEST_F(DataRunBooking, HitsOutsideTheNoteListAreNotRecorded) {
    DataManager::IsFirstTime = true;
    const std::vector<GameStatisticsRun::Note> notes = {{0, 0.0f}, {1, 20.0f}};
    GameStatisticsRun::OnPlayerHitSuccess(0, notes, nullptr);
    // Two notes make index 2 one past the end. Refused hits leave CurrentIndex at -1, its value
    // before any hit was recorded.
    GameStatisticsRun::OnPlayerHitSuccess(2, notes, nullptr);
    EXPECT_EQ(GameStatisticsRun::CurrentIndex, -1);
    GameStatisticsRun::OnPlayerHitSuccess(1, notes, nullptr);
    EXPECT_EQ(GameStatisticsRun::CurrentIndex, 1);
    // The note at 20 seconds is past the 15 second mark, but this stage has index 3, so the
    // first-time flag alone sends nothing.
    EXPECT_EQ(SongEvents("fn_song_15s"), 0) << "milestones belong to the first stage only";
}

TEST_F(DataRunBooking, ObstacleNamesTheLastHitTile) {
    EXPECT_EQ(GameStatisticsRun::Obstacle(), "Unknown_lane_Unknown");
    const std::vector<GameStatisticsRun::Note> notes = {{0, 0.0f}, {1, 2.0f}};
    // The two numbers of the tile come out as the pair after "lane", here (2, 0). Before a hit
    // both parts read Unknown.
    GameStatisticsRun::OnPlayerHitSuccess(1, notes, nullptr, GameStatisticsRun::Tile{"O1S", 2, 0});
    EXPECT_EQ(GameStatisticsRun::Obstacle(), "O1S_lane_(2, 0)");
}

// A hit raised in play books the loaded note its segment index names; index 0
// and one past the loaded notes book nothing.
TEST_F(DataRunBooking, AHitInPlayBooksTheLoadedNoteItNames) {
    NoteList song;
    for (int i = 0; i < 3; ++i) {
        auto note = std::make_shared<NoteData>();
        // Note numbers start at 10 so that they differ from list positions. The hit on segment 2
        // must therefore find note 12 at 1.5 * 2 = 3 seconds, which shows that the lookup goes by
        // position.
        note->index = 10 + i;
        note->atTime = 1.5f * static_cast<float>(i);
        song.push_back(note);
    }
    engine::GameObject::Create("Midi")->AddComponent<MidiHelper>();
    MidiHelper::SetNoteDatas(song);
    engine::GameObject::Create("Statistics")->AddComponent<GameStatistics>();
    NoteComponent* note = engine::GameObject::Create("Note")->AddComponent<NoteComponent>();
    for (const int outside : {0, 3}) PlayerController::OnPlayerHitSuccess.Invoke(outside, *note, false);
    EXPECT_EQ(GameStatisticsRun::CurrentIndex, -1);
    PlayerController::OnPlayerHitSuccess.Invoke(2, *note, false);
    EXPECT_EQ(GameStatisticsRun::CurrentIndex, 2);
    EXPECT_EQ(GameStatisticsRun::CurrentNote.index, 12);
    EXPECT_EQ(GameStatisticsRun::CurrentNote.atTime, 3.0f);
    EXPECT_EQ(GameStatisticsRun::CurrentNoteComponent, note);
}
