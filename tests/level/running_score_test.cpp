/*
 * Sends note hits, deaths and completions into a running level and checks the score, the perfect
 * record, the win streak and the game states that follow. A test sets its map with UseMap before
 * it makes notes, since the hit record and the road timing are read against that map. Perfect hits
 * mark segments in the level's noteHitResults, and the share of marked segments later sets the
 * bonus road's scale and the final accuracy. Much of the state is static and outlives one case of
 * a loop, so the loops reset counters or compare against a value read just before. A run that has
 * ended needs GameStateManager::Play before another end can count.
 */
#include "tests/level/running_scene.h"

#include "core/DataManager.h"
#include "core/UserData.h"
#include "platform/engine/Time.h"

#include <cmath>
#include <limits>

namespace {

// Win streak checks go through WinStart, which reads the saved user data afresh at each call, so a
// value taken before an end can be subtracted from one taken after it.
class RunningScoreTest : public RunningSceneTest {
protected:
    int WinStart() { return DataManager::UserData().winStart(); }
};

TEST_F(RunningScoreTest, PerfectHitScoresFifteenAndGrowsTheStreakNormalHitScoresFiveAndEndsIt) {
    UseMap(10);
    NoteComponent* note = MakeNote(NoteObjectType::X1L, 3, 1.5f);
    // The same note is hit twice, so the second result differs only by the perfect flag: 0 + 15 =
    // 15, then 15 + 5 = 20.
    Hit(*note, true);
    EXPECT_EQ(GameStatistics::Score(), 15);
    EXPECT_EQ(GameStatistics::PerfectToScale(), 1);
    EXPECT_EQ(GameStatistics::Perfect(), 1);
    EXPECT_EQ(EffectManager::perfectCount, 1);
    Hit(*note, false);
    EXPECT_EQ(GameStatistics::Score(), 20);
    EXPECT_EQ(GameStatistics::PerfectToScale(), 0);
    EXPECT_EQ(GameStatistics::Perfect(), 0);
    EXPECT_EQ(EffectManager::normalCount, 1);
}

// The tile says segment 3 while the event says 7, so a mark at 7 would show that the wrong index
// was used.
TEST_F(RunningScoreTest, PerfectRecordTakesTheSegmentFromTheNotesTileNotFromTheEvent) {
    UseMap(10);
    Hit(*MakeNote(NoteObjectType::X1L, 3, 1.5f), true, 7);
    const std::vector<bool>& record = scene.level->noteHitResults;
    EXPECT_TRUE(record[3]);
    EXPECT_FALSE(record[7]);
    // Outside the record: scored, never written.
    Hit(*MakeNote(NoteObjectType::X1L, 500, 1.5f), true);
    Hit(*MakeNote(NoteObjectType::X1L, -2, 1.5f), true);
    EXPECT_EQ(std::count(record.begin(), record.end(), true), 1);
    // Three perfect hits at 15 each: the two whose index lies outside the record still score.
    EXPECT_EQ(GameStatistics::Score(), 45);
}

// One hit and whether it should show an effect. Without withTile the note gets no segment at all,
// and pieceTime places its road piece before or past the level end.
struct EffectCase {
    const char* what;
    NoteObjectType type;
    bool withTile;
    float pieceTime;
    int ballState;
    bool effect;
};

TEST_F(RunningScoreTest, HitEffectsNeedATileOnTheLevelUnlessADiamondBeforeTheBonusRoad) {
    const EffectCase cases[] = {
        {"landing on the level", NoteObjectType::X1L, true, 1.0f, 2, true},
        {"landing without a tile", NoteObjectType::X1L, false, 0.0f, 2, false},
        {"landing past the level end", NoteObjectType::X1L, true, 9.0f, 2, false},
        {"diamond without a tile", NoteObjectType::X1D, false, 0.0f, 2, true},
        {"diamond on the bonus road", NoteObjectType::X1D, true, 9.0f, 4, false},
    };
    UseMap(10);
    for (const EffectCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The counter is static, so without this reset a case would also see the effects of the
        // cases before it.
        EffectManager::perfectCount = 0;
        LevelManager::ballState = c.ballState;
        NoteComponent* note = MakeNote(c.type, c.withTile ? std::optional<int>(2) : std::nullopt, c.pieceTime);
        Hit(*note, true);
        EXPECT_EQ(EffectManager::perfectCount, c.effect ? 1 : 0);
    }
    // No tile never marks a segment.
    EXPECT_FALSE(scene.level->noteHitResults[0]);
}

struct PercentCase {
    int perfect;
    float scale;
};

// UseMap(100) gives 101 segments, 0 to 100, and 80 % of them is 80.8. So 50 perfect give about
// 0.62, 90 give 1.11 and are held to 1, and 20 give 0.25 and are raised to 0.5. The out parameter
// gets the plain share of all 101 segments, without those limits.
TEST_F(RunningScoreTest, BonusRoadScaleIsThePerfectShareOfEightyPercentBetweenHalfAndWhole) {
    const PercentCase cases[] = {{50, 50.0f / 80.8f}, {90, 1.0f}, {20, 0.5f}};
    for (const PercentCase& c : cases) {
        SCOPED_TRACE(c.perfect);
        UseMap(100);
        MarkPerfect(c.perfect);
        // Starts at a value no share can have, so a call that left it unwritten would fail the
        // check below.
        float real = -1.0f;
        EXPECT_NEAR(scene.level->GetPerfectPercent(real), c.scale, 1e-5f);
        EXPECT_NEAR(real, static_cast<float>(c.perfect) / 101.0f, 1e-6f);
    }
}

TEST_F(RunningScoreTest, PerfectShareOfAnEmptyOrInvertedSpanIsZeroNotInfinite) {
    LevelMap& map = UseMap(10);
    MarkPerfect(4);
    // A start after the end leaves no span to share over.
    map.startPointSegment = map.roadDatas[10].get();
    // The map's roadDatas own the segments; start and end are only raw pointers into them, here
    // with segment 10 before segment 2.
    map.endPointSegment = map.roadDatas[2].get();
    float real = -1.0f;
    const float scale = scene.level->GetPerfectPercent(real);
    EXPECT_EQ(real, 0.0f);
    EXPECT_TRUE(std::isfinite(scale));
    // Now the record is empty as well as the span inverted; the scale must land exactly on its
    // lower limit.
    scene.level->noteHitResults.clear();
    EXPECT_EQ(scene.level->GetPerfectPercent(real), 0.5f);
    EXPECT_EQ(real, 0.0f);
}

// Reaching segment 100 of a map whose last segment is 100 moves the ball to state 3. The hit is
// marked before the share is taken, which is why 51 and not 50 segments count, yet it adds nothing
// to the score.
TEST_F(RunningScoreTest, NoteOfTheEndSegmentLocksTheBallToTheEndFlatAndMeasuresTheBonusRoadWithoutScoring) {
    UseMap(100);
    MarkPerfect(50);
    Hit(*MakeNote(NoteObjectType::X1L, 100, 50.0f), true);
    EXPECT_EQ(LevelManager::ballState, 3);
    // The hit itself counts: 51 of 101 segments.
    EXPECT_NEAR(LevelMaths::perfectPercent, 51.0f / 80.8f, 1e-5f);
    EXPECT_NEAR(scene.level->realPerfect, 51.0f / 101.0f, 1e-6f);
    EXPECT_EQ(GameStatistics::Score(), 0);
    EXPECT_TRUE(player->isFixDeltaX);
    // The sideways move to the end flat takes time, so the position is checked only after it has
    // had 0.6 s to finish.
    RunSeconds(0.6);
    EXPECT_NEAR(player->moveController->right.x, EndFlatX, 1e-4f);
}

TEST_F(RunningScoreTest, EndNoteFadesTheMusicHoldsTheBallAndStartsTheBonusRoadInUnscaledTime) {
    // Five of eight segments perfect: 62.5 % rounds to the even 62.
    UseMap(7);
    MarkPerfect(4);
    // This hit on the last segment supplies the fifth perfect mark; the END note after it starts
    // the pause.
    Hit(*MakeNote(NoteObjectType::X1L, 7, 3.5f), true);
    NoteComponent* end = MakeNote(NoteObjectType::END, 7, 3.5f);
    end->transform().SetPosition({0.0f, 1.25f, 45.0f});
    // Ball and note differ on all three axes, so the position expected below shows which is kept:
    // x 0.75 from the ball, y 1.25 and z 45 from the note.
    player->moveController->UpdatePosition({0.75f, 3.0f, 44.0f}, {0.0f, 0.0f, 1.0f});
    // Cleared so that the checks below can tell when the accuracy is written: not yet at 0.6 s,
    // but by 0.7 s.
    GameStatistics::Accurate = 0;
    Hit(*end, true);
    ASSERT_EQ(musicStops, std::vector<float>{0.5f});
    EXPECT_EQ(LevelManager::ballState, 1);
    EXPECT_EQ(endFlat->endFxPlays, 1);
    EXPECT_EQ(GameCameraController::CurrentState(), "Ready");
    EXPECT_EQ(player->moveType(), MoveType::Fly);
    EXPECT_EQ(player->moveController->Position(), glm::vec3(0.75f, 1.25f, 45.0f));
    EXPECT_EQ(GameStatistics::Score(), 0);
    // The pause runs on real time: a frozen game still reaches the bonus road.
    engine::Time::SetTimeScale(0.0f);
    RunSeconds(0.6);
    EXPECT_EQ(LevelManager::ballState, 1);
    EXPECT_EQ(GameStatistics::Accurate, 0);
    RunSeconds(0.1);
    EXPECT_EQ(LevelManager::ballState, 4);
    EXPECT_EQ(GameStatistics::Accurate, 62);
    EXPECT_EQ(GameCameraController::CurrentState(), "Play");
    EXPECT_FALSE(player->isFixDeltaX);
}

TEST_F(RunningScoreTest, NewSetUpCancelsABonusRoadStillWaitingToStart) {
    UseMap(7);
    Hit(*MakeNote(NoteObjectType::END, 7, 3.5f), true);
    LevelManager::CleanLevel();
    // Well past the 0.7 s by which the bonus road would have begun; state 1 shows that the pending
    // start went with CleanLevel.
    RunSeconds(1.0);
    EXPECT_EQ(LevelManager::ballState, 1);
}

struct WinCase {
    const char* what;
    float process;
    int stars;
    int change;
};

TEST_F(RunningScoreTest, DeathLowersTheWinStreakByProgressAndStars) {
    const WinCase cases[] = {
        {"20 %", 0.2f, 0, -5},
        {"50 % with a star", 0.5f, 1, -1},
        {"50 % without a star", 0.5f, 0, -2},
    };
    UseMap(100);
    for (const WinCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A second end without a new Play is ignored, so each case has to start its own run.
        GameStateManager::Play();
        GameStatistics::SetProcess(c.process);
        GameStatistics::SetStars(c.stars);
        const int before = WinStart();
        LevelManager::GameOver(10);
        EXPECT_EQ(WinStart() - before, c.change);
    }
}

TEST_F(RunningScoreTest, CompletionRaisesTheWinStreakByThree) {
    UseMap(10);
    GameStateManager::Play();
    const int before = WinStart();
    LevelManager::GameComplete();
    EXPECT_EQ(WinStart() - before, 3);
}

TEST_F(RunningScoreTest, DeathsInARowAtOneSegmentAreCountedAndAFallResetsTheCount) {
    UseMap(100);
    for (int i = 0; i < 3; ++i) {
        GameStateManager::Play();
        LevelManager::GameOver(37);
    }
    EXPECT_EQ(GameCoreManager::playerDeathIndex, 37);
    EXPECT_EQ(GameCoreManager::playerDeathIndexCount, 3);
    GameStateManager::Play();
    LevelManager::GameOver(38);
    EXPECT_EQ(GameCoreManager::playerDeathIndexCount, 1);
    GameStateManager::Play();
    // Index 0 stands for a fall: the count goes to 0, where a new segment such as 38 starts it at
    // 1.
    LevelManager::GameOver(0);
    EXPECT_EQ(GameCoreManager::playerDeathIndexCount, 0);
    EXPECT_TRUE(HasLog("[LevelManager] death Index: 0"));
}

TEST_F(RunningScoreTest, DeathPathGoesThroughWaitGameOverToGameOverHalfASecondLater) {
    UseMap(100);
    GameStateManager::Play();
    LevelManager::GameOver(12);
    EXPECT_TRUE(IsState(GameState::WaitGameOver));
    EXPECT_EQ(player->State(), ObjectState::Die);
    EXPECT_EQ(player->playerActionState, PlayerActionState::None);
    EXPECT_EQ(musicStops, std::vector<float>{0.25f});
    EXPECT_TRUE(HasLog("[LevelManager] GameOver"));
    RunSeconds(0.45);
    EXPECT_TRUE(IsState(GameState::WaitGameOver));
    RunSeconds(0.1);
    EXPECT_TRUE(IsState(GameState::GameOver));
    // The whole list is compared, so a repeated or extra state on the way would fail too.
    EXPECT_EQ(states, (std::vector<GameState>{GameState::Play, GameState::WaitGameOver, GameState::GameOver}));
}

TEST_F(RunningScoreTest, SecondDeathInTheSameEndIsIgnored) {
    UseMap(100);
    GameStateManager::Play();
    const int before = WinStart();
    LevelManager::GameOver(12);
    LevelManager::GameOver(12);
    // One loss of 5, not 10. The completion tried below is refused as well, because the end is
    // already under way.
    EXPECT_EQ(WinStart() - before, -5);
    EXPECT_EQ(GameCoreManager::playerDeathIndexCount, 1);
    LevelManager::GameComplete();
    EXPECT_TRUE(IsState(GameState::WaitGameOver));
}

struct RebornCase {
    const char* what;
    int lastLiveIndex;
    float expected;
};

// Segments lie half a second apart, so index 6 gives 6 * 0.5 - 0.05 = 2.95 s. Index 0 and an index
// past the map fall back to the music position, 7.25 s. The death index is 20 throughout and has
// no part in the result.
TEST_F(RunningScoreTest, RebornTimeIsJustBeforeTheLastLiveSegmentOrElseTheMusicPosition) {
    const RebornCase cases[] = {
        {"a lived segment", 6, 6 * 0.5f - 0.05f},
        {"no segment lived on", 0, 7.25f},
        {"an index outside the map", 999, 7.25f},
    };
    UseMap(100);
    scene.musicPosition = 7.25f;
    for (const RebornCase& c : cases) {
        SCOPED_TRACE(c.what);
        GameStateManager::Play();
        scene.level->lastLiveIndex = c.lastLiveIndex;
        LevelManager::GameOver(20);
        EXPECT_FLOAT_EQ(GameCoreManager::LevelStartTime, c.expected);
    }
}

TEST_F(RunningScoreTest, DeathMoreThanHalfASecondAfterTheLevelEndCompletesTheLevel) {
    UseMap(10);
    GameStateManager::Play();
    GameStatistics::SetProcess(1.0f);
    GameStatistics::SetStars(0);
    GameCoreManager::playerDeathIndex = 9;
    scene.level->updateTime = LevelManager::levelTimeEnd() + 0.6f;
    const int before = WinStart();
    LevelManager::GameOver(9);
    EXPECT_TRUE(IsState(GameState::WaitComplete));
    EXPECT_EQ(GameCoreManager::playerDeathIndex, 0);
    // Both changes apply: the death takes 2 for full progress without a star, then the completion
    // adds 3, which leaves +1.
    EXPECT_EQ(WinStart() - before, -2 + 3);
    EXPECT_FALSE(HasLog("[LevelManager] GameOver"));
}

TEST_F(RunningScoreTest, StarsFromProgressAreWholeThirdsOnDeathAndThreeOnCompletion) {
    UseMap(100);
    scene.level->levelStarByProcess = true;
    GameStateManager::Play();
    // 0.7 * 3 = 2.1, of which only the whole 2 count as stars.
    GameStatistics::SetProcess(0.7f);
    LevelManager::GameOver(50);
    EXPECT_EQ(GameStatistics::Stars(), 2);
    GameStateManager::Play();
    LevelManager::GameComplete();
    EXPECT_EQ(GameStatistics::Stars(), 3);
    EXPECT_TRUE(HasLog("[LevelManager] stars: 3"));
}

TEST_F(RunningScoreTest, CompletionPathGoesThroughWaitCompleteToCompleteTwoSecondsLater) {
    UseMap(10);
    GameStateManager::Play();
    LevelManager::GameComplete();
    EXPECT_TRUE(IsState(GameState::WaitComplete));
    EXPECT_EQ(EffectManager::fireworkCount, 1);
    EXPECT_EQ(player->playerActionState, PlayerActionState::None);
    RunSeconds(1.95);
    EXPECT_TRUE(IsState(GameState::WaitComplete));
    RunSeconds(0.1);
    EXPECT_TRUE(IsState(GameState::Complete));
}

TEST_F(RunningScoreTest, StarIndexIsTheStarWhoseProgressMatchesTheTime) {
    LevelMap& map = UseMap(20);
    scene.level->rootlevelMap = std::make_unique<LevelMap>();
    // Owns the tiles, while both maps hold raw pointers to them, so it must outlive the lookups.
    // Growing the vector moves the unique_ptrs but not the tiles.
    std::vector<std::unique_ptr<TileData>> stars;
    for (const float at : {2.5f, 6.0f}) {
        stars.push_back(std::make_unique<TileData>());
        stars.back()->attime = at;
        scene.level->rootlevelMap->starTiles.push_back(stars.back().get());
        map.starTiles.push_back(stars.back().get());
    }
    EXPECT_EQ(LevelManager::GetStartIndex(2.5f), 0);
    EXPECT_EQ(LevelManager::GetStartIndex(6.0f), 1);
    // Within a millionth of the progress still matches; a millisecond does not.
    EXPECT_EQ(LevelManager::GetStartIndex(std::nextafter(6.0f, 7.0f)), 1);
    EXPECT_EQ(LevelManager::GetStartIndex(6.001f), -1);
    EXPECT_EQ(LevelManager::GetStartIndex(4.0f), -1);
    // Only as many stars as the working map still carries.
    map.starTiles.pop_back();
    // The root map still lists the star at 6.0, but the working map's single star limits the
    // search to index 0.
    EXPECT_EQ(LevelManager::GetStartIndex(6.0f), -1);
    LevelManager::SetCollectedStarIndex(1);
    EXPECT_EQ(scene.level->rootlevelMap->colectedStarIndex, std::vector<int>{1});
}

}  // namespace
