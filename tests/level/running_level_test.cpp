/*
 * Checks the life of a level run: set-up, the song clock, note announcements, pausing, level
 * validation and the ways a start can fail. A run goes from Init through InitLevel to Ready, then
 * Play and StartLevel ask for the music, and the clock moves once a music position is reported.
 * The tests fake that position through the scene or through LevelManager::musicHeard and step
 * frames of a sixtieth of a second, so expected times can be worked out from frame counts. Notes
 * and callbacks are held in static places such as MidiHelper and LevelManager, so each test puts
 * its notes in place before it starts a level or a load.
 */
#include "tests/gameplay/RoadScene.h"
#include "tests/level/level_songs.h"
#include "tests/support/GameTest.h"

#include "core/StageData.h"
#include "core/TrackData.h"
#include "level/LevelGenerateExtention.h"
#include "platform/engine/Time.h"
#include "platform/physics/Physics.h"

#include <optional>
#include <utility>

namespace {

// Set-up and play helpers around a RoadScene, with a record of announced notes that is filled only
// after Listen has been called.
class RunningLevelTest : public GameTest {
protected:
    RoadScene scene;
    // Pairs the note index with the clock reading at the moment of the announcement, so order and
    // timing can be checked afterwards.
    std::vector<std::pair<int, float>> announced;

    void SetUp() override {
        GameTest::SetUp();
        engine::Physics::Install();
        // The configs are loaded before the scene is built, so that whatever reads them during the
        // build finds them in place. The single frame at the end lets the built scene run once
        // before the test body starts.
        LevelMaths::LoadConfigs(LevelMaths::DefaultConfigsPath());
        scene.Build();
        RunFrames(1);
    }

    bool IsState(GameState state) const { return GameStateManager::CurrentState() == state; }

    // Leaves the level at Ready with the clock not yet running. The notes must be set before
    // InitLevel, which builds from them. A failed ASSERT only returns from this helper, so callers
    // wrap it in ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void SetUpRun(const NoteList& song, float startTime = 0.0f) {
        MidiHelper::SetNoteDatas(song);
        GameStateManager::Init();
        LevelManager::InitLevel(startTime);
        ASSERT_TRUE(RunUntil([this] { return IsState(GameState::Ready); }));
    }

    void Listen() {
        LevelManager::OnMidiUpdate.AddForever(
            [this](const NoteData& note) { announced.emplace_back(note.index, LevelManager::GetRealtime()); });
    }

    // A position above zero stands for music that has begun to sound. Passing 0.0 leaves the start
    // unconfirmed, which is how the time-out test uses it.
    void Play(float musicPosition = 0.1f) {
        GameStateManager::Play();
        LevelManager::StartLevel();
        scene.musicPosition = musicPosition;
    }
};

TEST_F(RunningLevelTest, SetUpWaitsBeforeReadyForThreeQuartersOfTheShowTimeAtMostOneAndAHalfSeconds) {
    MidiHelper::SetNoteDatas(MakeRhythm(2.0f, {0.5f}, 10));
    GameStateManager::Init();
    LevelManager::InitLevel(0.0f);
    ASSERT_TRUE(RunUntil([] { return LevelManager::GetLevelMap() != nullptr && LevelManager::speed() > 0.0f; }));
    // Timing begins once the map exists and the speed is known, so the time spent loading is not
    // counted as part of the wait.
    const double begin = engine::Time::time();
    ASSERT_TRUE(RunUntil([this] { return IsState(GameState::Ready); }));
    // With a show length of 30 and a speed of 10 the formula gives 3 * 0.75 = 2.25 seconds, cut to
    // 1.5. At speed 20 it gives 1.125 and the cap does not apply.
    const float wait = std::min(scene.level->roadShowLength / LevelManager::speed() * 0.75f, 1.5f);
    EXPECT_GE(engine::Time::time() - begin, wait);
    EXPECT_LT(engine::Time::time() - begin, wait + 0.2);
    EXPECT_EQ(LevelManager::ballState, 1);
    // One slot for each index from 0 to the end segment's, so the end segment's own index is still
    // a valid position.
    EXPECT_EQ(scene.level->noteHitResults.size(),
              static_cast<std::size_t>(LevelManager::GetLevelMap()->endPointSegment->index + 1));
}

// A faked reading without a heard position: nothing to hold the clock to.
TEST_F(RunningLevelTest, ClockStartsWithTheMusicAndWithoutAHeardPositionFollowsFrameTime) {
    ASSERT_NO_FATAL_FAILURE(SetUpRun(MakeRhythm(2.0f, {0.5f}, 10)));
    const float start = LevelManager::GetRealtime();
    GameStateManager::Play();
    // Being in the Play state does not move the clock by itself. It has to stand still for these
    // ten frames, until StartLevel has run and the music reports a position.
    RunFrames(10);
    EXPECT_FLOAT_EQ(LevelManager::GetRealtime(), start);
    LevelManager::StartLevel();
    scene.musicPosition = 0.5f;
    RunFrames(60);
    EXPECT_NEAR(LevelManager::GetRealtime() - start, 1.0f, 1e-3f);
    EXPECT_EQ(LevelManager::ballState, 2);
    // A jump in the music position does not move the clock.
    scene.musicPosition = 30.0f;
    RunFrames(1);
    // One more frame adds a sixtieth of a second, although the faked music position leapt from 0.5
    // to 30.
    EXPECT_NEAR(LevelManager::GetRealtime() - start, 1.0f + 1.0f / 60.0f, 1e-3f);
}

TEST_F(RunningLevelTest, ClockTakesTheHeardPositionAtTheStartThenEasesDriftsOutAndFollowsAHitch) {
    ASSERT_NO_FATAL_FAILURE(SetUpRun(MakeRhythm(2.0f, {0.5f}, 10)));
    const float start = LevelManager::GetRealtime();
    // The music is already 12 ms past the clock when it is first heard. At the start the clock
    // takes that position outright instead of easing towards it.
    double heard = start + 0.012;
    LevelManager::musicHeard = [&heard] { return std::optional<double>(heard); };
    // The heard position is advanced before each frame, so the clock and the music can be compared
    // directly after the frame. A step other than a sixtieth makes the music run faster or slower
    // than frame time.
    const auto frames = [&heard, this](int n, double step = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) {
            heard += step;
            RunFrames(1);
        }
    };
    Play(0.5f);
    EXPECT_NEAR(LevelManager::GetRealtime(), heard, 1e-6) << "the start is reported a little late";
    frames(30);
    EXPECT_NEAR(LevelManager::GetRealtime(), heard, 1e-5);
    // The music slips 40 ms ahead: no jump, caught up within half a second.
    heard += 0.04;
    const float before = LevelManager::GetRealtime();
    frames(1);
    // While catching up the clock may run at most one and a half times as fast, a gain of about
    // 8.3 ms a frame. Closing 40 ms therefore takes at least five frames, and the 30 frames below
    // leave ample room.
    EXPECT_LT(LevelManager::GetRealtime() - before, 1.5f / 60.0f + 1e-5f);
    frames(30);
    EXPECT_NEAR(LevelManager::GetRealtime(), heard, 0.001);
    // A hitch: the music ran on 0.3 s in one frame.
    frames(1, 0.3);
    // A gap of this size is not eased out: the clock must match the music within the same frame,
    // unlike the 40 ms slip above.
    EXPECT_NEAR(LevelManager::GetRealtime(), heard, 1e-5);
    // The music stalls: the clock runs on at most a hitch ahead, then waits.
    frames(30, 0.0);
    // Thirty frames are half a second of frame time, yet the clock may lead the stalled music by
    // no more than 0.1 seconds. The ten further frames must then not move it at all.
    EXPECT_LE(LevelManager::GetRealtime() - heard, 0.1 + 1e-5);
    const float held = LevelManager::GetRealtime();
    frames(10, 0.0);
    EXPECT_FLOAT_EQ(LevelManager::GetRealtime(), held);
}

TEST_F(RunningLevelTest, MusicThatNeverReportsReturnsToIdleAfterOneSecond) {
    ASSERT_NO_FATAL_FAILURE(SetUpRun(MakeRhythm(2.0f, {0.5f}, 10)));
    Play(0.0f);
    // 58 frames are about 0.97 seconds, just inside the time-out. The four that follow bring the
    // total to 62, about 1.03 seconds, just past it.
    RunFrames(58);
    EXPECT_TRUE(IsState(GameState::Play));
    RunFrames(4);
    EXPECT_TRUE(IsState(GameState::Idle));
}

TEST_F(RunningLevelTest, MusicThatCannotStartReturnsToIdle) {
    ASSERT_NO_FATAL_FAILURE(SetUpRun(MakeRhythm(2.0f, {0.5f}, 10)));
    scene.musicStarts = false;
    Play();
    // No frame is run before this check: a refused start has to bring the state back within the
    // StartLevel call itself.
    EXPECT_TRUE(IsState(GameState::Idle));
}

TEST_F(RunningLevelTest, EveryRunGetsTheWholeStartTimeOut) {
    ASSERT_NO_FATAL_FAILURE(SetUpRun(MakeRhythm(2.0f, {0.5f}, 10)));
    // What an earlier run left of its time-out.
    scene.level->timeOut = 0.05f;
    GameStateManager::Init();
    LevelManager::InitLevel(0.0f);
    ASSERT_TRUE(RunUntil([this] { return IsState(GameState::Ready); }));
    // Play runs the feed before the delayed start asks for the music.
    GameStateManager::Play();
    // Longer than the 0.05 seconds left over, so a run that kept the old remainder would have
    // dropped back to Idle by now. StartLevel is left out on purpose, to keep the music start
    // pending.
    RunSeconds(0.3);
    EXPECT_TRUE(IsState(GameState::Play));
}

TEST_F(RunningLevelTest, NotesAreAnnouncedInOrderOnceEachWhenTheClockReachesThem) {
    const NoteList song = MakeRhythm(2.0f, {0.5f, 0.75f}, 8);
    ASSERT_NO_FATAL_FAILURE(SetUpRun(song));
    Listen();
    Play();
    // Running half a second past the last note gives its announcement time to arrive before the
    // list is examined.
    const float end = song.back()->atTime + 0.5f;
    ASSERT_TRUE(RunUntil([end] { return LevelManager::GetRealtime() > end; }, 60 * 30));
    ASSERT_GE(announced.size(), 2u);
    // The first note is announced at once and again at its time.
    EXPECT_EQ(announced[0].first, announced[1].first);
    std::vector<int> order;
    // Entry 0 is the early announcement made at the start. It is skipped here and in the timing
    // loop below, because it comes before the note's own time.
    for (std::size_t i = 1; i < announced.size(); ++i) order.push_back(announced[i].first);
    std::vector<int> expected;
    for (const NoteDataPtr& note : song) {
        // Notes that lie before the checkpoint segment are not expected, since the run begins at
        // that checkpoint.
        if (note->atTime >= LevelManager::GetLevelMap()->checkPointSegment->atTime) expected.push_back(note->index);
    }
    EXPECT_EQ(order, expected);
    for (std::size_t i = 1; i < announced.size(); ++i) {
        const NoteData* note = nullptr;
        for (const NoteDataPtr& n : song) {
            if (n->index == announced[i].first) note = n.get();
        }
        ASSERT_NE(note, nullptr);
        // An announcement may not come before its note, apart from rounding, and must come less
        // than two frames, about 33 ms, after it.
        EXPECT_GE(announced[i].second + 1e-4f, note->atTime);
        EXPECT_LT(announced[i].second, note->atTime + 2.0f / 60.0f);
    }
}

TEST_F(RunningLevelTest, NotesOfOneInstantAreAnnouncedOnce) {
    NoteList song = MakeSong({{2.0f, "C5"}, {3.0f, "C5"}, {3.0f, "D5"}, {4.0f, "E5"}, {5.0f, "C5"}});
    ASSERT_NO_FATAL_FAILURE(SetUpRun(song));
    Listen();
    Play();
    ASSERT_TRUE(RunUntil([] { return LevelManager::GetRealtime() > 5.5f; }, 60 * 10));
    int atThree = 0;
    // The window closes before the note at 4.0, so it can only catch the pair at 3.0. A count of
    // one means the two notes share a single announcement.
    for (const auto& [index, time] : announced) atThree += (time >= 3.0f && time < 3.5f) ? 1 : 0;
    EXPECT_EQ(atThree, 1);
}

TEST_F(RunningLevelTest, PauseHoldsTheClockAndTheNextNote) {
    ASSERT_NO_FATAL_FAILURE(SetUpRun(MakeRhythm(2.0f, {1.0f}, 6)));
    Listen();
    Play();
    RunFrames(30);
    GameStateManager::Pause();
    // Pausing sets both the game state and the time scale, and both are restored before play goes
    // on. The ten seconds in between would pass several notes if the clock were still moving.
    engine::Time::SetTimeScale(0.0f);
    const float held = LevelManager::GetRealtime();
    const std::size_t heard = announced.size();
    RunSeconds(10.0);
    EXPECT_FLOAT_EQ(LevelManager::GetRealtime(), held);
    EXPECT_EQ(announced.size(), heard);
    engine::Time::SetTimeScale(1.0f);
    GameStateManager::Play();
    // Two seconds of frames, enough for the clock to reach another note after the pause.
    RunFrames(120);
    EXPECT_GT(announced.size(), heard);
}

struct ValidateCase {
    const char* what;
    int segments;
    bool nullMap;
    bool nullNotes;
    bool emptyNotes;
    std::string expected;
};

// A map of `segments` segments indexed 1.. at the song's main-note times.
std::unique_ptr<LevelMap> MapFor(const NoteList& notes, int segments, int indexShift = 0) {
    auto map = std::make_unique<LevelMap>();
    const NoteList main = LevelGenerateExtention::GetMainNoteDatas(notes);
    for (int i = 0; i < segments; ++i) {
        auto segment = std::make_unique<RoadSegmentData>();
        const std::size_t at = std::min(static_cast<std::size_t>(i), main.size() - 1);
        segment->index = main[at]->index + indexShift;
        segment->atTime = main[at]->atTime;
        map->roadDatas.push_back(std::move(segment));
    }
    return map;
}

TEST_F(RunningLevelTest, LevelCheckAnswersTheFirstFaultItFinds) {
    const NoteList song = MakeSong({{1.0f, "C5"}, {2.0f, "D5"}});
    const NoteList none;
    const std::size_t mainCount = LevelGenerateExtention::GetMainNoteDatas(song).size();
    const auto matching = MapFor(song, static_cast<int>(mainCount));
    EXPECT_EQ(scene.level->LevelDataValidate(nullptr, &song), "levelMap NULL - Parse Data Error!");
    EXPECT_EQ(scene.level->LevelDataValidate(matching.get(), nullptr), "noteDatas NULL - Parse Data Error!");
    EXPECT_EQ(scene.level->LevelDataValidate(matching.get(), &none), "noteDatas EMPTY - Parse Data Error!");
    EXPECT_EQ(scene.level->LevelDataValidate(matching.get(), &song), "");
    const auto shifted = MapFor(song, static_cast<int>(mainCount), 5);
    const std::string last = scene.level->LevelDataValidate(shifted.get(), &song);
    // rfind with position 0 tests for a prefix, which leaves the index values at the end of the
    // message open.
    EXPECT_EQ(last.rfind("CSV Index != Midi Note Index: ", 0), 0u);
    const auto longer = MapFor(song, static_cast<int>(mainCount) + 1);
    EXPECT_EQ(scene.level->LevelDataValidate(longer.get(), &song),
              "CSV Index Count != Midi Note Count: " + std::to_string(mainCount + 1) + " != " +
                  std::to_string(mainCount));
    // With autoMidi set the check passes outright, even for the null map that was refused at the
    // top.
    scene.level->autoMidi = true;
    EXPECT_EQ(scene.level->LevelDataValidate(nullptr, &song), "");
}

TEST_F(RunningLevelTest, LevelFileThatFailsTheCheckIsAnsweredAsAFailure) {
    const NoteList song = MakeSong({{1.0f, "C5"}, {2.0f, "D5"}});
    MidiHelper::SetNoteDatas(song);
    const std::size_t mainCount = LevelGenerateExtention::GetMainNoteDatas(song).size();
    // The load itself succeeds without an error text. The map is two segments too long, so the
    // failure has to come from the validation that follows the load.
    LevelManager::levelLoader = [&](const Velora::Data::StageData&, bool, bool) {
        return std::make_pair(MapFor(song, static_cast<int>(mainCount) + 2), std::string());
    };
    Velora::Data::StageData stage;
    bool answered = false;
    // A non-null marker that is never dereferenced. It makes the null answer below prove that the
    // callback really delivered null.
    LevelMap* answer = reinterpret_cast<LevelMap*>(1);
    std::string error;
    scene.level->StartRoutine(scene.level->LoadLevelPattern(stage, [&](LevelMap* map, const std::string& message) {
        answered = true;
        answer = map;
        error = message;
    }));
    ASSERT_TRUE(RunUntil([&] { return answered; }));
    EXPECT_EQ(answer, nullptr);
    EXPECT_NE(error.find("CSV Index Count != Midi Note Count"), std::string::npos);
}

TEST_F(RunningLevelTest, StageWithoutALevelFileIsGeneratedFromItsNotes) {
    MidiHelper::SetNoteDatas(MakeSong({{1.0f, "C5"}, {2.0f, "D5"}}));
    Velora::Data::StageData stage;
    bool answered = false;
    LevelMap* answer = nullptr;
    scene.level->StartRoutine(scene.level->LoadLevelPattern(stage, [&](LevelMap* map, const std::string&) {
        answered = true;
        answer = map;
    }));
    ASSERT_TRUE(RunUntil([&] { return answered; }));
    ASSERT_NE(answer, nullptr);
    // Only the autoLevel flag is set at this stage. The road segments are not part of the answer,
    // so code using it must not expect any here.
    EXPECT_TRUE(answer->roadDatas.empty());
    EXPECT_TRUE(answer->autoLevel);
    EXPECT_TRUE(HasDebugLog("[LevelManager] Try levelMap resource file -------->"));
}

TEST_F(RunningLevelTest, FailedSetUpStopsAtIdle) {
    // A root map whose segments cannot be placed: no checkpoint can be chosen.
    const NoteList song = MakeSong({{1.0f, "C5"}});
    MidiHelper::SetNoteDatas(song);
    scene.level->rootlevelMap = std::make_unique<LevelMap>();
    scene.level->rootlevelMap->roadDatas.push_back(std::make_unique<RoadSegmentData>());
    GameStateManager::Init();
    LevelManager::InitLevel(0.0f);
    // A fixed time is run because Ready is never expected. Three seconds is twice the 1.5 second
    // cap on the wait before Ready, so a set-up that was merely slow would have finished.
    RunSeconds(3.0);
    EXPECT_TRUE(IsState(GameState::Idle));
    EXPECT_TRUE(HasLogContaining("InitLevel: The level has no checkpoint segment"));
    // The routine must have ended and not just stalled, so that a failed set-up is not taken for
    // one still in progress.
    EXPECT_FALSE(scene.level->IsInitRunning());
}

}  // namespace
