/*
 * Sets single notes around a placed ball and checks what PlayerController::DetectContacts does
 * with them. Most tests call it by hand, so that one call stands for one step; the long-frame test
 * lets the scene's driver move the ball instead. A call judges the way the ball has come since the
 * call before, so the sweep tests first call it where nothing is in reach, then move the body and
 * call again. Results are read from the recorded hits, the notes' states, the static
 * GameStatistics counters and the game overs that the scene collects.
 */
#include "tests/gameplay/BallScene.h"
#include "tests/support/GameTest.h"

#include "core/GameStatistics.h"

#include <string>
#include <vector>

namespace {

// One OnPlayerHitSuccess event as it was raised. The note is a bare pointer used to tell notes
// apart, so it owns nothing.
struct Hit {
    int segmentIndex;
    NoteComponent* note;
    bool isPerfect;
};

// The scene is built and one frame has run before the hit subscription is made, and play starts
// last, because notes are not judged in other states.
class BallContactTest : public GameTest {
protected:
    BallScene scene;
    std::vector<Hit> hits;
    // Held as a member so that the subscription lasts for the whole test; its callback captures
    // this and writes to hits.
    engine::Subscription hitSub;

    void SetUp() override {
        GameTest::SetUp();
        scene.Build();
        BallScene::Floor();
        RunFrames(1);
        hitSub = PlayerController::OnPlayerHitSuccess.Add(
            [this](int segment, NoteComponent& note, bool perfect) { hits.push_back({segment, &note, perfect}); });
        BallScene::Play();
    }

    // Places the ball and returns the point one body radius above zero at the same x and z, which
    // the tests use as the centre for notes that must overlap it.
    glm::vec3 BallAt(float x, float z) {
        scene.PlaceBall(x, z);
        return glm::vec3(x, scene.body->bodyRadius, z);
    }
};

// The limit for a perfect hit is exclusive and ignores the side: an X1S note at 0.49 is perfect,
// while one at 0.5 or at -0.7 is not. At 0.6 the X5D note is still perfect and the X1L note is
// not, so the type decides as well as the distance.
TEST_F(BallContactTest, PerfectIsALateralDistanceBelowTheRangeAndDiamondsAlwaysAre) {
    struct Case {
        NoteObjectType type;
        float dx;
        bool perfect;
    };
    const Case cases[] = {
        {NoteObjectType::X1S, 0.0f, true},   {NoteObjectType::X1S, 0.49f, true},
        {NoteObjectType::X1S, 0.5f, false},  {NoteObjectType::X1S, -0.7f, false},
        {NoteObjectType::X1D, 0.85f, true},  {NoteObjectType::X2D, -0.85f, true},
        {NoteObjectType::X5D, 0.6f, true},   {NoteObjectType::X1L, 0.6f, false},
    };
    float z = 20.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.type)) + " at " + std::to_string(c.dx));
        hits.clear();
        // The note is offset from the ball along x alone, so dx is exactly the lateral distance
        // being judged.
        const glm::vec3 ball = BallAt(0.0f, z);
        NoteComponent* note = scene.Note(c.type, ball + glm::vec3(c.dx, 0.0f, 0.0f), 4);
        scene.player->DetectContacts();
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0].note, note);
        EXPECT_EQ(hits[0].segmentIndex, 4);
        EXPECT_EQ(hits[0].isPerfect, c.perfect);
        EXPECT_EQ(note->State(), ObjectState::Die);
        // The next case moves 5 units up the road, out of reach of the note just used.
        z += 5.0f;
    }
}

// All three notes overlap the ball where it stands, so one query finds more than its two slots can
// hold. The two made first are taken, and the third must be left untouched rather than lost.
TEST_F(BallContactTest, TwoNotesInOneStepAreBothContactedInBufferOrderAndAThirdIsNot) {
    const glm::vec3 ball = BallAt(0.0f, 20.0f);
    NoteComponent* landing = scene.Note(NoteObjectType::X1L, ball, 2);
    NoteComponent* diamond = scene.Note(NoteObjectType::X1D, ball + glm::vec3(0.2f, 0.0f, 0.0f), 2);
    NoteComponent* third = scene.Note(NoteObjectType::X1D, ball + glm::vec3(-0.2f, 0.0f, 0.0f), 2);
    scene.player->DetectContacts();
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].note, landing);
    EXPECT_EQ(hits[1].note, diamond);
    EXPECT_EQ(third->State(), ObjectState::None);
    // The first two are gone now, so the next step finds the third.
    scene.player->DetectContacts();
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[2].note, third);
}

// One step's way meets notes in the order it reaches them, whatever order
// they were made in; two reached at once keep the order they were made in.
TEST_F(BallContactTest, OneStepJudgesTheNotesItMeetsInTheOrderItReachesThem) {
    // The far note is made first but lies 1.5 ahead, against 0.6 for the other two, so an order of
    // creation would put it first and fail the checks below.
    const glm::vec3 ball = BallAt(0.0f, 20.0f);
    const glm::vec3 thin(0.2f, 0.8f, 0.1f);
    NoteComponent* far = scene.Note(NoteObjectType::X1D, ball + glm::vec3(0.0f, 0.0f, 1.5f), 2, thin);
    NoteComponent* left = scene.Note(NoteObjectType::X1D, ball + glm::vec3(-0.2f, 0.0f, 0.6f), 2, thin);
    NoteComponent* right = scene.Note(NoteObjectType::X1D, ball + glm::vec3(0.2f, 0.0f, 0.6f), 2, thin);
    // Finds nothing, but fixes the place from which the next call sweeps.
    scene.player->DetectContacts();
    ASSERT_TRUE(hits.empty());
    scene.body->transform().SetPosition(scene.body->transform().position() + glm::vec3(0.0f, 0.0f, 2.0f));
    scene.player->DetectContacts();
    // One call yields three hits here, although a single query fills at most two slots: the way is
    // judged in pieces, and the far note is met in a later one.
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].note, left);
    EXPECT_EQ(hits[1].note, right);
    EXPECT_EQ(hits[2].note, far);
}

// A note in End, Done or Die is passed over, and noteNeverDie does not bring a Die note back.
TEST_F(BallContactTest, AFinishedNoteUnderTheBallIsNeverContactedAgain) {
    struct Case {
        ObjectState state;
        bool neverDie;
    };
    const Case cases[] = {{ObjectState::End, false}, {ObjectState::Done, false}, {ObjectState::Die, true},
                          {ObjectState::Die, false}};
    float z = 20.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        hits.clear();
        const glm::vec3 ball = BallAt(0.0f, z);
        NoteComponent* dead = scene.Note(NoteObjectType::X1D, ball, 1);
        dead->noteNeverDie = c.neverDie;
        dead->SetState(c.state);
        // DetectNote is asked directly first, since an absent hit event alone would not show that
        // the finished note is left out of the query.
        std::array<NoteComponent*, 2> found{};
        EXPECT_EQ(scene.player->DetectNote(ball, found), ContactResult::None);
        // A live note at the very same spot must still be found, so the finished one may not block
        // it.
        NoteComponent* live = scene.Note(NoteObjectType::X1S, ball, 1);
        scene.player->DetectContacts();
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0].note, live);
        z += 5.0f;
    }
}

// The start note goes to Die like others that are hit, but neither OnPlayerHitSuccess nor
// OnPlayerStateChanged fires for it.
TEST_F(BallContactTest, AStartNoteRaisesNoHitButStillTakesItsHit) {
    const glm::vec3 ball = BallAt(0.0f, 20.0f);
    NoteComponent* start = scene.Note(NoteObjectType::START, ball);
    std::vector<int> states;
    auto sub = PlayerController::OnPlayerStateChanged.Add([&](int state) { states.push_back(state); });
    scene.player->DetectContacts();
    EXPECT_TRUE(hits.empty());
    EXPECT_TRUE(states.empty());
    EXPECT_EQ(start->State(), ObjectState::Die);
}

// The segment index reaches the game over: 7 for the first obstacle, then 0 for the one that was
// made without a segment. Both also raise a hit event, hence two hits, and the last contact index
// ends at 0.
TEST_F(BallContactTest, AnObstacleEndsTheRunWithItsSegmentAndALooseOneWithZero) {
    const glm::vec3 ball = BallAt(0.0f, 20.0f);
    scene.Note(NoteObjectType::O1S, ball, 7);
    scene.player->DetectContacts();
    const glm::vec3 next = BallAt(0.0f, 30.0f);
    BallScene::LooseNote(NoteObjectType::O2R, next);
    scene.player->DetectContacts();
    EXPECT_EQ(scene.gameOvers, (std::vector<int>{7, 0}));
    EXPECT_EQ(scene.player->lastContactSegmentIndex, 0);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].segmentIndex, 7);
}

// X1D and XDR each earn one coin and X3D none. A star is counted whatever its index, but it is
// reported as collected only with a real one: index 2 gives {2}, index -1 gives an empty list.
TEST_F(BallContactTest, NoteTypesApplyTheirOwnEffect) {
    struct Case {
        NoteObjectType type;
        int starIndex;
        int coins;
        int stars;
        std::vector<int> collected;
    };
    const Case cases[] = {
        {NoteObjectType::X1D, -1, 1, 0, {}},
        {NoteObjectType::XDR, -1, 1, 0, {}},
        {NoteObjectType::X3D, -1, 0, 0, {}},
        {NoteObjectType::X1Star, 2, 0, 1, {2}},
        {NoteObjectType::X1Star, -1, 0, 1, {}},
    };
    float z = 20.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // The statistics are static and outlive a case, so they are cleared before each one;
        // otherwise the second coin note would read 2.
        GameStatistics::CoinEarn = 0;
        GameStatistics::SetStars(0);
        scene.collectedStars.clear();
        scene.starIndex = c.starIndex;
        scene.Note(c.type, BallAt(0.0f, z));
        scene.player->DetectContacts();
        EXPECT_EQ(GameStatistics::CoinEarn, c.coins);
        EXPECT_EQ(GameStatistics::Stars(), c.stars);
        EXPECT_EQ(scene.collectedStars, c.collected);
        EXPECT_TRUE(scene.gameOvers.empty());
        z += 5.0f;
    }
}

// A hit raises three state changes in a fixed order, and only the middle one depends on accuracy:
// 31 for the centred note, 33 for the one 0.6 to the side.
TEST_F(BallContactTest, AHitAnnouncesTheActionStatesAndTakesTheTilesMoveType) {
    std::vector<int> states;
    auto sub = PlayerController::OnPlayerStateChanged.Add([&](int state) { states.push_back(state); });
    std::vector<RoadTile*> entered;
    auto subTile = PlayerController::OnPlayerMoveStateProcessAction.Add(
        [&](glm::vec3, RoadTile* tile, bool enter) { if (enter) entered.push_back(tile); });
    const glm::vec3 ball = BallAt(0.0f, 20.0f);
    NoteComponent* perfect = scene.Note(NoteObjectType::X1S, ball, 5);
    // The type is set on the tile's data after the note is made, and the contact still picks it
    // up, so it is read at the moment of the hit.
    perfect->tileHolder->data->moveType = MoveType::CrossJump;
    scene.player->DetectContacts();
    EXPECT_EQ(states, (std::vector<int>{30, 31, 10}));
    EXPECT_EQ(scene.player->moveType(), MoveType::CrossJump);
    EXPECT_EQ(entered, (std::vector<RoadTile*>{perfect->tileHolder.Get()}));

    states.clear();
    const glm::vec3 next = BallAt(0.0f, 30.0f);
    // The last segment keeps the move type the ball has.
    NoteComponent* last = scene.Note(NoteObjectType::X1S, next + glm::vec3(0.6f, 0.0f, 0.0f), 1000);
    last->tileHolder->data->moveType = MoveType::Run;
    scene.player->DetectContacts();
    EXPECT_EQ(states, (std::vector<int>{30, 33, 10}));
    EXPECT_EQ(scene.player->moveType(), MoveType::CrossJump);
    // Still the single entry from the first hit: the last segment's tile is not announced as
    // entered.
    EXPECT_EQ(entered.size(), 1u);
}

// Pausing stops the judging itself, not just the event: the note under the ball keeps state None
// and stays available.
TEST_F(BallContactTest, NotesAreOnlyJudgedWhilePlaying) {
    GameStateManager::Pause();
    NoteComponent* note = scene.Note(NoteObjectType::X1S, BallAt(0.0f, 20.0f));
    scene.player->DetectContacts();
    EXPECT_TRUE(hits.empty());
    EXPECT_EQ(note->State(), ObjectState::None);
}

// The notes stand 0.6, 1.8, 3.0 and 4.2 past the start and the obstacle 5.4, while frames end at
// 1.2, 2.4, 3.6, 4.8 and 6.0. Each is therefore met in the middle of a different frame's way.
TEST_F(BallContactTest, ALongFrameStillJudgesEveryNoteThePassedBallMet) {
    BallScene::SetFrameDelta(0.1);
    scene.PlaceBall(0.0f, LevelMaths::startPosition.z);
    scene.driver->running = true;
    // 1.2 road units a frame; each note lies halfway between two frame
    // positions, out of reach of a box queried only where the ball stands.
    std::vector<NoteComponent*> notes;
    for (int i = 0; i < 4; ++i) {
        const float z = LevelMaths::startPosition.z + 0.6f + 1.2f * static_cast<float>(i);
        notes.push_back(scene.Note(NoteObjectType::X1S, glm::vec3(0.0f, 0.5f, z), 10 + i, glm::vec3(0.8f, 0.8f, 0.1f)));
    }
    scene.Note(NoteObjectType::O1D, glm::vec3(0.0f, 0.5f, LevelMaths::startPosition.z + 5.4f), 20,
               glm::vec3(0.8f, 0.8f, 0.1f));
    ASSERT_TRUE(RunUntil([&] { return scene.body->transform().position().z > LevelMaths::startPosition.z + 7.0f; }, 20));
    // Four notes and the obstacle, which counts as a hit as well.
    ASSERT_EQ(hits.size(), 5u);
    for (std::size_t i = 0; i < notes.size(); ++i) EXPECT_EQ(hits[i].note, notes[i]);
    EXPECT_EQ(scene.gameOvers, (std::vector<int>{20}));
}

// Going forward and sideways at once, the ball's box brushes a star's corner
// only between two places where steps end; a star a hair further out it
// never touches. Taken or not alike however the way is cut into steps, as a
// slow or a fast frame rate cuts it.
TEST_F(BallContactTest, AStarIsTakenIffTheWayTouchesItHoweverTheWayIsCutIntoSteps) {
    const glm::vec3 starSize(0.8f, 0.8f, 0.4f);
    // Half the box plus half the star on each axis: the two overlap while their centres are no
    // further apart than this on each axis.
    const glm::vec3 reach = scene.player->boxSize * 0.5f + starSize * 0.5f;
    // The ball moves 0.25 toward the star across the road and 0.3 away from it along the road, so
    // the reach across opens at 0.105 / 0.25 = 42 % and the reach along closes at 0.144 / 0.3 = 48
    // %. With 0.135 across it opens at 54 %, after the other has closed.
    const glm::vec3 way(-0.25f, 0.0f, 0.3f);
    float z = 20.0f;
    for (const bool touches : {true, false}) {
        // The box's centre from the star's: in reach across from 42 % of the
        // way on (or from 54 %), in reach along it up to 48 %.
        const glm::vec3 from(reach.x + (touches ? 0.105f : 0.135f), 0.0f, reach.z - 0.144f);
        // With 1 to 4 steps no step ends between 42 % and 48 %, so only the sweep can find the
        // star; with 7 the third ends at about 43 %.
        for (const int steps : {1, 2, 3, 4, 7}) {
            SCOPED_TRACE(std::to_string(steps) + (touches ? " steps, touching" : " steps, passing by"));
            hits.clear();
            GameStatistics::SetStars(0);
            BallAt(0.0f, z);
            const glm::vec3 start = scene.body->transform().position();
            scene.Note(NoteObjectType::X1Star, start + scene.player->boxOffset - from, 4, starSize);
            scene.player->DetectContacts();
            ASSERT_TRUE(hits.empty());
            for (int i = 1; i <= steps; ++i) {
                // Each position is worked out from the start instead of added to the last, so
                // every step count ends at the same point without gathering rounding errors.
                scene.body->transform().SetPosition(start + way * (static_cast<float>(i) / static_cast<float>(steps)));
                scene.player->DetectContacts();
            }
            EXPECT_EQ(hits.size(), touches ? 1u : 0u);
            EXPECT_EQ(GameStatistics::Stars(), touches ? 1 : 0);
            z += 5.0f;
        }
    }
}

// The ball's box is swept in its own frame: turned a quarter, its short side
// lies across the road, and a step sideways still meets a thin note a
// quarter along the way, which neither end of the step reaches.
TEST_F(BallContactTest, ATurnedBallSweepsItsBoxAlongTheWayInItsOwnFrame) {
    BallAt(0.0f, 30.0f);
    // The player's transform is turned, while the body's transform is the one moved along the way;
    // the sweep has to combine the two.
    scene.player->transform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0.0f, 1.0f, 0.0f)));
    const glm::vec3 start = scene.body->transform().position();
    const glm::vec3 way(2.5f, 0.0f, 0.0f);
    NoteComponent* thin = scene.Note(NoteObjectType::X1S, start + scene.player->boxOffset + way * 0.25f, 3,
                                     glm::vec3(0.1f, 0.8f, 0.1f));
    scene.player->DetectContacts();
    ASSERT_TRUE(hits.empty());
    scene.body->transform().SetPosition(start + way);
    scene.player->DetectContacts();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].note, thin);
}

TEST_F(BallContactTest, ANoteWithMoreLifeIsContactedOncePerSweep) {
    const glm::vec3 ball = BallAt(0.0f, 20.0f);
    NoteComponent* tough = scene.Note(NoteObjectType::X1S, ball + glm::vec3(0.0f, 0.0f, 0.5f), 1,
                                      glm::vec3(0.8f, 0.8f, 2.0f));
    // With 5 HP the note outlives the first contact; a note finished by it would be skipped, and
    // the step below would prove nothing.
    tough->HP = 5.0f;
    scene.player->DetectContacts();
    // The ball already stands inside the note, which is 2 units deep, so the first call gives a
    // hit that is not part of the sweep being counted.
    hits.clear();
    // One step that crosses the whole note in several pieces.
    scene.body->transform().SetPosition(ball + glm::vec3(0.0f, 0.0f, 2.0f));
    scene.player->DetectContacts();
    EXPECT_EQ(hits.size(), 1u);
}

}  // namespace
