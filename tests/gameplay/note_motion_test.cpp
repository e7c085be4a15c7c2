/*
 * Drives the components that sit below a note and react to its state: a timed move, a rotation, a
 * swing to another lane and an action raised for one state. The fixture hangs a move under a note
 * and brings the note to Init; a test then sets the options, changes the note's state and lets
 * time run. A waiting motion counts back from the note's time so that it ends there, while the
 * swing waits for a song update close to its own index.
 */
#include "gameplay/NoteActionByState.h"
#include "gameplay/NoteComponent.h"
#include "gameplay/NoteMovement.h"
#include "gameplay/NoteMovingComponent.h"
#include "level/LevelManager.h"
#include "level/LevelMaths.h"
#include "gameplay/NoteRotateComponent.h"
#include "platform/engine/GameObject.h"
#include "tests/support/GameTest.h"

#include <functional>

namespace {

class NoteMotionTest : public GameTest {
protected:
    NoteComponent* note = nullptr;
    NoteMovement* move = nullptr;
    int done = 0;

    void SetUp() override {
        GameTest::SetUp();
        engine::GameObject* object = engine::GameObject::Create("note");
        // Off while the components are added and filled in, so that they wake with their values
        // and their parent in place.
        object->SetActive(false);
        note = object->AddComponent<NoteComponent>();
        move = engine::GameObject::Create("mover", &object->transform())->AddComponent<NoteMovement>();
        move->motionDuration = 0.5f;
        move->targetValue = glm::vec3(0.0f, 2.0f, 0.0f);
        move->applyState = ObjectState::DoAction;
        object->SetActive(true);
        move->onDone.AddForever([this] { ++done; });
        // No running level: the song clock reads 0, the note is 2 s ahead.
        note->attime = 2.0f;
        note->SetState(ObjectState::Init);
    }

    // The target differs from zero in y alone, so this one number tells how far the move has come.
    float Height() const { return move->transform().localPosition().y; }
};

TEST_F(NoteMotionTest, WaitingMoveStartsSoThatItEndsAtTheNoteTime) {
    move->doNotWait = false;
    note->SetState(ObjectState::DoAction);
    // The move is due at 2.0 - 0.5 = 1.5 s, so at 1.45 s nothing has moved. The next 0.6 s lead to
    // 2.05 s, just past its end at 2.0 s.
    RunSeconds(1.45);
    EXPECT_FLOAT_EQ(Height(), 0.0f);
    EXPECT_EQ(done, 0);
    RunSeconds(0.6);
    EXPECT_FLOAT_EQ(Height(), 2.0f);
    EXPECT_EQ(done, 1);
}

TEST_F(NoteMotionTest, MoveThatDoesNotWaitStartsAndReportsAtOnce) {
    move->doNotWait = true;
    note->SetState(ObjectState::DoAction);
    // No frame has run yet: without waiting, onDone tells of the start and not of the end of the
    // motion.
    EXPECT_EQ(done, 1);
    RunSeconds(0.3);
    EXPECT_GT(Height(), 0.0f);
}

TEST_F(NoteMotionTest, DelayIsTheNoteTimeLessClockAndDuration) {
    // 2.0 - 0.0 - 0.5 = 1.5, and 2.0 - 1.8 - 0.5 = -0.3. A late start stays negative and is not
    // raised to zero, so callers must cope with that.
    EXPECT_FLOAT_EQ(NoteMovement::DelayToEnd(2.0f, 0.0f, 0.5f), 1.5f);
    EXPECT_FLOAT_EQ(NoteMovement::DelayToEnd(2.0f, 1.8f, 0.5f), -0.3f);
}

TEST_F(NoteMotionTest, RotationWaitsLessByItsOffsetAndTurnsItsTransform) {
    auto* turn = engine::GameObject::Create("turner", &note->transform())->AddComponent<NoteRotateComponent>();
    turn->motionDuration = 0.5f;
    turn->doNotWait = false;
    // Given a game object in spite of its name; it is that object's transform which turns.
    turn->_transform = &turn->gameObject();
    turn->targetValue = glm::vec3(0.0f, 90.0f, 0.0f);
    // Without a running level the speed is 0 and the offset adds nothing.
    EXPECT_FLOAT_EQ(turn->Delay(), 1.5f);
    note->SetState(ObjectState::DoAction);
    // A wait of 1.5 s and a turn of 0.5 s end at 2.0 s, which leaves 0.1 s to spare.
    RunSeconds(2.1);
    EXPECT_NEAR(turn->transform().localEulerAngles().y, 90.0f, 1e-3f);
}

TEST_F(NoteMotionTest, LaneSwingClampsItsTargetAndStartsCloseToItsNoteIndex) {
    struct Case {
        int target;
        int ownLane;
        int clamped;
        bool moves;
    };
    // Targets are held to lanes 1 to 3: 5 becomes 3 and 0 becomes 1. In the last case the note
    // already stands in its target lane, so the swing becomes active but x stays the same.
    const std::vector<Case> cases{{5, 0, 3, true}, {0, 2, 1, true}, {2, 2, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        auto* swing = engine::GameObject::Create("swing", &note->transform())->AddComponent<NoteMovingComponent>();
        // After the first pass the note is still in Start, and setting the same state again calls
        // nobody. Going back to Init makes the Start below a real change.
        note->SetState(ObjectState::Init);
        note->transform().SetLocalPosition(glm::vec3(LevelMaths::GetLocalPositionX(c.ownLane), 0.0f, 0.0f));
        swing->targetRoadIndex = c.target;
        swing->currentIndex = 10;
        note->info.spawnPosition.x = c.ownLane;
        note->SetState(ObjectState::Start);
        NoteData far;
        // Index 7 is three short of the swing's 10 and does not start it; index 8, two short,
        // does.
        far.index = 7;
        LevelManager::OnMidiUpdate.Invoke(far);
        EXPECT_FALSE(swing->isActive);
        NoteData near;
        near.index = 8;
        LevelManager::OnMidiUpdate.Invoke(near);
        EXPECT_TRUE(swing->isActive);
        EXPECT_EQ(swing->tmptargetRoadIndex, c.clamped);
        const float before = note->transform().localPosition().x;
        RunFrames(6);
        EXPECT_EQ(note->transform().localPosition().x != before, c.moves);
        engine::Object::Destroy(&swing->gameObject());
        // Destruction takes effect with the next frame. Without it the old swing would still be
        // there to answer the next case's state changes and song updates.
        RunFrames(1);
    }
}

// The road sets a note up before its tile wakes the note's copy.
TEST_F(NoteMotionTest, AMotionWokenAfterItsNoteWasSetUpTakesItsStartValue) {
    const glm::vec3 start{0.0f, 1.5f, 0.0f};
    // Each case adds one kind of motion to the object and reads back what it did, in units that
    // let both be compared with the same start value.
    const struct {
        const char* what;
        std::function<engine::Transform*(engine::GameObject&)> add;
        std::function<glm::vec3(const engine::Transform&)> read;
    } cases[] = {
        {"move",
         [&](engine::GameObject& object) {
             auto* move = object.AddComponent<NoteMovement>();
             move->applyInitValue = true;
             move->startValue = start;
             return &object.transform();
         },
         [](const engine::Transform& t) { return t.localPosition(); }},
        {"turn",
         [&](engine::GameObject& object) {
             auto* turn = object.AddComponent<NoteRotateComponent>();
             turn->applyInitValue = true;
             // As an angle 1.5 is scaled to 30 degrees; the reader divides by 20 again.
             turn->startValue = start * 20.0f;
             turn->_transform = &object;
             return &object.transform();
         },
         [](const engine::Transform& t) { return t.localEulerAngles() / 20.0f; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::GameObject* tile = engine::GameObject::Create("tile");
        tile->SetActive(false);
        engine::GameObject* object = engine::GameObject::Create("held", &tile->transform());
        auto* held = object->AddComponent<NoteComponent>();
        engine::Transform* moved = c.add(*object);
        // The tile is still off, so the motion has not woken and can't act on this change. It has
        // to take its start value when the tile is switched on.
        held->SetState(ObjectState::Init);
        tile->SetActive(true);
        const glm::vec3 got = c.read(*moved);
        EXPECT_NEAR(got.x, start.x, 1e-3f);
        EXPECT_NEAR(got.y, start.y, 1e-3f);
        EXPECT_NEAR(got.z, start.z, 1e-3f);
    }
}

TEST_F(NoteMotionTest, ActionByStateRaisesOnItsStateOnly) {
    auto* byState = engine::GameObject::Create("fx", &note->transform())->AddComponent<NoteActionByState>();
    byState->applyState = ObjectState::Collected;
    int raised = 0;
    byState->action.AddForever([&raised] { ++raised; });
    // Not the awaited state, so it must add nothing; a count of 2 at the end would mean that every
    // change raises the action.
    note->SetState(ObjectState::DoAction);
    note->SetState(ObjectState::Collected);
    EXPECT_EQ(raised, 1);
}

}  // namespace
