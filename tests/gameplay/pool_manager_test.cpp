/*
 * Checks how PoolManager sizes, fills, hands out and removes the object pools of a level. MapOf
 * turns short plans into a LevelMap, and CalculatePool, or PlanPools followed by FillPools, counts
 * the keys found within a time window and fills ObjectPool to match. The tests then read poolSizes
 * and the pool's own counts. ObjectPool is reached through static calls, so tests that loop over
 * several pool set-ups clear the pools before each one.
 */
#include "tests/gameplay/RoadScene.h"
#include "tests/support/GameTest.h"

#include "platform/physics/Physics.h"

#include <cstring>
#include <memory>

namespace {

constexpr TileType Plain = TileType::Tile_Si_N_So;

// One segment of a test level. Its tiles are all plain and share the same element, and zero tiles
// gives a segment without pieces.
struct SegmentPlan {
    float atTime = 0.0f;
    int tiles = 1;
    NoteObjectType element = NoElement;
};

// Segments of plain square tiles, five to a piece.
std::unique_ptr<LevelMap> MapOf(const std::vector<SegmentPlan>& plans) {
    auto map = std::make_unique<LevelMap>();
    map->speed = 10.0f;
    int index = 0;
    for (const SegmentPlan& plan : plans) {
        auto segment = std::make_unique<RoadSegmentData>();
        segment->index = ++index;
        segment->atTime = segment->startTime = segment->endTime = plan.atTime;
        // The outer loop has no step of its own because the inner one advances made. Seven tiles
        // give a full piece of five and a second one with lanes 0 and 1 filled; the remaining
        // lanes stay null, so readers must check for that.
        for (int made = 0; made < plan.tiles;) {
            auto piece = std::make_unique<RoadPieceData>();
            for (int lane = 0; lane < 5 && made < plan.tiles; ++lane, ++made) {
                auto tile = std::make_unique<TileData>(lane, segment->index);
                tile->SetTileType(Plain);
                tile->element = plan.element;
                piece->tiles[static_cast<std::size_t>(lane)] = std::move(tile);
            }
            segment->pieceDatas.push_back(std::move(piece));
        }
        map->roadDatas.push_back(std::move(segment));
    }
    return map;
}

class PoolManagerTest : public GameTest {
protected:
    RoadScene scene;

    // Physics is installed before the scene is built, so it is there for whatever the build
    // creates. One frame then runs before the test body starts.
    void SetUp() override {
        GameTest::SetUp();
        engine::Physics::Install();
        scene.Build();
        RunFrames(1);
    }

    engine::GameObject* PlainTemplate() const { return scene.pools->GetTileTemplateBySize(TileData()); }
    // The first entry of tileObjectDatas is the template that the plain tiles of MapOf are pooled
    // under.
    engine::GameObject* TileTemplate() const { return scene.pools->tileObjectDatas.data[0].template_.Get(); }
};

// The number of tiles in the dense segment, the multiplier for their pool and the size that should
// come out.
struct SizeCase {
    int visible;
    float factor;
    int expectedSize;
};

TEST_F(PoolManagerTest, PoolSizeFollowsTheDensestWindowWithItsCapAndFactor) {
    // A hundred tiles are still pooled in full, but 101 drops to 80 instead of being held at 100.
    // With the factor, 7 * 1.5 = 10.5 becomes 11.
    const std::vector<SizeCase> cases{{100, 1.0f, 100}, {101, 1.0f, 80}, {7, 1.5f, 11}, {1, 1.0f, 1}};
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.visible);
        // Both calls are needed so that no object from the case before is counted in this one.
        scene.pools->ClearPool();
        ObjectPool::RemovePool(TileTemplate());
        scene.pools->multiplyPoolType = {Plain};
        scene.pools->multiplyPoolCount = c.factor;
        // The dense segment sits apart from a single tile far behind.
        const auto map = MapOf({{0.0f, 1}, {100.0f, c.visible}});
        scene.pools->CalculatePool(*map, 3.0f);
        EXPECT_EQ(scene.pools->poolSizes[PoolManager::GetTilePoolId(Plain)], c.expectedSize);
        // The pool holds two objects more than the computed size; poolSizes itself leaves them
        // out.
        EXPECT_EQ(ObjectPool::CountPooled(TileTemplate()), c.expectedSize + 2);
    }
}

TEST_F(PoolManagerTest, WindowEndsAtTheFirstLaterSegment) {
    // The third segment falls back inside the first window but is not counted.
    const auto map = MapOf({{0.0f, 2}, {10.0f, 0}, {1.0f, 2}});
    scene.pools->CalculatePool(*map, 3.0f);
    // The window from 0 s reaches to 3 s and stops at the segment at 10 s, although the next one
    // lies at 1 s. Skipping over the late segment instead of stopping would give 2 + 2 = 4.
    EXPECT_EQ(scene.pools->poolSizes[PoolManager::GetTilePoolId(Plain)], 2);
}

TEST_F(PoolManagerTest, KeysOfTilesElementsRendersAndFacesAreCountedTogether) {
    const auto map = MapOf({{0.0f, 3, NoteObjectType::X1D}});
    scene.pools->CalculatePool(*map, 3.0f);
    // Four kinds of key share this one map, so their number ranges must not overlap. Three tiles
    // add three to each kind, and an element's key here is its enum value.
    const auto& sizes = scene.pools->poolSizes;
    EXPECT_EQ(sizes.at(PoolManager::GetTilePoolId(Plain)), 3);
    EXPECT_EQ(sizes.at(static_cast<int>(NoteObjectType::X1D)), 3);
    EXPECT_EQ(sizes.at(50010), 3);
    EXPECT_EQ(sizes.at(60000), 3);
    // The plain face has no template: counted, never pooled.
    EXPECT_EQ(scene.pools->templatesInLevel.count(60000), 0u);
}

TEST_F(PoolManagerTest, StarsArePooledActiveAndOtherElementsInactive) {
    // The two elements lie 50 s apart, and both get a pool because the whole level is counted, not
    // just its first window.
    const auto map = MapOf({{0.0f, 1, NoteObjectType::X1Star}, {50.0f, 1, NoteObjectType::X1D}});
    scene.pools->CalculatePool(*map, 3.0f);
    const auto starTemplate = scene.pools->GetElementTemplate(NoteObjectType::X1Star);
    const auto diamondTemplate = scene.pools->GetElementTemplate(NoteObjectType::X1D);
    for (engine::GameObject* star : ObjectPool::GetPooled(starTemplate)) EXPECT_TRUE(star->activeSelf());
    for (engine::GameObject* diamond : ObjectPool::GetPooled(diamondTemplate)) EXPECT_FALSE(diamond->activeSelf());
}

TEST_F(PoolManagerTest, FillingInBatchesMakesNoMoreThanTheBudgetAndEndsWithThePoolsOfOneGo) {
    const auto map = MapOf({{0.0f, 7, NoteObjectType::X1Star}});
    // PlanPools does the counting and registering and FillPools the creating, so the cost of
    // instantiation can be spread over several calls.
    scene.pools->PlanPools(*map, 3.0f);
    engine::GameObject* star = scene.pools->GetElementTemplate(NoteObjectType::X1Star);
    // Registered at once, so that spawning finds them, but still empty.
    EXPECT_TRUE(ObjectPool::IsRegistered(TileTemplate()));
    EXPECT_EQ(ObjectPool::CountPooled(TileTemplate()), 0);
    int batches = 0;
    // FillPools returns true while work remains, so the loop calls it until it says otherwise. The
    // tile and star pools alone need 2 * (7 + 2) = 18 objects, at least five batches of four.
    for (bool more = true; more; ++batches) {
        // instantiateCount is a running total, so the cost of one batch is the difference across
        // the call.
        const int before = ObjectPool::instantiateCount;
        more = scene.pools->FillPools(4);
        EXPECT_LE(ObjectPool::instantiateCount - before, 4);
        ASSERT_LT(batches, 100) << "filling never ends";
    }
    EXPECT_GT(batches, 1);
    EXPECT_TRUE(scene.pools->PoolsFilled());
    EXPECT_EQ(ObjectPool::CountPooled(TileTemplate()), 7 + 2);
    EXPECT_EQ(ObjectPool::CountPooled(star), 7 + 2);
    // Filling in batches must also keep the active state of a one-go fill: stars switched on,
    // tiles switched off.
    for (engine::GameObject* made : ObjectPool::GetPooled(star)) EXPECT_TRUE(made->activeSelf());
    for (engine::GameObject* made : ObjectPool::GetPooled(TileTemplate())) EXPECT_FALSE(made->activeSelf());
}

TEST_F(PoolManagerTest, EmptyLevelCreatesNoLevelPools) {
    const LevelMap empty;
    scene.pools->CalculatePool(empty, 3.0f);
    EXPECT_TRUE(scene.pools->templatesInLevel.empty());
    // With no tiles there are no keys, so not even the template's registration is made.
    EXPECT_FALSE(ObjectPool::IsRegistered(TileTemplate()));
}

TEST_F(PoolManagerTest, IdleRemovesTheLevelPoolsAndKeepsTheFixedOnes) {
    const auto map = MapOf({{0.0f, 2}});
    scene.pools->CalculatePool(*map, 3.0f);
    TileData tile(0, 1);
    tile.SetTileType(Plain);
    // The first call shows that the pool can hand out a tile. After Idle the same request returns
    // null, which callers must expect once the level's pools are gone.
    EXPECT_NE(scene.pools->GetRoadTile(tile), nullptr);
    GameStateManager::Idle();
    EXPECT_EQ(scene.pools->GetRoadTile(tile), nullptr);
    EXPECT_TRUE(ObjectPool::IsRegistered(scene.pools->roadSegmentTemplate.Get()));
    // The road segment pool does not depend on the level, so it keeps its ten objects through the
    // change to Idle.
    EXPECT_EQ(ObjectPool::CountPooled(scene.pools->roadSegmentTemplate.Get()), 10);
}

// More keys than are looked up at a time, element X1S's key zero among them,
// each met again after the others: every one keeps its own count.
TEST_F(PoolManagerTest, EveryKeyOfAManyKeyedLevelIsCountedOnItsOwn) {
    const std::vector<NoteObjectType> elements{NoteObjectType::X1S, NoteObjectType::X1,  NoteObjectType::X1F,
                                               NoteObjectType::X1E, NoteObjectType::X2S, NoteObjectType::X2,
                                               NoteObjectType::X2F, NoteObjectType::X2E, NoteObjectType::X4S,
                                               NoteObjectType::X4,  NoteObjectType::X1D};
    const int rounds = 3;
    // Eleven elements in three rounds make 33 tiles in a single segment, so they all fall within
    // one window.
    const auto map = MapOf({{0.0f, static_cast<int>(elements.size()) * rounds}});
    std::size_t next = 0;
    for (const auto& piece : map->roadDatas[0]->pieceDatas) {
        for (const auto& tile : piece->tiles) {
            // The counter moves on for real tiles alone, since the last piece has two empty lanes.
            // Taking the elements in turn means that one comes back after the ten others, so a
            // count lost in between would end below three.
            if (tile) tile->element = elements[next++ % elements.size()];
        }
    }
    scene.pools->CalculatePool(*map, 3.0f);
    const auto& sizes = scene.pools->poolSizes;
    for (const NoteObjectType element : elements) {
        SCOPED_TRACE(static_cast<int>(element));
        EXPECT_EQ(sizes.at(PoolManager::GetElementPoolId(element)), rounds);
    }
    EXPECT_EQ(sizes.at(PoolManager::GetTilePoolId(Plain)), static_cast<int>(elements.size()) * rounds);
}

// Comparing bytes is stricter than ==: 0.0 and -0.0 count as different, and a difference in the
// last bit shows. It suits a check that two routes do the same arithmetic.
bool SameBits(const glm::vec3& a, const glm::vec3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SameBits(const glm::quat& a, const glm::quat& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// One way in which the shortcut could differ from the long route: the piece's rotation or scale, a
// render end moved off its tile, or pooled objects that are already active.
struct CarryCase {
    const char* what;
    glm::quat pieceRotation;
    glm::vec3 pieceScale;
    glm::vec3 renderOffset;
    bool poolActive;
};

// Taken straight under its piece or carried there from the root keeping its
// world placement, a held tile and its render end placed alike, to the bit.
TEST_F(PoolManagerTest, HeldTileTakenUnderItsPieceIsPlacedAsIfCarriedFromTheRoot) {
    // glm's constructor takes w first, so this is the identity rotation.
    const glm::quat none(1.0f, 0.0f, 0.0f, 0.0f);
    const glm::quat turned = engine::Transform::EulerToQuat(glm::vec3(0.0f, 30.0f, 0.0f));
    const std::vector<CarryCase> cases{
        {"plain piece", none, glm::vec3(1.0f), glm::vec3(0.0f), false},
        {"turned piece", turned, glm::vec3(1.0f), glm::vec3(0.0f), false},
        {"scaled piece", none, glm::vec3(2.0f), glm::vec3(0.0f), false},
        {"render moved off the tile", none, glm::vec3(1.0f), glm::vec3(0.0f, -3.0f, 0.5f), false},
        {"pool holds them switched on", none, glm::vec3(1.0f), glm::vec3(0.0f), true},
    };
    // Two tiles give a pool of 2 + 2 = 4, enough for the carried tile and the taken one.
    const auto map = MapOf({{0.0f, 2}});
    TileData data(0, 1);
    data.SetTileType(Plain);
    const glm::vec3 at(1.5f, 2.0f, 7.25f);
    for (const CarryCase& c : cases) {
        SCOPED_TRACE(c.what);
        // New pools for each case drop the offsets and active flags set by the one before, and
        // keep CountSpawned at this case's two tiles.
        scene.pools->ClearPool();
        scene.pools->CalculatePool(*map, 3.0f);
        engine::GameObject* tileTemplate = scene.pools->GetTileTemplateBySize(data);
        engine::GameObject* renderTemplate = scene.pools->GetTileRenderTemplate(data);
        // All free objects are changed alike, since the test does not control which of them the
        // pool hands out.
        for (engine::GameObject* free : ObjectPool::GetPooled(tileTemplate)) {
            free->SetActive(c.poolActive);
            free->transform().Find(RoadTile::RenderName)->SetLocalPosition(c.renderOffset);
        }
        for (engine::GameObject* free : ObjectPool::GetPooled(renderTemplate)) free->SetActive(c.poolActive);
        engine::GameObject* piece = engine::GameObject::Create("Piece");
        piece->transform().SetPosition(glm::vec3(3.0f, -1.0f, 20.0f));
        piece->transform().SetLocalRotation(c.pieceRotation);
        piece->transform().SetLocalScale(c.pieceScale);
        engine::GameObject* carried = scene.pools->GetRoadTileHeld(data);
        ASSERT_NE(carried, nullptr);
        // True keeps the world placement, so the local values are worked out from the piece: under
        // a scale of 2, a tile of world scale 1 gets a local scale of 0.5. The direct route below
        // must reach the same bits.
        carried->transform().SetParent(&piece->transform(), true);
        engine::GameObject* taken = scene.pools->GetRoadTileHeld(data, piece->transform());
        ASSERT_NE(taken, nullptr);
        ASSERT_NE(taken, carried);
        // Both tiles get the same world position after parenting, as local positions could not be
        // compared otherwise.
        for (engine::GameObject* tile : {carried, taken}) tile->transform().SetPosition(at);
        EXPECT_EQ(taken->transform().parent(), &piece->transform());
        EXPECT_TRUE(SameBits(taken->transform().localPosition(), carried->transform().localPosition()));
        EXPECT_TRUE(SameBits(taken->transform().localRotation(), carried->transform().localRotation()));
        EXPECT_TRUE(SameBits(taken->transform().localScale(), carried->transform().localScale()));
        const RoadTile& want = *carried->GetComponent<RoadTile>();
        const RoadTile& got = *taken->GetComponent<RoadTile>();
        ASSERT_EQ(got.renderObjects.size(), want.renderObjects.size());
        ASSERT_FALSE(got.renderObjects.empty());
        for (std::size_t i = 0; i < got.renderObjects.size(); ++i) {
            const engine::Transform& mine = got.renderObjects[i]->transform();
            const engine::Transform& theirs = want.renderObjects[i]->transform();
            // The render object must hang under its own tile's render end. Equal local values
            // would not reveal one attached to the wrong parent.
            EXPECT_EQ(mine.parent(), &got.renderTransform());
            EXPECT_TRUE(SameBits(mine.localPosition(), theirs.localPosition()));
            EXPECT_TRUE(SameBits(mine.localRotation(), theirs.localRotation()));
            EXPECT_TRUE(SameBits(mine.localScale(), theirs.localScale()));
            EXPECT_EQ(mine.gameObject().activeSelf(), theirs.gameObject().activeSelf());
        }
        EXPECT_EQ(taken->activeSelf(), carried->activeSelf());
        EXPECT_EQ(ObjectPool::CountSpawned(tileTemplate), 2);
    }
}

// One tile and the face key it should get. The segment's position is part of it because the same
// move can give different faces at the start and in the middle.
struct FaceCase {
    const char* what;
    MoveType move;
    TileActionType action;
    NoteObjectType element;
    SegmentPosition segmentPosition;
    int expected;
};

TEST_F(PoolManagerTest, FaceKeyFollowsTheFirstRuleThatApplies) {
    // The first three cases use Jump, which alone gives 60002, so they show that the trap, forward
    // and XN0 rules are applied before the move is looked at. A trap gives -1 instead of a face
    // key. Run falls back to 60000 except at a segment's start, where it gets the jump's 60002.
    const std::vector<FaceCase> cases{
        {"trap", MoveType::Jump, TileActionType::Trap, NoElement, SegmentPosition::Mid, -1},
        {"forward", MoveType::Jump, TileActionType::MoveForward, NoElement, SegmentPosition::Mid, 60001},
        {"xn0", MoveType::Jump, TileActionType::None, NoteObjectType::XN0, SegmentPosition::Mid, 60000},
        {"jump", MoveType::Jump, TileActionType::None, NoElement, SegmentPosition::Mid, 60002},
        {"run at start", MoveType::Run, TileActionType::None, NoElement, SegmentPosition::Start, 60002},
        {"run mid", MoveType::Run, TileActionType::None, NoElement, SegmentPosition::Mid, 60000},
    };
    for (const FaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto map = MapOf({{0.0f, 1}});
        // The position is set on the segment and not on the tile, so GetTileFaceID needs the map
        // as well as the tile to find it.
        map->roadDatas[0]->segmentPosition = c.segmentPosition;
        TileData& tile = *map->roadDatas[0]->pieceDatas[0]->tiles[0];
        tile.moveType = c.move;
        tile.tileAction.type = c.action;
        tile.element = c.element;
        EXPECT_EQ(PoolManager::GetTileFaceID(tile, *map), c.expected);
    }
}

}  // namespace
