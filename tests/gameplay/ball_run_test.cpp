/*
 * Plays one generated song from building the level to its end, with the ball steering itself.
 * SetUp builds the scene and the player and then records state changes and note hits through two
 * event subscriptions, so the test can judge the whole run afterwards. The level has to be
 * initialised and reach Ready before play starts.
 */
#include "tests/gameplay/RoadScene.h"
#include "tests/level/level_songs.h"
#include "tests/support/GameTest.h"

#include "gameplay/PlayerController.h"
#include "gameplay/PlayerFactory.h"
#include "gameplay/PlayerMoveController.h"
#include "platform/physics/Physics.h"

#include <algorithm>
#include <vector>

namespace {

// The ball on the road the game streams, run by the running level.
class BallRunTest : public GameTest {
protected:
    RoadScene scene;
    PlayerController* player = nullptr;
    std::vector<GameState> states;
    int hits = 0;
    engine::Subscription stateSub;
    engine::Subscription hitSub;

    void SetUp() override {
        GameTest::SetUp();
        engine::Physics::Install();
        LevelMaths::LoadConfigs(LevelMaths::DefaultConfigsPath());
        scene.Build();
        player = PlayerFactory::Create()->GetComponent<PlayerController>();
        RunFrames(1);
        stateSub = GameStateManager::OnStateChanged.Add([this](GameState current, GameState) { states.push_back(current); });
        hitSub = PlayerController::OnPlayerHitSuccess.Add([this](int, NoteComponent&, bool) { ++hits; });
    }

    // Looks through the whole recorded history, so a state that was entered and left again between
    // two frames still counts.
    bool Seen(GameState state) const { return std::find(states.begin(), states.end(), state) != states.end(); }
};

TEST_F(BallRunTest, AnAutoBallRunsAWholeSongWithoutFallingOff) {
    const NoteList song = MakeRhythm(2.0f, {0.5f}, 20);
    MidiHelper::SetNoteDatas(song);
    GameStateManager::Init();
    LevelManager::InitLevel(0.0f);
    ASSERT_TRUE(RunUntil([] { return GameStateManager::CurrentState() == GameState::Ready; }));
    player->moveController->_isAuto = true;
    GameStateManager::Play();
    LevelManager::StartLevel();
    scene.musicPosition = 0.1f;
    const float end = LevelManager::levelTimeEnd();
    ASSERT_GT(end, 0.0f);
    // Leaving Play also ends the wait, so a fall stops the run at once instead of using up the
    // limit. The checks below then tell the two endings apart.
    ASSERT_TRUE(RunUntil([&] { return LevelManager::GetRealtime() > end || GameStateManager::CurrentState() != GameState::Play; },
                         60 * 40));
    EXPECT_FALSE(Seen(GameState::WaitGameOver));
    EXPECT_FALSE(PlayerMoveController::outOfRoad);
    // Every note of the song but the end one lies on the ball's way.
    EXPECT_GE(hits, static_cast<int>(song.size()) - 2);
    // Together with the time condition of the wait, this shows that the song ran past its end with
    // play still going.
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Play);
}

}  // namespace
