#include "tests/gameplay/BallScene.h"
#include "tests/support/GameTest.h"

#include "core/DataManager.h"
#include "core/GameStatistics.h"
#include "core/StageData.h"
#include "core/StageDatas.h"
#include "gameplay/InputController.h"
#include "gameplay/RoadController.h"
#include "level/LevelManager.h"
#include "platform/input/EventSystem.h"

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

    // The ball at x with a steering target nobody would set.
    void BallAtX(float x) {
        scene.PlaceBall(x, 20.0f);
        scene.body->right.x = 99.0f;
    }
};

TEST_F(BallSteeringTest, ADragStepThatWouldLeaveTheRangeIsDroppedWhole) {
    struct Case {
        float x;
        float dx;
        bool applied;
    };
    const Case cases[] = {
        {2.0f, 0.6f, false}, {2.0f, 0.4f, true},   {-2.5f, 0.0f, true},  {2.5f, 0.0f, false},
        {-2.0f, -0.6f, false}, {-2.0f, -0.5f, true}, {0.0f, -1.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " by " + std::to_string(c.dx));
        BallAtX(c.x);
        scene.player->OnPointer(glm::vec2(0.0f), glm::vec2(c.dx, 0.0f));
        EXPECT_FLOAT_EQ(scene.body->right.x, c.applied ? c.x + c.dx : 99.0f);
    }
}

TEST_F(BallSteeringTest, TheBallListensToTheTouchInput) {
    BallScene::Play();
    BallAtX(0.5f);
    InputController::OnDragEvent.Invoke(glm::vec2(0.0f), glm::vec2(0.25f, 0.0f));
    EXPECT_FLOAT_EQ(scene.body->right.x, 0.75f);
    scene.body->right.x = 99.0f;
    InputController::OnReleaseEvent.Invoke(glm::vec2(0.0f));
    EXPECT_FLOAT_EQ(scene.body->right.x, 0.5f);
}

TEST_F(BallSteeringTest, AFixedTargetLocksDragsUntilReleased) {
    BallAtX(0.0f);
    scene.player->FixXdelta(1.5f, true);
    scene.player->Hold(glm::vec2(0.3f, 0.0f));
    RunSeconds(0.6);
    EXPECT_FLOAT_EQ(scene.body->right.x, 1.5f);
    scene.player->Hold(glm::vec2(0.3f, 0.0f));
    EXPECT_FLOAT_EQ(scene.body->right.x, 1.5f);
    scene.player->FixXdelta(1.5f, false);
    scene.player->Hold(glm::vec2(0.3f, 0.0f));
    EXPECT_FLOAT_EQ(scene.body->right.x, 0.3f);
}

TEST_F(BallSteeringTest, AutoPlayIgnoresDragsAndReleases) {
    BallAtX(1.0f);
    scene.body->_isAuto = true;
    scene.player->OnPointer(glm::vec2(0.0f), glm::vec2(0.4f, 0.0f));
    scene.player->OnPointerUp(glm::vec2(0.0f));
    EXPECT_FLOAT_EQ(scene.body->right.x, 99.0f);
}

TEST_F(BallSteeringTest, ReleasingStopsTheDriftWhereTheBallIs) {
    BallScene::Play();
    BallAtX(1.25f);
    scene.player->OnPointerUp(glm::vec2(0.0f));
    EXPECT_FLOAT_EQ(scene.body->right.x, 1.25f);
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Play);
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
        GameStateManager::Idle();
        c.enter();
        events->SetSelectedGameObject(c.selected);
        scene.player->OnPointerDown(glm::vec2(0.0f));
        EXPECT_EQ(GameStateManager::CurrentState(), c.after);
    }
}

class BallPauseTest : public BallSteeringTest {
protected:
    void SetUp() override {
        BallSteeringTest::SetUp();
        level = engine::GameObject::Create("LevelManager")->AddComponent<LevelManager>();
        level->levelMap = std::make_unique<LevelMap>();
        end = std::make_unique<RoadSegmentData>();
        end->atTime = 60.0f;
        level->levelMap->endPointSegment = end.get();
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
    const Case cases[] = {{0, 0.04f, true}, {0, 0.05f, false}, {1, 0.04f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stage) + " at " + std::to_string(c.process));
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
    ASSERT_TRUE(scene.player->isPauseable());
    struct Case {
        float songTime;
        float y;
    };
    const Case cases[] = {{0.05f, 0.5f}, {60.0f, 0.5f}, {3.0f, -2.0f}};
    for (const Case& c : cases) {
        level->updateTime = c.songTime;
        scene.body->transform().SetPosition(glm::vec3(0.0f, c.y, 20.0f));
        EXPECT_FALSE(scene.player->isPauseable()) << c.songTime << " " << c.y;
    }
}

}  // namespace
