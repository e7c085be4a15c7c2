/*
 * Checks how drags, presses and releases turn into a sideways target for the ball, and when they
 * change the game state. Most steering tests write the target `right.x` directly and call the
 * player's handlers, or invoke the controller's events, while the ball itself catches up only as
 * frames run. The pause tests add a level and two stages to that scene. The finger tests go the
 * whole way instead: scripted touches enter through a headless backend and the ball's final
 * position is measured.
 */
#include "tests/gameplay/BallScene.h"
#include "tests/support/GameTest.h"

#include "core/DataManager.h"
#include "core/GameStatistics.h"
#include "core/StageData.h"
#include "core/StageDatas.h"
#include "gameplay/InputController.h"
#include "gameplay/InputFactory.h"
#include "gameplay/RoadController.h"
#include "level/LevelManager.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/headless/InputScript.h"
#include "platform/input/EventSystem.h"

#include <cmath>
#include <memory>
#include <string>

namespace {

class BallSteeringTest : public GameTest {
protected:
    BallScene scene;

    void SetUp() override {
        GameTest::SetUp();
        scene.Build();
        BallScene::Floor();
        RunFrames(1);
    }

    // The ball at rest at x: its steering target there too.
    void BallAtX(float x) {
        // Placing the ball and setting its target are separate steps. With a target left
        // elsewhere, the ball would start to drift as soon as frames run.
        scene.PlaceBall(x, 20.0f);
        scene.body->right.x = x;
    }
};

TEST_F(BallSteeringTest, ADragStepThatWouldTakeTheTargetOutOfRangeIsDroppedWhole) {
    struct Case {
        float target;
        float dx;
        bool applied;
    };
    // The accepted range is half open, from -2.5 inclusive to 2.5 exclusive. From 2.0 a step of
    // 0.4 gives 2.4 and counts, while 0.6 gives 2.6 and leaves the target at 2.0 rather than at
    // the bound. A zero step at -2.5 passes, but at 2.5 the sum is already outside.
    const Case cases[] = {
        {2.0f, 0.6f, false}, {2.0f, 0.4f, true},   {-2.5f, 0.0f, true},  {2.5f, 0.0f, false},
        {-2.0f, -0.6f, false}, {-2.0f, -0.5f, true}, {0.0f, -1.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.target) + " by " + std::to_string(c.dx));
        // The ball still lags behind in the middle: the target is what the range bounds.
        BallAtX(0.0f);
        scene.body->right.x = c.target;
        scene.player->OnPointer(glm::vec2(0.0f), glm::vec2(c.dx, 0.0f));
        EXPECT_FLOAT_EQ(scene.body->right.x, c.applied ? c.target + c.dx : c.target);
    }
}

TEST_F(BallSteeringTest, DragStepsAddUpAndAReleaseKeepsWhereTheyLed) {
    BallScene::Play();
    BallAtX(0.5f);
    // Steps come faster than the ball follows: each one still counts whole.
    for (int i = 0; i < 4; ++i) InputController::OnDragEvent.Invoke(glm::vec2(0.0f), glm::vec2(0.25f, 0.0f));
    // Four steps of 0.25 on top of 0.5. Were the steps added to the ball's own position instead,
    // the target would end near 0.75, since no frame has run in between.
    EXPECT_FLOAT_EQ(scene.body->right.x, 1.5f);
    InputController::OnReleaseEvent.Invoke(glm::vec2(0.0f));
    EXPECT_FLOAT_EQ(scene.body->right.x, 1.5f);
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Play);
    // From here the ball is driven and gets 1.5 seconds to close the distance to the target.
    scene.driver->running = true;
    RunSeconds(1.5);
    EXPECT_NEAR(scene.body->Position().x, 1.5f, 0.01f);
}

TEST_F(BallSteeringTest, AFixedTargetLocksDragsUntilReleased) {
    BallAtX(0.0f);
    scene.player->FixXdelta(1.5f, true);
    // This drag arrives while the target is still on its way to 1.5. The next one comes after it
    // has arrived, so the lock is tried in both phases.
    scene.player->Hold(glm::vec2(0.3f, 0.0f));
    RunSeconds(0.6);
    EXPECT_FLOAT_EQ(scene.body->right.x, 1.5f);
    scene.player->Hold(glm::vec2(0.3f, 0.0f));
    EXPECT_FLOAT_EQ(scene.body->right.x, 1.5f);
    // Fixing to the place where the target already is, with the lock off, leaves it at 1.5 and
    // lets drags through again: 1.5 + 0.3 = 1.8.
    scene.player->FixXdelta(1.5f, false);
    scene.player->Hold(glm::vec2(0.3f, 0.0f));
    EXPECT_FLOAT_EQ(scene.body->right.x, 1.8f);
}

TEST_F(BallSteeringTest, AutoPlayIgnoresDragsAndReleases) {
    BallAtX(1.0f);
    scene.body->_isAuto = true;
    // The sum of 1.4 lies well inside the range, so it is auto play and not the bound that drops
    // this step.
    scene.player->OnPointer(glm::vec2(0.0f), glm::vec2(0.4f, 0.0f));
    scene.player->OnPointerUp(glm::vec2(0.0f));
    EXPECT_FLOAT_EQ(scene.body->right.x, 1.0f);
}

TEST_F(BallSteeringTest, APressStartsOrResumesPlayOnlyOnTheTouchPanel) {
    auto* events = engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    engine::GameObject* panel = engine::GameObject::Create("TouchPanel");
    engine::GameObject* button = engine::GameObject::Create("PauseButton");
    struct Case {
        void (*enter)();
        engine::GameObject* selected;
        GameState after;
    };
    // Ready and Pause lead to Play when the panel is selected. A button or an empty selection
    // leaves Ready as it is, and the two game over states stay put even on the panel.
    const Case cases[] = {
        {&GameStateManager::Ready, panel, GameState::Play},
        {[] { GameStateManager::Ready(); GameStateManager::Play(); GameStateManager::Pause(); }, panel, GameState::Play},
        {&GameStateManager::Ready, button, GameState::Ready},
        {&GameStateManager::Ready, nullptr, GameState::Ready},
        {&GameStateManager::WaitGameOver, panel, GameState::WaitGameOver},
        {&GameStateManager::GameOver, panel, GameState::GameOver},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected ? c.selected->name() : "nothing");
        // Each case starts from the same state, so what the previous one led to cannot carry over.
        GameStateManager::Idle();
        c.enter();
        events->SetSelectedGameObject(c.selected);
        scene.player->OnPointerDown(glm::vec2(0.0f));
        EXPECT_EQ(GameStateManager::CurrentState(), c.after);
    }
}

TEST_F(BallSteeringTest, PlayStartsWithTheBallStayingOnItsStartTile) {
    auto* events = engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    events->SetSelectedGameObject(engine::GameObject::Create("TouchPanel"));
    // Set up on a tile off the middle, the target easing to the middle.
    BallAtX(1.0f);
    scene.player->FixXdelta(0.0f, false);
    GameStateManager::Ready();
    // Two frames let the easing begin before the press, while the ball has not moved yet.
    RunFrames(2);
    scene.player->OnPointerDown(glm::vec2(0.0f));
    ASSERT_EQ(GameStateManager::CurrentState(), GameState::Play);
    scene.driver->running = true;
    RunSeconds(1.0);
    // The press has to end the easing and put the target back under the ball. A target still
    // heading for the middle would pull the ball towards 0 within this second.
    EXPECT_NEAR(scene.body->Position().x, 1.0f, 1e-3f);
}

class BallPauseTest : public BallSteeringTest {
protected:
    void SetUp() override {
        BallSteeringTest::SetUp();
        level = engine::GameObject::Create("LevelManager")->AddComponent<LevelManager>();
        level->levelMap = std::make_unique<LevelMap>();
        // The fixture keeps ownership of the end segment and gives the map a bare pointer, so the
        // segment has to stay alive as long as the map is used.
        end = std::make_unique<RoadSegmentData>();
        end->atTime = 60.0f;
        level->levelMap->endPointSegment = end.get();
        // Three seconds into a song of sixty is well away from both ends, so song time alone does
        // not forbid a pause in the tests that leave it there.
        level->updateTime = 3.0f;
        stages = std::make_shared<StageDatas>();
        for (int i = 0; i < 2; ++i) {
            auto stage = std::make_shared<Velora::Data::StageData>();
            stage->index = i;
            stage->id = "stage" + std::to_string(i);
            stage->name = stage->id;
            stage->isUnlocked = true;
            stages->list.push_back(stage);
        }
        DataManager::SetStageDatas(stages);
        RoadController::PreDeathHeight = -2.0f;
        BallScene::Play();
        scene.PlaceBall(0.0f, 20.0f);
    }

    LevelManager* level = nullptr;
    std::unique_ptr<RoadSegmentData> end;
    std::shared_ptr<StageDatas> stages;
};

TEST_F(BallPauseTest, ReleasingPausesOnlyEarlyInTheFirstStage) {
    struct Case {
        int stage;
        float process;
        bool pauses;
    };
    // The limit on progress is strict: 0.04 is below 0.05 and pauses, 0.05 itself does not. The
    // last case repeats the good progress in the second stage to show that the stage alone is
    // enough to refuse.
    const Case cases[] = {{0, 0.04f, true}, {0, 0.05f, false}, {1, 0.04f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stage) + " at " + std::to_string(c.process));
        // A case that pauses leaves the game in Pause, so play is set again before the next one.
        BallScene::Play();
        stages->SetCurrent(stages->list[static_cast<std::size_t>(c.stage)]);
        GameStatistics::SetProcess(c.process);
        EXPECT_EQ(scene.player->isPauseable(), c.pauses);
        scene.player->OnPointerUp(glm::vec2(0.0f));
        EXPECT_EQ(GameStateManager::CurrentState(), c.pauses ? GameState::Pause : GameState::Play);
    }
    EXPECT_TRUE(HasLog("[PlayerController] isPauseable: 0.04 0.05"));
}

TEST_F(BallPauseTest, NoPauseOutsideTheSongOrBelowTheRoad) {
    stages->SetCurrent(stages->list[0]);
    GameStatistics::SetProcess(0.01f);
    // Everything allows a pause at this point, so a refusal below comes from the song time or
    // height being changed.
    ASSERT_TRUE(scene.player->isPauseable());
    struct Case {
        float songTime;
        float y;
    };
    // Too close to the start, exactly at the end segment's time, and exactly at PreDeathHeight.
    // The last two show that reaching the limit is already enough to refuse.
    const Case cases[] = {{0.05f, 0.5f}, {60.0f, 0.5f}, {3.0f, -2.0f}};
    for (const Case& c : cases) {
        level->updateTime = c.songTime;
        scene.body->transform().SetPosition(glm::vec3(0.0f, c.y, 20.0f));
        EXPECT_FALSE(scene.player->isPauseable()) << c.songTime << " " << c.y;
    }
}

// A finger on the screen as the game reads it: touches through the input
// camera and the controller, and the ball running down a floor.
class FingerSteeringTest : public GameTest {
protected:
    static constexpr float FingerY = 700.0f;
    BallScene scene;

    void SetUp() override {
        GameTest::SetUp();
        scene.Build();
        BallScene::Floor();
        InputFactory::Create();
        RunFrames(1);
        BallScene::Play();
    }

    // How far the ball has come sideways, once settled, after a finger went
    // down in the middle of the screen and moved by `pixels` at an even pace
    // over `seconds`, at `fps` frames a second.
    float Travel(double fps, float fromX, float pixels, double seconds = 0.4) {
        engine::HeadlessOptions options;
        options.frameDelta = 1.0 / fps;
        auto backend = std::make_unique<engine::HeadlessBackend>(options);
        backend->Init();
        // The path is centred on x = 540: for 270 pixels it runs from 405 to 675.
        const glm::vec2 from{540.0f - pixels * 0.5f, FingerY};
        engine::InputScript script;
        // The number of steps grows with the frame rate, so the finger keeps its speed: 0.4
        // seconds make 24 steps at 60 frames a second and 58 at 144, rounded from 57.6.
        script.Drag(1, 0, from, from + glm::vec2(pixels, 0.0f), std::lround(seconds * fps));
        backend->SetScript(std::move(script));
        engine::Application::Instance().SetBackend(std::move(backend));
        // A test calls this several times, so the clock returns to zero and the ball to the road
        // position of that time. Otherwise a later run would start where the previous one ended.
        scene.driver->clock = 0.0f;
        scene.driver->running = true;
        const glm::vec3 start = LevelMaths::GetPositionAttime(0.0f);
        scene.PlaceBall(fromX, start.z);
        scene.body->right.x = fromX;
        // The extra 1.5 seconds after the finger's path let the ball catch up with its target
        // before it is measured.
        RunSeconds(seconds + 1.5);
        return scene.body->Position().x - fromX;
    }
};

TEST_F(FingerSteeringTest, TheSameFingerPathMovesTheBallAsFarAtAnyFrameRate) {
    // A quarter of the screen's width: half the road.
    const float at60 = Travel(60.0, -1.25f, 270.0f);
    // Starting at -1.25 the ball ends near 1.25, far from both bounds, so no step is dropped and
    // the full travel can be compared between frame rates.
    EXPECT_NEAR(at60, 2.5f, 0.05f);
    for (const double fps : {30.0, 120.0, 144.0}) {
        SCOPED_TRACE(fps);
        EXPECT_NEAR(Travel(fps, -1.25f, 270.0f), at60, 0.05f * at60);
    }
}

TEST_F(FingerSteeringTest, HalfTheScreensWidthCrossesTheRoad) {
    // At the 2.5 units for 270 pixels measured above, 540 pixels ask for 5, which from -2 would
    // lead to 3. Steps past the range are dropped, so the ball stops short of 2.5, and it is
    // enough that this lies within the perfect range of the outer lane.
    const float perfect = LevelMaths::configs.perfectRange;
    for (const double fps : {30.0, 60.0, 144.0}) {
        SCOPED_TRACE(fps);
        // From the leftmost lane to the rightmost and back, in a quick swipe.
        EXPECT_NEAR(-2.0f + Travel(fps, -2.0f, 540.0f, 0.3), 2.0f, perfect);
        EXPECT_NEAR(2.0f + Travel(fps, 2.0f, -540.0f, 0.3), -2.0f, perfect);
    }
}

TEST_F(FingerSteeringTest, TheSensitivitySliderScalesTheTravel) {
    struct Case {
        float percent;
        float lanes;
    };
    // The default is half way; a fifth of the screen's width is two lanes there.
    const Case cases[] = {{50.0f, 2.0f}, {100.0f, 4.0f}, {25.0f, 1.0f}, {0.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        // Travel grows in proportion to the slider, down to none at 0. Starting from -2, even the
        // 4 units at 100 percent end at 2, still inside the range, so the bound does not cut the
        // longest case short.
        InputController::controller()->ApplySliderValue(c.percent);
        EXPECT_NEAR(Travel(60.0, -2.0f, 216.0f), c.lanes, 0.02f);
    }
}

}  // namespace
