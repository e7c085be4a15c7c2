/*
 * Hits notes, alone or mounted on a road tile, and checks what the tile hears, what becomes of the
 * note and which colliders still answer. A note is spawned from its pool, linked to its tile in
 * both directions and only then set to Init. Hits and state changes on the note are passed on to
 * the tile, whose listener writes them to a list shared by the whole fixture. Further tests cover
 * the tile's own box: its size, whether it is solid, and whether physics queries and copies meet
 * the right collider.
 */
#include "tests/gameplay/RoadScene.h"
#include "tests/support/GameTest.h"

#include "platform/physics/Physics.h"

#include <array>
#include <functional>
#include <span>
#include <utility>

namespace {

class NoteComponentTest : public GameTest {
protected:
    RoadScene scene;
    // States heard from tiles made by MakeTile, in order of arrival. The list does not tell tiles
    // apart, so tests that read it make a single tile.
    std::vector<int> tileStates;

    void SetUp() override {
        GameTest::SetUp();
        engine::Physics::Install();
        scene.Build();
        RunFrames(1);
    }

    // Copies the first tile template directly, without a pool. The listener is added for good and
    // holds the fixture, so it records from the tile's creation on.
    RoadTile* MakeTile() {
        auto* tile = engine::GameObject::Instantiate(*scene.pools->tileObjectDatas.data[0].template_)
                         ->GetComponent<RoadTile>();
        tile->OnStateChanged.AddForever([this](std::int32_t state) { tileStates.push_back(state); });
        return tile;
    }

    // With a null tile the note stands alone, where the overlap test finds it around the origin.
    NoteComponent* MakeNote(RoadTile* tile, NoteObjectType type = NoteObjectType::X1D) {
        engine::GameObject* templ = scene.pools->GetElementTemplate(type);
        // The pool has to exist before Spawn. This runs for each note made, so one test may call
        // it several times with the same template.
        ObjectPool::CreatePool(templ, 0, false);
        auto* note = ObjectPool::Spawn(templ)->GetComponent<NoteComponent>();
        if (tile != nullptr) {
            // Both directions are set: the note reaches the tile through tileHolder, and the
            // tile's own link is what death must clear.
            note->tileHolder = tile;
            tile->note = note;
            note->transform().SetParent(&tile->renderTransform(), false);
        }
        // Comes after the links are made. Init must not reach the tile's listener: the first hit
        // test expects exactly two entries without clearing the list.
        note->SetState(ObjectState::Init);
        return note;
    }
};

TEST_F(NoteComponentTest, HitAnnouncesToTheTileThenDiesDetachedAndRecyclesAfterTwentySeconds) {
    RoadTile* tile = MakeTile();
    NoteComponent* note = MakeNote(tile);
    note->HitTaken(glm::vec3(0.0f), 0, 1.0f, ObjectState::DoActionNormalLeft);
    // The hit's own state comes first and Die second; the tile has to hear both although the death
    // then cuts the link.
    EXPECT_EQ(tileStates, (std::vector<int>{static_cast<int>(ObjectState::DoActionNormalLeft),
                                            static_cast<int>(ObjectState::Die)}));
    EXPECT_TRUE(note->isDestroy());
    EXPECT_EQ(tile->note.Get(), nullptr);
    EXPECT_EQ(note->transform().parent(), nullptr);
    EXPECT_FALSE(note->boxCollider()->enabled());
    // The two waits straddle the limit: still spawned at 19.5 s, back in the pool by 20.5 s.
    RunSeconds(19.5);
    EXPECT_TRUE(ObjectPool::IsSpawned(&note->gameObject()));
    RunSeconds(1.0);
    EXPECT_FALSE(ObjectPool::IsSpawned(&note->gameObject()));
}

TEST_F(NoteComponentTest, DeadNotesNeverFillTheContactSlotsBeforeALiveOne) {
    // Two dead notes are as many as the result array has slots. If their colliders still answered,
    // they could fill it and hide the live note made after them.
    for (int i = 0; i < 2; ++i) MakeNote(nullptr)->SetState(ObjectState::Die);
    NoteComponent* live = MakeNote(nullptr);
    std::array<engine::Collider*, 2> found{};
    const int count = engine::Physics::OverlapSphere(glm::vec3(0.0f), 0.5f, std::span<engine::Collider*>(found));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(found[0], live->boxCollider());
}

TEST_F(NoteComponentTest, SecondHitPointSurvivesAtPreAction) {
    NoteComponent* note = MakeNote(MakeTile());
    note->HP = 2.0f;
    // The hit takes 1 from an HP of 2. As 1 is left, the note goes to PreAction and can be hit
    // again instead of dying.
    note->HitTaken(glm::vec3(0.0f), 0, 1.0f, ObjectState::DoActionPerfectLeft);
    EXPECT_EQ(note->State(), ObjectState::PreAction);
    EXPECT_FLOAT_EQ(note->HP, 1.0f);
    EXPECT_FALSE(note->isDestroy());
}

TEST_F(NoteComponentTest, NeverDyingNoteForwardsDeathButStaysUsable) {
    RoadTile* tile = MakeTile();
    NoteComponent* note = MakeNote(tile);
    // Die still goes out to the tile, but the note itself is not marked destroyed and keeps its
    // collider enabled.
    note->noteNeverDie = true;
    note->SetState(ObjectState::Die);
    EXPECT_EQ(tileStates.back(), static_cast<int>(ObjectState::Die));
    EXPECT_FALSE(note->isDestroy());
    EXPECT_TRUE(note->boxCollider()->enabled());
}

TEST_F(NoteComponentTest, WithoutFeedbackTheTileIsLeftAlone) {
    RoadTile* tile = MakeTile();
    NoteComponent* note = MakeNote(tile);
    // Drops anything heard during set-up, so an empty list at the end speaks for the hit alone.
    tileStates.clear();
    // The flag silences more than Die: the hit's own state does not reach the tile either.
    note->feedBackDieState = false;
    note->HitTaken(glm::vec3(0.0f), 0, 1.0f, ObjectState::DoActionNormalLeft);
    EXPECT_TRUE(tileStates.empty());
}

TEST_F(NoteComponentTest, TileSizeAndSolidityFollowItsRecord) {
    struct Case {
        const char* what;
        MoveType move;
        TileActionType action;
        bool hideRender;
        bool solid;
    };
    // Each of the last three rows changes one thing from the solid first row, and that alone is
    // enough to make the tile not solid.
    const std::vector<Case> cases{{"run", MoveType::Run, TileActionType::None, false, true},
                                  {"trap", MoveType::Run, TileActionType::Trap, false, false},
                                  {"cross jump", MoveType::CrossJump, TileActionType::None, false, false},
                                  {"hidden", MoveType::Run, TileActionType::None, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RoadTile* tile = MakeTile();
        TileData data;
        data.moveType = c.move;
        data.tileAction.type = c.action;
        data.isHideRender = c.hideRender;
        tile->data = &data;
        // Applies the record as well as the size, so data has to be set first. The second
        // component, 3.5, is the length and lands in the box's z; the size is set even when the
        // box is disabled.
        tile->SetSize(glm::vec2(2.0f, 3.5f), false);
        EXPECT_EQ(tile->boxCollider()->enabled(), c.solid);
        EXPECT_FLOAT_EQ(tile->boxCollider()->size().x, 2.0f);
        EXPECT_FLOAT_EQ(tile->boxCollider()->size().z, 3.5f);
        // The tile outlives this pass but the record is local to it, so the pointer is cleared
        // before the record goes away.
        tile->data = nullptr;
    }
}

// A reused tile is told its size again, mostly the one it had: switched off
// and on as its pool does, it is met over its latest width every time.
TEST_F(NoteComponentTest, AResizedTileIsMetOverItsLatestWidth) {
    RoadTile* tile = MakeTile();
    // Probing at the box's own height leaves the width to decide. A box 2 wide reaches x 1.0 and
    // covers 0.8; one 1 wide ends at 0.5, beyond the probe's 0.05 radius.
    const float y = tile->boxCollider()->center().y;
    // Inside a two-lane tile, outside a one-lane one.
    const glm::vec3 probe(0.8f, y, 0.0f);
    // The sequence shrinks, repeats, grows, repeats and shrinks again, so both a changed and an
    // unchanged size are met after switching back on.
    for (const float width : {2.0f, 1.0f, 1.0f, 2.0f, 2.0f, 1.0f}) {
        SCOPED_TRACE(width);
        tile->gameObject().SetActive(false);
        // The size is given while the tile is inactive, so the query after reactivation must not
        // meet a box left from the earlier width.
        tile->SetSize(glm::vec2(width, 3.5f), false);
        tile->gameObject().SetActive(true);
        std::array<engine::Collider*, 2> found{};
        const int count = engine::Physics::OverlapSphere(probe, 0.05f, std::span<engine::Collider*>(found));
        EXPECT_EQ(count, width > 1.5f ? 1 : 0);
    }
}

// The collider a note or tile keeps asking for is the one its object holds
// now: a copy has its own, and a replaced one is not used again.
TEST_F(NoteComponentTest, NotesAndTilesMeetTheColliderTheirObjectHoldsNow) {
    NoteComponent* note = MakeNote(nullptr);
    RoadTile* tile = MakeTile();
    // Wrapping the getter lets notes and tiles go through the same steps.
    const std::vector<std::pair<const char*, std::function<engine::BoxCollider*()>>> asked{
        {"note", [note] { return note->boxCollider(); }}, {"tile", [tile] { return tile->boxCollider(); }}};
    for (const auto& [what, ask] : asked) {
        SCOPED_TRACE(what);
        engine::BoxCollider* first = ask();
        ASSERT_NE(first, nullptr);
        engine::GameObject& object = first->gameObject();
        engine::GameObject* copy = engine::GameObject::Instantiate(object);
        engine::BoxCollider* own = copy->GetComponent<engine::BoxCollider>();
        const NoteComponent* copiedNote = copy->GetComponent<NoteComponent>();
        const RoadTile* copiedTile = copy->GetComponent<RoadTile>();
        // The copy is made after the original was asked, so a collider pointer remembered by the
        // original and copied with it would fail here.
        EXPECT_EQ(copiedNote ? copiedNote->boxCollider() : copiedTile->boxCollider(), own);
        engine::Object::DestroyImmediate(first);
        // A destroyed collider must be reported as null, not as a stale pointer, and the one added
        // next must be picked up without any further call.
        EXPECT_EQ(ask(), nullptr);
        auto* second = object.AddComponent<engine::BoxCollider>();
        EXPECT_EQ(ask(), second);
    }
    // By now the note holds the replacement collider, so this shows that switching collisions acts
    // on the current one.
    note->EnableCollition(false);
    EXPECT_FALSE(note->boxCollider()->enabled());
}

}  // namespace
