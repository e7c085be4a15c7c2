#include "tests/gameplay/RoadScene.h"
#include "tests/support/GameTest.h"

#include "platform/physics/Physics.h"

#include <memory>

namespace {

constexpr TileType Plain = TileType::Tile_Si_N_So;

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

    void SetUp() override {
        GameTest::SetUp();
        engine::Physics::Install();
        scene.Build();
        RunFrames(1);
    }

    engine::GameObject* PlainTemplate() const { return scene.pools->GetTileTemplateBySize(TileData()); }
    engine::GameObject* TileTemplate() const { return scene.pools->tileObjectDatas.data[0].template_.Get(); }
};

struct SizeCase {
    int visible;
    float factor;
    int expectedSize;
};

TEST_F(PoolManagerTest, PoolSizeFollowsTheDensestWindowWithItsCapAndFactor) {
    const std::vector<SizeCase> cases{{100, 1.0f, 100}, {101, 1.0f, 80}, {7, 1.5f, 11}, {1, 1.0f, 1}};
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.visible);
        scene.pools->ClearPool();
        ObjectPool::RemovePool(TileTemplate());
        scene.pools->multiplyPoolType = {Plain};
        scene.pools->multiplyPoolCount = c.factor;
        // The dense segment sits apart from a single tile far behind.
        const auto map = MapOf({{0.0f, 1}, {100.0f, c.visible}});
        scene.pools->CalculatePool(*map, 3.0f);
        EXPECT_EQ(scene.pools->poolSizes[PoolManager::GetTilePoolId(Plain)], c.expectedSize);
        EXPECT_EQ(ObjectPool::CountPooled(TileTemplate()), c.expectedSize + 2);
    }
}

TEST_F(PoolManagerTest, WindowEndsAtTheFirstLaterSegment) {
    // The third segment falls back inside the first window but is not counted.
    const auto map = MapOf({{0.0f, 2}, {10.0f, 0}, {1.0f, 2}});
    scene.pools->CalculatePool(*map, 3.0f);
    EXPECT_EQ(scene.pools->poolSizes[PoolManager::GetTilePoolId(Plain)], 2);
}

TEST_F(PoolManagerTest, KeysOfTilesElementsRendersAndFacesAreCountedTogether) {
    const auto map = MapOf({{0.0f, 3, NoteObjectType::X1D}});
    scene.pools->CalculatePool(*map, 3.0f);
    const auto& sizes = scene.pools->poolSizes;
    EXPECT_EQ(sizes.at(PoolManager::GetTilePoolId(Plain)), 3);
    EXPECT_EQ(sizes.at(static_cast<int>(NoteObjectType::X1D)), 3);
    EXPECT_EQ(sizes.at(50010), 3);
    EXPECT_EQ(sizes.at(60000), 3);
    // The plain face has no template: counted, never pooled.
    EXPECT_EQ(scene.pools->templatesInLevel.count(60000), 0u);
}

TEST_F(PoolManagerTest, StarsArePooledActiveAndOtherElementsInactive) {
    const auto map = MapOf({{0.0f, 1, NoteObjectType::X1Star}, {50.0f, 1, NoteObjectType::X1D}});
    scene.pools->CalculatePool(*map, 3.0f);
    const auto starTemplate = scene.pools->GetElementTemplate(NoteObjectType::X1Star);
    const auto diamondTemplate = scene.pools->GetElementTemplate(NoteObjectType::X1D);
    for (engine::GameObject* star : ObjectPool::GetPooled(starTemplate)) EXPECT_TRUE(star->activeSelf());
    for (engine::GameObject* diamond : ObjectPool::GetPooled(diamondTemplate)) EXPECT_FALSE(diamond->activeSelf());
}

TEST_F(PoolManagerTest, FillingInBatchesMakesNoMoreThanTheBudgetAndEndsWithThePoolsOfOneGo) {
    const auto map = MapOf({{0.0f, 7, NoteObjectType::X1Star}});
    scene.pools->PlanPools(*map, 3.0f);
    engine::GameObject* star = scene.pools->GetElementTemplate(NoteObjectType::X1Star);
    // Registered at once, so that spawning finds them, but still empty.
    EXPECT_TRUE(ObjectPool::IsRegistered(TileTemplate()));
    EXPECT_EQ(ObjectPool::CountPooled(TileTemplate()), 0);
    int batches = 0;
    for (bool more = true; more; ++batches) {
        const int before = ObjectPool::instantiateCount;
        more = scene.pools->FillPools(4);
        EXPECT_LE(ObjectPool::instantiateCount - before, 4);
        ASSERT_LT(batches, 100) << "filling never ends";
    }
    EXPECT_GT(batches, 1);
    EXPECT_TRUE(scene.pools->PoolsFilled());
    EXPECT_EQ(ObjectPool::CountPooled(TileTemplate()), 7 + 2);
    EXPECT_EQ(ObjectPool::CountPooled(star), 7 + 2);
    for (engine::GameObject* made : ObjectPool::GetPooled(star)) EXPECT_TRUE(made->activeSelf());
    for (engine::GameObject* made : ObjectPool::GetPooled(TileTemplate())) EXPECT_FALSE(made->activeSelf());
}

TEST_F(PoolManagerTest, EmptyLevelCreatesNoLevelPools) {
    const LevelMap empty;
    scene.pools->CalculatePool(empty, 3.0f);
    EXPECT_TRUE(scene.pools->templatesInLevel.empty());
    EXPECT_FALSE(ObjectPool::IsRegistered(TileTemplate()));
}

TEST_F(PoolManagerTest, IdleRemovesTheLevelPoolsAndKeepsTheFixedOnes) {
    const auto map = MapOf({{0.0f, 2}});
    scene.pools->CalculatePool(*map, 3.0f);
    TileData tile(0, 1);
    tile.SetTileType(Plain);
    EXPECT_NE(scene.pools->GetRoadTile(tile), nullptr);
    GameStateManager::Idle();
    EXPECT_EQ(scene.pools->GetRoadTile(tile), nullptr);
    EXPECT_TRUE(ObjectPool::IsRegistered(scene.pools->roadSegmentTemplate.Get()));
    EXPECT_EQ(ObjectPool::CountPooled(scene.pools->roadSegmentTemplate.Get()), 10);
}

struct FaceCase {
    const char* what;
    MoveType move;
    TileActionType action;
    NoteObjectType element;
    SegmentPosition segmentPosition;
    int expected;
};

TEST_F(PoolManagerTest, FaceKeyFollowsTheFirstRuleThatApplies) {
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
        map->roadDatas[0]->segmentPosition = c.segmentPosition;
        TileData& tile = *map->roadDatas[0]->pieceDatas[0]->tiles[0];
        tile.moveType = c.move;
        tile.tileAction.type = c.action;
        tile.element = c.element;
        EXPECT_EQ(PoolManager::GetTileFaceID(tile, *map), c.expected);
    }
}

}  // namespace
