/*
 * Moves a PlayerMoveController by hand, one call per frame, and checks where the ball goes, what
 * it announces and when it stops. Most tests place the body, start a jump directly or through a
 * spot that ProbeSpots finds, then feed road points to UpdateMove. The road point, not elapsed
 * time, drives a jump's arc. Later tests go through PlayerController for the run's phases and
 * states, and raise events that the body or the player listens to. Static values such as the death
 * heights and outOfRoad are shared between tests, so they are set before they matter.
 */
#include "tests/gameplay/BallScene.h"
#include "tests/support/GameTest.h"

#include "gameplay/GameCameraController.h"
#include "gameplay/RoadController.h"
#include "gameplay/RoadSegment.h"
#include "level/GameUtilities.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Neither a floor nor the play state is set up here: tests that need a surface call Floor, and
// those that probe spots call Play first.
class BallMotionTest : public GameTest {
protected:
    BallScene scene;
    // The points announced by OnJumpEnd in order, so that a second landing or a missing one shows
    // in the size.
    std::vector<glm::vec3> landings;
    engine::Subscription landingSub;

    void SetUp() override {
        GameTest::SetUp();
        scene.Build();
        RunFrames(1);
        landingSub = PlayerMoveController::OnJumpEnd.Add([this](glm::vec3 point) { landings.push_back(point); });
        // Far below any height the tests here use, so a ball falling without a floor does not end
        // the run; the death height test sets its own values.
        RoadController::PreDeathHeight = -100.0f;
        RoadController::DeathHeight = -200.0f;
    }

    PlayerMoveController& Body() const { return *scene.body; }
    glm::vec3 Position() const { return scene.body->transform().position(); }
    // One frame's move toward the road point at z.
    void MoveTo(float z) { Body().UpdateMove(glm::vec3(0.0f, 0.0f, z), 0.0f); }
    // Puts the body at a height and a road position with x at zero, facing along the road.
    void Place(float y, float z) { Body().UpdatePosition(glm::vec3(0.0f, y, z), glm::vec3(0.0f, 0.0f, 1.0f)); }
};

// The spot's target is 6 units on: 6 / 12 = 0.5 s at the first speed and 6 / 8 = 0.75 s at the
// second. The jump takes its time from the speed at the moment the spot is found.
TEST_F(BallMotionTest, JumpDurationIsTheSpotsDistanceOverTheRoadSpeed) {
    BallScene::Floor();
    BallScene::Play();
    struct Case {
        float speed;
        float duration;
    };
    const Case cases[] = {{12.0f, 0.5f}, {8.0f, 0.75f}};
    float z = 20.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        // A ball out of the last case's arc: one still in flight holds the next jump until it lands.
        Body().Reset();
        scene.PlaceBall(0.0f, z);
        scene.player->SetSpeed(c.speed);
        MoveActionSpot* spot = BallScene::Spot(MoveType::Jump, z, glm::vec3(0.0f, 0.0f, z + 6.0f));
        Body().ProbeSpots();
        EXPECT_EQ(scene.player->moveType(), MoveType::Jump);
        EXPECT_NEAR(Body().jumpDuration, c.duration, 1e-5f);
        EXPECT_FLOAT_EQ(Body().jumpTime, 0.0f);
        // A taken spot is switched off, so later probes cannot start the same jump again.
        EXPECT_FALSE(spot->gameObject().activeSelf());
        EXPECT_NEAR(Body().jumpEnd.z, z + 6.0f, 1e-4f);
        z += 20.0f;
    }
}

TEST_F(BallMotionTest, AFlySpotOnlyChangesTheMoveTypeAndABareTriggerIsIgnored) {
    BallScene::Floor();
    BallScene::Play();
    scene.PlaceBall(0.0f, 20.0f);
    BallScene::Spot(MoveType::Fly, 20.0f, glm::vec3(0.0f, 0.0f, 30.0f));
    Body().ProbeSpots();
    EXPECT_EQ(scene.player->moveType(), MoveType::Fly);
    EXPECT_FALSE(Body().IsJumping());

    scene.PlaceBall(0.0f, 40.0f);
    MoveActionSpot* bare = BallScene::Spot(MoveType::Jump, 40.0f, glm::vec3(0.0f, 0.0f, 46.0f));
    // The object is fetched before its component is destroyed, since the component pointer may not
    // be used afterwards.
    engine::GameObject& trigger = bare->gameObject();
    engine::Object::DestroyImmediate(bare);
    Body().ProbeSpots();
    // The second spot asked for a jump; without its component the probe has nothing to read, so
    // the type stays Fly and the object stays on.
    EXPECT_EQ(scene.player->moveType(), MoveType::Fly);
    EXPECT_TRUE(trigger.activeSelf());
}

// At 1.2 units a frame the ball stops at 1.2 and 2.4 past the start, and the spot lies at 1.8. A
// probe made just where the ball stands would miss it, so the way between has to be searched too.
TEST_F(BallMotionTest, ALongFrameStillTakesAThinSpotThatTheBallPassed) {
    BallScene::Floor();
    BallScene::Play();
    BallScene::SetFrameDelta(0.1);
    scene.PlaceBall(0.0f, LevelMaths::startPosition.z);
    scene.player->SetSpeed(BallScene::RoadSpeed);
    scene.driver->running = true;
    // Halfway between two frame positions, thinner than the probe.
    MoveActionSpot* spot = BallScene::Spot(MoveType::Jump, LevelMaths::startPosition.z + 1.8f,
                                           glm::vec3(0.0f, 0.0f, LevelMaths::startPosition.z + 9.0f), 0.05f);
    RunFrames(3);
    EXPECT_FALSE(spot->gameObject().activeSelf());
    EXPECT_EQ(scene.player->moveType(), MoveType::Jump);
    EXPECT_GT(Body().jumpDuration, 0.0f);
}

// The pair of cases brackets how far past a step's end the probe may reach: more than 0.45 and
// less than 0.55. Cutting a long step into pieces must not stretch that reach and take a spot too
// early.
TEST_F(BallMotionTest, ALongStepsProbeReachesAsFarAsItsLastPieceAndNoFurther) {
    BallScene::Play();
    struct Case {
        std::string name;
        // Past the step's end, where the thin spot stands.
        float beyond;
        bool taken;
    };
    const Case cases[] = {
        {"just within the last piece's reach", 0.45f, true},
        {"just beyond it", 0.55f, false},
    };
    float z = 20.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Body().Reset();
        scene.PlaceBall(0.0f, z);
        // Finds no spot; it sets the place where the next probe's way begins, so the move below
        // counts as one step of 1.8.
        Body().ProbeSpots();
        MoveActionSpot* spot =
            BallScene::Spot(MoveType::Jump, z + 1.8f + c.beyond, glm::vec3(0.0f, 0.0f, z + 9.0f), 0.05f);
        // One step's way of several pieces, with no new start between.
        Body().transform().SetPosition(glm::vec3(0.0f, 0.0f, z + 1.8f));
        Body().ProbeSpots();
        EXPECT_EQ(!spot->gameObject().activeSelf(), c.taken);
        // The spot that was not taken is still on and is switched off here, so it cannot be found
        // in a later case.
        spot->gameObject().SetActive(false);
        z += 20.0f;
    }
}

// A spot on its target and a road at rest both give a duration of zero, while the direct jump has
// 0.5 s but no length to measure progress by. Dividing by either would give a number that is not
// finite, so the jump has to end in the next move.
TEST_F(BallMotionTest, AJumpOfNoTimeLandsAtOnceAndTheBallRunsOn) {
    BallScene::Floor();
    BallScene::Play();
    struct Case {
        std::string name;
        float speed;
        float targetDz;
        bool direct;
    };
    const Case cases[] = {
        {"spot on its target", 12.0f, 0.0f, false},
        {"stopped road", 0.0f, 6.0f, false},
        {"no length along the road", 12.0f, 0.0f, true},
    };
    float z = 20.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        landings.clear();
        scene.PlaceBall(0.0f, z);
        scene.player->SetSpeed(c.speed);
        const glm::vec3 target(0.0f, 0.0f, z + c.targetDz);
        if (c.direct) {
            Body().Jump(Position(), target, 0.5f, 0.0f);
        } else {
            BallScene::Spot(MoveType::Jump, z, target);
            Body().ProbeSpots();
        }
        MoveTo(z);
        EXPECT_EQ(landings.size(), 1u);
        EXPECT_FALSE(Body().IsJumping());
        // The last of the 30 moves is to z + 29 × 0.2 = z + 5.8. Half a second of running shows
        // that the landing is not announced twice and that no bad height stays in the position.
        for (int frame = 0; frame < 30; ++frame) MoveTo(z + 0.2f * static_cast<float>(frame));
        EXPECT_EQ(landings.size(), 1u);
        EXPECT_TRUE(std::isfinite(Position().y));
        EXPECT_NEAR(Position().y, 0.0f, 0.05f);
        EXPECT_NEAR(Position().z, z + 5.8f, 1e-3f);
        z += 20.0f;
    }
}

// Progress is the share of the way from 20 to 26 that the road point has covered, times the
// duration: at 21 it is 1/6 of 0.5 s, at 23 half of it. A point before the launch, such as 19,
// holds the time at 0.
TEST_F(BallMotionTest, TheArcFollowsTheRoadPositionNotTheClock) {
    Place(0.5f, 20.0f);
    Body().Jump(Position(), glm::vec3(0.0f, 0.0f, 26.0f), 0.5f, 0.0f);
    // The expected height is computed from the body's own jump record, so the test checks which
    // time is used and not the shape of the arc.
    const auto arcY = [this](float t) {
        return Body().jumpStart.y + GameUtilities::GetJumpPositionAttime(Body().jumpData3D, t, 0.5f).y;
    };
    struct Step {
        float roadZ;
        float jumpTime;
        std::size_t landings;
    };
    // The same road point twice: the clock runs on, the arc does not.
    const Step steps[] = {{19.0f, 0.0f, 0}, {21.0f, 0.5f / 6.0f, 0}, {21.0f, 0.5f / 6.0f, 0},
                          {23.0f, 0.25f, 0}, {25.5f, 0.5f * 5.5f / 6.0f, 0}, {26.0f, 0.5f, 1}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.roadZ);
        MoveTo(step.roadZ);
        // Checked in flight only; the step that lands is judged by the announced point after the
        // loop.
        if (step.landings == 0) {
            EXPECT_NEAR(Body().jumpTime, step.jumpTime, 1e-4f);
            EXPECT_NEAR(Position().y, arcY(step.jumpTime), 1e-3f);
        }
        EXPECT_EQ(landings.size(), step.landings);
    }
    EXPECT_NEAR(landings[0].y, arcY(0.5f), 1e-3f);
    EXPECT_NEAR(landings[0].z, 26.0f, 1e-3f);
}

// The road point passes the jump's end by a whole unit. The jump must still end in that frame,
// with one landing, instead of waiting for a point that matches the end.
TEST_F(BallMotionTest, ARoadPointAlreadyPastTheJumpEndLandsInThatFrame) {
    Place(0.5f, 20.0f);
    Body().Jump(Position(), glm::vec3(0.0f, 0.0f, 26.0f), 0.5f, 0.0f);
    MoveTo(27.0f);
    EXPECT_EQ(landings.size(), 1u);
    EXPECT_FALSE(Body().IsJumping());
}

TEST_F(BallMotionTest, AJumpFoundWhileTheArcBeforeComesDownLeavesOnlyAfterTheLanding) {
    BallScene::Floor();
    Place(0.0f, 20.0f);
    Body().Jump(Position(), glm::vec3(0.0f, 0.0f, 26.0f), 0.5f, 0.0f);
    MoveTo(25.5f);
    // Guards the test itself: had the ball already come down at 25.5, the second jump would have
    // nothing to wait for.
    ASSERT_GT(Position().y, 0.05f);
    // The next spot is met just before the tile it leaves from.
    Body().Jump(glm::vec3(0.0f, 0.0f, 26.0f), glm::vec3(0.0f, 0.0f, 32.0f), 0.5f, 0.0f);
    // The running arc keeps its end while the new jump is held back; replacing it at once would
    // lift the ball from mid-air and lose the first landing.
    EXPECT_FLOAT_EQ(Body().jumpEnd.z, 26.0f);
    MoveTo(26.0f);
    ASSERT_EQ(landings.size(), 1u);
    EXPECT_NEAR(landings[0].y, 0.0f, 1e-3f);
    EXPECT_NEAR(Position().y, 0.0f, 1e-3f);
    // The held jump takes over in the same frame as the landing, with the ball still on the
    // ground, so no frame is lost between the two arcs.
    EXPECT_NEAR(Body().jumpEnd.z, 32.0f, 1e-3f);
    MoveTo(29.0f);
    EXPECT_GT(Position().y, 1.0f);
}

TEST_F(BallMotionTest, LateralSmoothingCoversTheSameWayInTheSameTimeAtAnyFrameRate) {
    // smoothX 5 a second: after 0.2 s the ball has come 1 - 1/e of the way,
    // in one long frame or in many short ones.
    const float share = 1.0f - std::exp(-1.0f);
    // Keeping exp(-5 · dt) of the gap each frame multiplies to 1/e over 0.2 s however it is
    // divided. Closing a plain 5 · dt of it would cover the whole way in one frame, but about
    // 0.665 of it in six.
    for (const int frames : {1, 6, 12, 29}) {
        SCOPED_TRACE(frames);
        BallScene::SetFrameDelta(0.2 / frames);
        RunFrames(1);
        // A flying ball does not fall, so its height stays put without a floor during the moves.
        Body().SetState(MoveType::Fly);
        Place(0.5f, 20.0f);
        Body().SetDeltaX(1.2f);
        for (int i = 0; i < frames; ++i) MoveTo(20.0f);
        EXPECT_NEAR(Position().x, 1.2f * share, 1e-4f);
    }
}

// Each of the three frames drops the ball by the same gravity / 60, so the configured gravity acts
// as a speed and does not build up. No floor is made, which leaves the fall free.
TEST_F(BallMotionTest, TheBallFallsAtConstantSpeedExceptWhenFlying) {
    struct Case {
        MoveType type;
        float drop;
    };
    const float perFrame = LevelMaths::configs.gravity / 60.0f;
    const Case cases[] = {{MoveType::Run, perFrame}, {MoveType::Fly, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        Body().SetState(c.type);
        Place(5.0f, 20.0f);
        for (int frame = 0; frame < 3; ++frame) {
            const float before = Position().y;
            MoveTo(20.0f);
            EXPECT_NEAR(before - Position().y, c.drop, 1e-4f);
        }
    }
}

// Flying switches off the steady fall but not a jump: at 23, halfway from 20 to 26, the ball
// stands where the arc is after 0.25 of its 0.5 s.
TEST_F(BallMotionTest, AJumpStartedWhileFlyingStillFollowsItsArc) {
    Body().SetState(MoveType::Fly);
    Place(0.5f, 20.0f);
    Body().Jump(Position(), glm::vec3(0.0f, 0.0f, 26.0f), 0.5f, 0.0f);
    MoveTo(23.0f);
    const float expected = Body().jumpStart.y + GameUtilities::GetJumpPositionAttime(Body().jumpData3D, 0.25f, 0.5f).y;
    EXPECT_NEAR(Position().y, expected, 1e-3f);
    EXPECT_GT(Position().y, 1.0f);
}

// Between the two heights, at -5, the ball is marked out of the road and the camera stops, but the
// run goes on. Below the second, at -25, the run ends with index 0 and the camera is left on. A
// flying ball is exempt from both.
TEST_F(BallMotionTest, DeathHeightsEndTheRunOrStopTheCamera) {
    RoadController::PreDeathHeight = -2.0f;
    RoadController::DeathHeight = -20.0f;
    struct Case {
        MoveType type;
        float y;
        bool outOfRoad;
        bool camera;
        std::vector<int> gameOvers;
    };
    const Case cases[] = {
        {MoveType::Run, 0.0f, false, true, {}},
        {MoveType::Run, -5.0f, true, false, {}},
        {MoveType::Run, -25.0f, true, true, {0}},
        {MoveType::Fly, -25.0f, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.type)) + " at " + std::to_string(c.y));
        // Both flags are static, so what one case left behind would otherwise pass or fail the
        // next.
        GameCameraController::SetEnable(true);
        PlayerMoveController::outOfRoad = false;
        scene.gameOvers.clear();
        Body().Reset();
        Body().SetState(c.type);
        Place(c.y, 20.0f);
        MoveTo(20.0f);
        EXPECT_EQ(PlayerMoveController::outOfRoad, c.outOfRoad);
        EXPECT_EQ(GameCameraController::IsEnabled(), c.camera);
        EXPECT_EQ(scene.gameOvers, c.gameOvers);
    }
}

// The last argument selects the phase: with 1 the ball stays put and no move is announced, with 2
// it goes to the road's position for the given time.
TEST_F(BallMotionTest, TheRunPhaseDecidesHowTheBallMoves) {
    BallScene::Floor();
    scene.PlaceBall(0.0f, LevelMaths::startPosition.z);
    std::vector<glm::vec3> moves;
    auto sub = PlayerController::OnPlayerMove.Add([&](glm::vec3 p) { moves.push_back(p); });
    scene.player->UpdatePlayer(1.0f, 1.0f / 60.0f, 1);
    EXPECT_FLOAT_EQ(Position().z, LevelMaths::startPosition.z);
    EXPECT_TRUE(moves.empty());
    scene.player->UpdatePlayer(0.1f, 1.0f / 60.0f, 2);
    const glm::vec3 road = LevelMaths::GetPositionAttime(0.1f);
    EXPECT_NEAR(Position().z, road.z, 1e-3f);
    ASSERT_EQ(moves.size(), 1u);
    // The announced point and MovePosition are the exact road position, whereas the ball's own z
    // is only compared within a tolerance.
    EXPECT_EQ(moves[0], road);
    EXPECT_EQ(scene.player->MovePosition, road);
}

// With the bonus road starting at z 0, a ball at 100 is past its end, so the update completes the
// level and sets Victory. The update after that must neither move the ball nor complete the level
// again.
TEST_F(BallMotionTest, TheEndOfTheBonusRoadCompletesTheLevelAndTheBallStops) {
    BallScene::Floor();
    scene.map->bonusStartPosition = glm::vec3(0.0f, 0.5f, 0.0f);
    scene.PlaceBall(0.0f, 100.0f);
    scene.player->UpdatePlayer(5.0f, 1.0f / 60.0f, 4);
    EXPECT_EQ(scene.completes, 1);
    EXPECT_EQ(scene.player->State(), ObjectState::Victory);
    scene.player->UpdatePlayer(6.0f, 1.0f / 60.0f, 2);
    EXPECT_FLOAT_EQ(Position().z, 100.0f);
    EXPECT_EQ(scene.completes, 1);
}

// The tile sits in slot 3 and mainTileIndex names the same slot, so the segment's bone tile is the
// one at x 1, to the right of the ball.
TEST_F(BallMotionTest, AutoPlaySteersTowardTheNextBoneTileAfterAShortDelay) {
    RoadSegmentData segment;
    segment.pieceDatas.push_back(std::make_unique<RoadPieceData>());
    segment.pieceDatas[0]->tiles[3] = std::make_unique<TileData>(3, 0);
    segment.pieceDatas[0]->tiles[3]->position = glm::vec3(1.0f, 0.0f, 30.0f);
    segment.mainTileIndex = 3;
    Body()._isAuto = true;
    Body().SetState(MoveType::Fly);
    Place(0.5f, 20.0f);
    // Starts the sideways offset from zero, so that the value after one move is exactly one
    // frame's steering.
    Body().right.x = 0.0f;
    RoadController::OnNoteTargetChanged.Invoke(&segment);
    // The new target is not taken when the event arrives, but after the time the road needs for
    // half a unit; the extra 0.02 s lets that wait run out. The body then holds a bare pointer to
    // this local segment.
    EXPECT_EQ(Body().target, nullptr);
    RunSeconds(0.5f / BallScene::RoadSpeed + 0.02);
    EXPECT_EQ(Body().target, &segment);
    // One move steers by autoSpeed / 60 and not the whole unit to the tile, so automatic play
    // turns at a limited speed.
    MoveTo(20.0f);
    EXPECT_NEAR(Body().right.x, Body().autoSpeed / 60.0f, 1e-4f);
}

// The landing has to find the segment it came down on, by way of the tile under the ball, its
// piece, the piece's segment and that segment's data. Those links are set by hand here, and a gap
// in them would leave nothing to announce.
TEST_F(BallMotionTest, ALandingSinksIntoTheRoadsTileAndIsAnnouncedForTheCamera) {
    // Created for its presence in the scene; nothing is read from the pointer.
    auto* road = engine::GameObject::Create("RoadController")->AddComponent<RoadController>();
    (void)road;
    RoadSegmentData segmentData;
    engine::GameObject* segmentObject = engine::GameObject::Create("Segment");
    auto* segment = segmentObject->AddComponent<RoadSegment>();
    segment->data = &segmentData;
    engine::GameObject* pieceObject = engine::GameObject::Create("Piece", &segmentObject->transform());
    auto* piece = pieceObject->AddComponent<RoadPiece>();
    piece->parent = segment;
    TileData tileData(2, 0);
    tileData.moveType = MoveType::Jump;
    engine::GameObject* tileObject = engine::GameObject::Create("Tile", &pieceObject->transform());
    tileObject->transform().SetPosition(glm::vec3(0.0f, -0.5f, 30.0f));
    auto* tile = tileObject->AddComponent<RoadTile>();
    tile->data = &tileData;
    tile->parent = piece;
    tileObject->AddComponent<engine::BoxCollider>();
    std::vector<const RoadSegmentData*> announced;
    auto sub = RoadController::OnJumpEnd.Add([&](const RoadSegmentData* s) { announced.push_back(s); });
    Place(0.5f, 29.0f);
    Body().Jump(Position(), glm::vec3(0.0f, 0.0f, 30.0f), 0.1f, 0.0f);
    MoveTo(30.0f);
    ASSERT_EQ(landings.size(), 1u);
    EXPECT_EQ(announced, (std::vector<const RoadSegmentData*>{&segmentData}));
}

// One SetState(Init) announces two states and leaves the player in Idle, so listeners see both
// even though Init does not last.
TEST_F(BallMotionTest, ALevelSetUpPassesThroughInitToIdleAndClearsTheRun) {
    std::vector<int> states;
    auto sub = PlayerController::OnPlayerStateChanged.Add([&](int state) { states.push_back(state); });
    // A jump, a sideways offset and the out-of-road flag are left over on purpose, so that the
    // checks below show them being cleared.
    Body().Jump(Position(), glm::vec3(0.0f, 0.0f, 26.0f), 0.5f, 0.0f);
    Body().right = glm::vec3(2.0f, 0.0f, 0.0f);
    PlayerMoveController::outOfRoad = true;
    scene.player->SetState(ObjectState::Init);
    EXPECT_EQ(states, (std::vector<int>{9, -3}));
    EXPECT_EQ(scene.player->State(), ObjectState::Idle);
    EXPECT_FALSE(PlayerMoveController::outOfRoad);
    EXPECT_FALSE(Body().IsJumping());
    EXPECT_EQ(Body().right, glm::vec3(0.0f));
    scene.player->SetState(ObjectState::Die);
    // Die hides the drawn ball by switching off subRender.
    EXPECT_FALSE(Body().subRender->activeSelf());
}

TEST_F(BallMotionTest, TheVisualHidesComesBackAndTheBodyLeavesAtTheEnd) {
    Place(0.5f, 20.0f);
    // The resting height is read before hiding, since it is both the base of the hidden offset and
    // the value that must come back.
    const float baseY = Body().subRender->transform().localPosition().y;
    Body().MoveHide();
    // Hiding takes effect at once, while the return is given 0.55 s and the leave at the end 4.05
    // s, so those are checked only after time has run.
    EXPECT_FLOAT_EQ(Body().subRender->transform().localPosition().y, baseY + Body().subRenderHideY);
    Body().MoveReady();
    RunSeconds(0.55);
    EXPECT_FLOAT_EQ(Body().subRender->transform().localPosition().y, baseY);
    EXPECT_TRUE(Body().groupFx->activeSelf());
    Body().MoveToEnd();
    RunSeconds(4.05);
    EXPECT_FALSE(Body().gameObject().activeSelf());
    EXPECT_GT(Position().z, 100.0f);
}

// Without an action the tile's own move type is passed on, with 4.0 from its end time. A trap
// passes nothing. A forward tile stays silent until its state is Die, then gives Idle when entered
// and Run when left.
TEST_F(BallMotionTest, TileTriggersRelayTheMoveStateByTheTilesAction) {
    std::vector<std::pair<MoveType, float>> updates;
    auto sub = PlayerController::OnPlayerMoveStateUpdate.Add([&](MoveType type, float d) { updates.emplace_back(type, d); });
    TileData data(2, 0);
    data.moveType = MoveType::CrossJump;
    data.endTime = 4.0f;
    auto* tile = engine::GameObject::Create("Tile")->AddComponent<RoadTile>();
    // The tile points at this local data, so changing the action in the loop changes what the tile
    // reports without a new tile.
    tile->data = &data;
    struct Case {
        TileActionType action;
        ObjectState tileState;
        bool enter;
        std::vector<std::pair<MoveType, float>> expected;
    };
    const Case cases[] = {
        {TileActionType::None, ObjectState::None, true, {{MoveType::CrossJump, 4.0f}}},
        {TileActionType::Trap, ObjectState::None, true, {}},
        {TileActionType::MoveForward, ObjectState::None, true, {}},
        {TileActionType::MoveForward, ObjectState::Die, true, {{MoveType::Idle, 4.0f}}},
        {TileActionType::MoveForward, ObjectState::Die, false, {{MoveType::Run, 4.0f}}},
    };
    for (const Case& c : cases) {
        updates.clear();
        data.tileAction.type = c.action;
        tile->SetState(c.tileState);
        PlayerController::OnPlayerMoveStateProcessAction.Invoke(glm::vec3(0.0f), tile, c.enter);
        EXPECT_EQ(updates, c.expected) << static_cast<int>(c.action) << " " << c.enter;
    }
    updates.clear();
    // The event may come without a tile; it then has to be ignored rather than followed.
    PlayerController::OnPlayerMoveStateProcessAction.Invoke(glm::vec3(0.0f), nullptr, true);
    EXPECT_TRUE(updates.empty());
}

}  // namespace
