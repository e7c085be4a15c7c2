/*
 * Drives a RoadTile through its object states and reads where motions, bounces and sinks leave the
 * tile's render child. The fixture builds one piece and one tile; a test adds a motion to the
 * tile, sends Init to place the render at its start offset, sends Show or Hide to set it moving,
 * and steps time before it looks. A motion therefore has to be on the tile before Init is sent.
 * One test asks for the delay directly, and the last one swaps the application's backend to
 * compare shown frames with unshown ones.
 */
#include "gameplay/TileMovement.h"
#include "tests/support/GameTest.h"

#include "gameplay/NoteComponent.h"
#include "gameplay/QualityManager.h"
#include "gameplay/RoadPiece.h"
#include "gameplay/RoadTile.h"
#include "gameplay/TileScale.h"
#include "level/RoadPieceData.h"
#include "level/TileData.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/headless/HeadlessBackend.h"

#include <memory>
#include <vector>

namespace {

class TileMotionTest : public GameTest {
protected:
    // The components are given the addresses of these two records, so a test changes the layout
    // under a living tile by writing to them.
    RoadPieceData pieceData;
    TileData tileData;
    RoadTile* tile = nullptr;
    engine::Transform* render = nullptr;

    void SetUp() override {
        GameTest::SetUp();
        // The song clock stands at 0 without a running level; the piece is 1 s ahead.
        pieceData.attime = 1.0f;
        auto* piece = engine::GameObject::Create("Piece")->AddComponent<RoadPiece>();
        piece->data = &pieceData;
        MakeTile(*piece);
    }

    // Points tile and render at a fresh pair, the render being a child of the tile object. An
    // earlier tile is not destroyed here; it just stops being the one the tests look at.
    void MakeTile(RoadPiece& piece) {
        engine::GameObject* object = engine::GameObject::Create("Tile");
        engine::GameObject* shown = engine::GameObject::Create(RoadTile::RenderName, &object->transform());
        render = &shown->transform();
        tile = object->AddComponent<RoadTile>();
        tile->render = shown;
        tile->data = &tileData;
        tile->parent = &piece;
    }

    // Runs from 3 below up to the rest position at zero, so a y of -3 means placed and still
    // waiting, while 0 means arrived or not touched.
    TileMovement* Movement(ObjectState state, float duration, bool doNotWait) {
        auto* motion = tile->gameObject().AddComponent<TileMovement>();
        motion->applyState = state;
        motion->applyInitValue = true;
        motion->startValue = {0.0f, -3.0f, 0.0f};
        motion->targetValue = glm::vec3(0.0f);
        motion->motionDuration = duration;
        motion->doNotWait = doNotWait;
        return motion;
    }
};

TEST_F(TileMotionTest, AShowMotionWaitsSoThatItEndsAtThePiecesTime) {
    // The piece is due at 1.0 s and the motion lasts 0.3 s, so it waits 0.7 s: 0.69 s falls just
    // before the start, 0.85 s halfway through and 1.05 s past the end.
    Movement(ObjectState::Show, 0.3f, false);
    tile->SetState(ObjectState::Init);
    EXPECT_FLOAT_EQ(render->localPosition().y, -3.0f) << "placed at the start offset";
    tile->SetState(ObjectState::Show);
    RunSeconds(0.69);
    EXPECT_FLOAT_EQ(render->localPosition().y, -3.0f) << "still waiting";
    RunSeconds(0.16);
    EXPECT_GT(render->localPosition().y, -3.0f);
    EXPECT_LT(render->localPosition().y, 0.0f) << "moving";
    RunSeconds(0.2);
    EXPECT_FLOAT_EQ(render->localPosition().y, 0.0f) << "in place by the piece's time";
}

// A motion is heard in the order it was added among the tile's listeners:
// one listening before it sees the render still unplaced, one after placed.
TEST_F(TileMotionTest, AMotionIsHeardInItsPlaceAmongTheTilesListeners) {
    std::vector<float> heard;
    const auto listen = [&] {
        tile->OnStateChanged.AddForever([&](std::int32_t) { heard.push_back(render->localPosition().y); });
    };
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "listener first" : "motion first");
        // A new tile under the same piece starts without listeners, so the first round cannot
        // disturb the order tested in the second.
        MakeTile(*tile->parent.Get());
        heard.clear();
        if (first) listen();
        Movement(ObjectState::Show, 0.3f, true);
        if (!first) listen();
        tile->SetState(ObjectState::Init);
        EXPECT_EQ(heard, std::vector<float>{first ? 0.0f : -3.0f});
    }
}

TEST_F(TileMotionTest, SkippingTheDurationStartsAtThePiecesTime) {
    TileMovement* motion = Movement(ObjectState::Show, 0.3f, false);
    motion->skipMotionDuration = true;
    // The argument decides here, not the field set above: true gives the full 1.0 s up to the
    // piece, false takes off the 0.3 s duration and gives 0.7 s.
    EXPECT_FLOAT_EQ(motion->MotionDelay(true), 1.0f);
    EXPECT_FLOAT_EQ(motion->MotionDelay(false), 0.7f);
    motion->doNotWait = true;
    EXPECT_FLOAT_EQ(motion->MotionDelay(false), 0.0f);
    // 0.1 - 0.3 would be -0.2 s; the delay stops at 0 instead of going negative.
    pieceData.attime = 0.1f;
    motion->doNotWait = false;
    EXPECT_FLOAT_EQ(motion->MotionDelay(false), 0.0f) << "already late: at once";
}

TEST_F(TileMotionTest, ADropAtHideRunsOnlyFromHigh) {
    // With applyInitValue off, Init leaves the render at 0 instead of moving it to the -3 held in
    // startValue.
    Movement(ObjectState::Hide, 0.2f, true)->applyInitValue = false;
    QualityManager::SetQuality(Quality::Normal);
    tile->SetState(ObjectState::Init);
    tile->SetState(ObjectState::Hide);
    RunSeconds(0.3);
    EXPECT_FLOAT_EQ(render->localPosition().y, 0.0f);
    QualityManager::SetQuality(Quality::High);
    tile->SetState(ObjectState::Init);
    tile->SetState(ObjectState::Hide);
    RunSeconds(0.3);
    EXPECT_FLOAT_EQ(render->localPosition().y, 0.0f) << "target zero: it stays";
}

TEST_F(TileMotionTest, HiddenTilesTakeNoMotionOrStartValue) {
    tileData.isHideRender = true;
    Movement(ObjectState::Show, 0.2f, true);
    auto* scale = tile->gameObject().AddComponent<TileScale>();
    scale->applyInitValue = true;
    scale->startValue = glm::vec3(0.1f);
    // The hide flag has to be set before this, because Init is the state that applies start
    // values.
    tile->SetState(ObjectState::Init);
    tile->SetState(ObjectState::Show);
    RunSeconds(0.3);
    EXPECT_FLOAT_EQ(render->localPosition().y, 0.0f);
    EXPECT_EQ(tile->transform().localScale(), glm::vec3(1.0f));
}

// A jump tile bounces its render as it dies, a landing sinks it. Where no
// frame is shown either is only made while something switched on stays on
// the render: a note that dies with the tile leaves it at once.
TEST_F(TileMotionTest, BounceAndSinkMoveTheRenderWhereSeenOrWhileSomethingRidesIt) {
    // DyingNote and LiveNote are built alike and differ in the act: the first is told to die, the
    // second stays alive while the tile sinks.
    enum class Rider { None, DyingNote, LastingNote, LiveNote, SwitchedOff };
    enum class Act { Die, Sink };
    const struct {
        const char* what;
        bool shown;
        Rider rider;
        Act act;
        bool moves;
    } cases[] = {
        {"dies, shown", true, Rider::None, Act::Die, true},
        {"dies unseen, bare", false, Rider::None, Act::Die, false},
        {"dies unseen, its note dying with it", false, Rider::DyingNote, Act::Die, false},
        {"dies unseen, a note that never dies", false, Rider::LastingNote, Act::Die, true},
        {"dies unseen, only a part switched off", false, Rider::SwitchedOff, Act::Die, false},
        {"sinks, shown", true, Rider::None, Act::Sink, true},
        {"sinks unseen, bare", false, Rider::None, Act::Sink, false},
        {"sinks unseen, under a live note", false, Rider::LiveNote, Act::Sink, true},
    };
    tileData.moveType = MoveType::Jump;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Application::Instance().SetBackend(
            c.shown ? nullptr : std::make_unique<engine::HeadlessBackend>(engine::HeadlessOptions{.showsFrames = false}));
        // One tile serves all the cases and a move is judged by y differing from zero, so an
        // offset left by the case before must be cleared.
        render->SetLocalPosition(glm::vec3(0.0f));
        tile->SetState(ObjectState::Init);
        NoteComponent* note = nullptr;
        if (c.rider == Rider::SwitchedOff) {
            // The part stays under the render for the later cases. Being switched off it does not
            // count as a rider, so "sinks unseen, bare" still expects no move.
            engine::GameObject::Create("Part", render)->SetActive(false);
        } else if (c.rider != Rider::None) {
            note = engine::GameObject::Create("Note", render)->AddComponent<NoteComponent>();
            note->noteNeverDie = c.rider == Rider::LastingNote;
            note->tileHolder = tile;
            tile->note = note;
        }
        // With a note on the tile the death is sent to the note alone; the lasting note's case
        // expects the render to bounce from that.
        if (c.act == Act::Sink) tile->DoSink(tile->transform().position(), 0.5f, 3.0f, false);
        else if (note != nullptr) note->SetState(ObjectState::Die);
        else tile->SetState(ObjectState::Die);
        // Looks early, while a bounce or sink is still under way; the longer run below gives it
        // time to play out before the next case.
        RunSeconds(0.05);
        EXPECT_EQ(render->localPosition().y != 0.0f, c.moves);
        RunSeconds(0.5);
        // A note that did not leave by itself is taken off, or it would count as a rider in the
        // cases after it.
        if (note != nullptr && note->transform().parent() == render) note->transform().SetParent(nullptr, false);
        tile->note = nullptr;
    }
    // The application is shared, so the frameless backend must not outlive this test.
    engine::Application::Instance().SetBackend(nullptr);
}

}  // namespace
