/*
 * Checks how the ball behaves during a run and where a level pattern is loaded from. The ball
 * tests build a level from notes, wait until it is Ready, start play and advance frames, then
 * compare the ball's state and position with the clock and road that LevelManager reports. Other
 * tests place the ball by hand to look at the remembered segment, or follow a whole song through
 * to completion. Play must come after a finished set-up, so each set-up call is wrapped in a
 * fatal-failure check that ends the test early.
 */
#include "tests/level/running_scene.h"

#include "core/StageData.h"
#include "level/LevelGenerate.h"

#include <algorithm>

namespace {

class RunningBallTest : public RunningSceneTest {};

TEST_F(RunningBallTest, SetUpPlacesTheBallAtTheRunsStartReadyToRun) {
    ASSERT_NO_FATAL_FAILURE(SetUpRun(MakeRhythm(2.0f, {0.5f}, 10)));
    EXPECT_EQ(player->State(), ObjectState::Idle);
    EXPECT_EQ(player->moveType(), MoveType::Run);
    EXPECT_FLOAT_EQ(player->speed, LevelManager::speed());
    EXPECT_FALSE(player->isFixDeltaX);
    const glm::vec3 start = scene.road->GetStartPosition(scene.level->startTime);
    EXPECT_NEAR(player->moveController->Position().z, start.z, 1e-3f);
    EXPECT_NEAR(player->moveController->Position().x, start.x, 1e-3f);
    EXPECT_TRUE(player->moveController->groupFx->activeSelf());
}

TEST_F(RunningBallTest, MusicStartSetsTheBallRunningAndEachFrameDrivesItWithTheClock) {
    ASSERT_NO_FATAL_FAILURE(SetUpRun(MakeRhythm(2.0f, {0.5f}, 10)));
    // Cleared first, so that HoldDrag after Play comes from the start of the run and not from a
    // value left by set-up.
    player->playerActionState = PlayerActionState::None;
    Play();
    EXPECT_EQ(player->State(), ObjectState::Run);
    EXPECT_EQ(player->playerActionState, PlayerActionState::HoldDrag);
    RunFrames(30);
    const glm::vec3 road = LevelMaths::GetPositionAttime(LevelManager::GetRealtime());
    EXPECT_NEAR(player->MovePosition.z, road.z, 1e-3f);
    EXPECT_GT(LevelManager::GetRealtime(), scene.level->startTime);
}

TEST_F(RunningBallTest, BallOffTheRoadStopsTheRoadFeedButStillReceivesTheClock) {
    ASSERT_NO_FATAL_FAILURE(SetUpRun(MakeRhythm(2.0f, {0.5f}, 10)));
    int songTimeEvents = 0;
    LevelManager::OnSongTimeUpdate.AddForever([&](float, float) { ++songTimeEvents; });
    Play();
    RunFrames(5);
    // Events must have arrived while the ball was on the road, otherwise the zero count at the end
    // would prove nothing.
    ASSERT_GT(songTimeEvents, 0);
    songTimeEvents = 0;
    for (int i = 0; i < 10; ++i) {
        // Raised again before every single frame, so a frame that clears the flag cannot put the
        // ball back on the road for the next one. MovePosition still has to grow, which shows that
        // the clock reaches the ball by a way other than OnSongTimeUpdate.
        PlayerMoveController::outOfRoad = true;
        const float before = player->MovePosition.z;
        RunFrames(1);
        EXPECT_GT(player->MovePosition.z, before);
    }
    EXPECT_EQ(songTimeEvents, 0);
}

TEST_F(RunningBallTest, LastLiveSegmentIsForgottenForRunsFromTheStartAndForANewStage) {
    ASSERT_NO_FATAL_FAILURE(SetUpRun(MakeRhythm(2.0f, {0.5f}, 10)));
    const float later = LevelManager::GetLevelMap()->roadDatas[6]->atTime;
    scene.level->lastLiveIndex = 7;
    // A start time above zero keeps the remembered segment 7, while the start at 0.0 below resets
    // it to 0. Passing NoteDatas() back in reuses the notes already set, so the runs differ in
    // their start time alone.
    ASSERT_NO_FATAL_FAILURE(SetUpRun(MidiHelper::NoteDatas(), later));
    EXPECT_EQ(scene.level->lastLiveIndex, 7);
    ASSERT_NO_FATAL_FAILURE(SetUpRun(MidiHelper::NoteDatas(), 0.0f));
    EXPECT_EQ(scene.level->lastLiveIndex, 0);
    scene.level->lastLiveIndex = 7;
    Velora::Data::StageData stage;
    bool answered = false;
    // Loading a pattern resets the index as well. The load is a routine that answers through its
    // callback, so frames are run until the answer arrives before the index is read.
    scene.level->StartRoutine(
        scene.level->LoadLevelPattern(stage, [&](LevelMap*, const std::string&) { answered = true; }));
    ASSERT_TRUE(RunUntil([&] { return answered; }));
    EXPECT_EQ(scene.level->lastLiveIndex, 0);
}

TEST_F(RunningBallTest, LastLiveSegmentFollowsTheBallsRenderedHeight) {
    ASSERT_NO_FATAL_FAILURE(SetUpRun(MakeRhythm(2.0f, {0.5f}, 10)));
    const RoadSegmentData& segment = *LevelManager::GetLevelMap()->roadDatas[4];
    ASSERT_NE(segment.GetBoneTile(), nullptr);
    const glm::vec3 bone = segment.GetBoneTile()->position;
    // One unit above the bone of segment 4 counts as live, so that index is stored. Three units
    // below the bone of segment 5 does not, and the index stays at segment 4 instead of moving on
    // or being cleared.
    player->moveController->UpdatePosition(bone + glm::vec3(0.0f, 1.0f, 0.0f), {0.0f, 0.0f, 1.0f});
    scene.level->CheckLastSegmentLive(4);
    EXPECT_EQ(scene.level->lastLiveIndex, segment.index);
    const TileData* next = LevelManager::GetLevelMap()->roadDatas[5]->GetBoneTile();
    ASSERT_NE(next, nullptr);
    player->moveController->UpdatePosition(next->position - glm::vec3(0.0f, 3.0f, 0.0f), {0.0f, 0.0f, 1.0f});
    scene.level->CheckLastSegmentLive(5);
    EXPECT_EQ(scene.level->lastLiveIndex, segment.index);
}

TEST_F(RunningBallTest, ReturnToTheMenusIdlesTheBall) {
    ASSERT_NO_FATAL_FAILURE(SetUpRun(MakeRhythm(2.0f, {0.5f}, 10)));
    Play();
    RunFrames(3);
    GameStateManager::LoadGame();
    EXPECT_EQ(player->State(), ObjectState::Idle);
}

TEST_F(RunningBallTest, WholeSongRunsToTheBonusRoadAndTheBallCompletesTheLevel) {
    ASSERT_NO_FATAL_FAILURE(SetUpRun(MakeRhythm(2.0f, {0.5f}, 6)));
    player->moveController->_isAuto = true;
    int hits = 0;
    PlayerController::OnPlayerHitSuccess.AddForever([&](int, NoteComponent&, bool) { ++hits; });
    Play();
    ASSERT_TRUE(RunUntil([] { return LevelManager::ballState == 3; }, 60 * 10));
    EXPECT_GT(hits, 0);
    EXPECT_GT(GameStatistics::Score(), 0);
    // The end flat's own note is the song's end note.
    NoteComponent* end = MakeNote(NoteObjectType::END, LevelManager::GetLevelMap()->endPointSegment->index,
                                  LevelManager::levelTimeEnd());
    // The note is moved onto the flat before the hit is raised, so a listener that reads its
    // position finds the flat's place. Hit raises the event directly, without a collision.
    end->transform().SetPosition(endFlat->transform().position());
    Hit(*end, true);
    ASSERT_TRUE(RunUntil([] { return LevelManager::ballState == 4; }, 60));
    ASSERT_TRUE(RunUntil([] { return IsState(GameState::WaitComplete); }, 60 * 20));
    EXPECT_EQ(player->State(), ObjectState::Victory);
    ASSERT_TRUE(RunUntil([] { return IsState(GameState::Complete); }, 60 * 3));
    // The list holds each state change since the fixture subscribed, so a game over passed through
    // briefly would show up even though the run ends in Complete.
    EXPECT_EQ(std::count(states.begin(), states.end(), GameState::WaitGameOver), 0);
    // Accuracy is a rounded whole percentage: a share of 0.876 gives 87.6 and is expected as 88.
    EXPECT_EQ(GameStatistics::Accurate, LevelMaths::RoundToInt(scene.level->realPerfect * 100.0f));
}

class RunningPatternTest : public RunningSceneTest {};

TEST_F(RunningPatternTest, LevelFileServiceInTheSceneIsUsedInsteadOfTheLoaderSeam) {
    engine::GameObject::Create("LevelGenerate")->AddComponent<LevelGenerate>();
    int seamCalls = 0;
    // Counts its calls and would answer with no map. The count must stay zero, because a
    // LevelGenerate component in the scene takes precedence.
    LevelManager::levelLoader = [&](const Velora::Data::StageData&, bool, bool) {
        ++seamCalls;
        return std::make_pair(std::unique_ptr<LevelMap>(), std::string());
    };
    MidiHelper::SetNoteDatas(MakeSong({{1.0f, "C5"}, {2.0f, "D5"}}));
    Velora::Data::StageData stage;
    stage.id = "nosuchstage";
    bool answered = false;
    LevelMap* answer = nullptr;
    std::string error;
    scene.level->StartRoutine(scene.level->LoadLevelPattern(stage, [&](LevelMap* map, const std::string& message) {
        answered = true;
        answer = map;
        error = message;
    }));
    ASSERT_TRUE(RunUntil([&] { return answered; }));
    EXPECT_EQ(seamCalls, 0);
    ASSERT_NE(answer, nullptr);
    // Here the answer carries both a map flagged autoLevel and an error text, so callers cannot
    // take a non-empty error to mean that there is no map.
    EXPECT_TRUE(answer->autoLevel);
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(HasDebugLog("[LevelManager] Try levelMap resource file -------->"));
    // std::count compares whole lines, so only exact matches count. One load is expected to ask
    // the service twice.
    const auto asks = std::count(logLines.begin(), logLines.end(), "[LevelGenerate] LoadLevelPattern from resource");
    EXPECT_EQ(asks, 2);
}

}  // namespace
