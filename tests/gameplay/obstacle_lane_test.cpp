#include "tests/gameplay/RoadScene.h"
#include "tests/level/level_songs.h"
#include "tests/support/GameTest.h"

#include "core/GameStatistics.h"
#include "core/GameStatisticsRun.h"
#include "gameplay/PlayerController.h"
#include "gameplay/PlayerFactory.h"
#include "gameplay/PlayerMoveController.h"
#include "platform/physics/Physics.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

// Rows of the road laid by the road itself from pool templates dressed as the
// game dresses them: an obstacle in the middle lane, a landing note on the
// tile to its left and a star on the tile to its right. The ball, built as
// the game builds it, rolls over one row at a lateral place of its own.
class ObstacleLaneTest : public GameTest {
protected:
    static constexpr float Speed = 10.0f;
    static constexpr int ObstacleLane = 2;
    static constexpr NoteObjectType ObstacleKinds[] = {NoteObjectType::O1S, NoteObjectType::O1D, NoteObjectType::O2F,
                                                       NoteObjectType::O2L, NoteObjectType::O2R};

    RoadScene scene;
    PlayerController* player = nullptr;
    std::vector<int> gameOvers;
    std::vector<NoteComponent*> hits;
    engine::Subscription hitSub;

    void SetUp() override {
        GameTest::SetUp();
        engine::Physics::Install();
        LevelMaths::LoadConfigs(LevelMaths::DefaultConfigsPath());
        scene.Build();
        player = PlayerFactory::Create()->GetComponent<PlayerController>();
        PlayerController::levelCalls.gameOver = [this](int index) { gameOvers.push_back(index); };
        PlayerController::levelCalls.getStartIndex = [](float) { return -1; };
        RunFrames(1);
        hitSub = PlayerController::OnPlayerHitSuccess.Add([this](int, NoteComponent& note, bool) { hits.push_back(&note); });
    }

    static float RowZ(int row) { return LevelMaths::startPosition.z + 5.0f * static_cast<float>(row + 1); }

    // The objects of one row's three tiles, left to right.
    using Row = std::array<NoteObjectType, 3>;
    static Row Beside(NoteObjectType obstacle) { return {NoteObjectType::X1L, obstacle, NoteObjectType::X1Star}; }

    // The rows given, one per segment, laid by the road.
    void LayRows(const std::vector<Row>& rows) {
        auto map = std::make_unique<LevelMap>();
        map->speed = Speed;
        const int count = static_cast<int>(rows.size());
        for (int row = 0; row <= count; ++row) {
            auto segment = std::make_unique<RoadSegmentData>();
            segment->index = row + 1;
            segment->atTime = (RowZ(row) - LevelMaths::startPosition.z) / Speed;
            segment->startTime = segment->atTime;
            segment->endTime = segment->atTime;
            if (row < count) {
                auto piece = std::make_unique<RoadPieceData>();
                piece->segmentIndex = segment->index;
                piece->attime = segment->atTime;
                piece->length = 1.0f;
                const Row& elements = rows[static_cast<std::size_t>(row)];
                for (int i = 0; i < 3; ++i) {
                    const int lane = ObstacleLane - 1 + i;
                    TileData& tile = piece->PlaceTile(lane, segment->index, MoveType::Run);
                    tile.SetTileType(TileType::Tile_Si_N_So);
                    tile.size = 1;
                    tile.element = elements[static_cast<std::size_t>(i)];
                    tile.attime = segment->atTime;
                    tile.position = {LevelMaths::GetLocalPositionX(static_cast<float>(lane)), 0.0f, RowZ(row)};
                }
                segment->pieceDatas.push_back(std::move(piece));
            }
            map->roadDatas.push_back(std::move(segment));
        }
        map->startPointSegment = map->roadDatas.front().get();
        map->endPointSegment = map->roadDatas.back().get();
        scene.level->levelMap = std::move(map);
        LevelMaths::workingMap = scene.level->levelMap.get();
        scene.pools->CalculatePool(*scene.level->levelMap, 1000.0f / Speed);
        scene.road->UpdateRoad(0.0f, 0.0f, 1000.0f, false);
        GameStateManager::Ready();
        GameStateManager::Play();
    }

    RoadTile* TileAt(int row, int lane) const {
        for (const auto& handle : scene.road->roadSegments) {
            const RoadSegment* segment = handle.Get();
            if (segment == nullptr || segment->data == nullptr || segment->data->index != row + 1) continue;
            for (const auto& piece : segment->roadPieces)
                for (const auto& tile : piece->tiles)
                    if (tile && tile->data && tile->data->lane() == lane) return tile.Get();
        }
        return nullptr;
    }

    // The ball rolls along the floor over the row, a physics step per frame.
    void RollOver(int row, float x) {
        const float z = RowZ(row);
        player->SetStartPosition({x, 0.0f, z - 2.0f});
        player->DetectContacts();
        for (float at = z - 2.0f; at <= z + 2.0f; at += Speed / 60.0f) {
            player->moveController->transform().SetPosition({x, 0.0f, at});
            player->DetectContacts();
        }
    }
};

TEST_F(ObstacleLaneTest, AnObstacleEndsTheRunOnlyOfABallOnItsOwnLane) {
    struct Case {
        NoteObjectType obstacle;
        int ballLane;
        float side;  // the ball's place on its tile, in tile margins from its centre
    };
    std::vector<Case> cases;
    for (const NoteObjectType obstacle : ObstacleKinds) {
        for (const int lane : {ObstacleLane - 1, ObstacleLane + 1})
            for (const float side : {-1.0f, 0.0f, 1.0f}) cases.push_back({obstacle, lane, side});
        for (const float side : {-0.8f, 0.0f, 0.8f}) cases.push_back({obstacle, ObstacleLane, side});
    }
    std::vector<Row> rows;
    for (const Case& c : cases) rows.push_back(Beside(c.obstacle));
    LayRows(rows);

    for (std::size_t row = 0; row < cases.size(); ++row) {
        const Case& c = cases[row];
        RoadTile* own = TileAt(static_cast<int>(row), c.ballLane);
        ASSERT_NE(own, nullptr);
        ASSERT_NE(own->note.Get(), nullptr);
        NoteComponent* ownNote = own->note.Get();
        const float margin = own->boxCollider()->size().x * 0.5f;
        const float x = own->transform().position().x + c.side * margin;
        SCOPED_TRACE(NoteObjectTypeName(c.obstacle) + " ball on lane " + std::to_string(c.ballLane) + " at x " +
                     std::to_string(x));
        gameOvers.clear();
        hits.clear();
        RollOver(static_cast<int>(row), x);
        const bool onObstacleLane = c.ballLane == ObstacleLane;
        EXPECT_EQ(gameOvers.size(), onObstacleLane ? 1u : 0u);
        // Beside the obstacle the ball still takes what lies on its own tile.
        if (!onObstacleLane) {
            EXPECT_NE(std::find(hits.begin(), hits.end(), ownNote), hits.end());
        }
    }
}

// Two landing tiles side by side: the ball's box reaches over the edge of
// the next lane's note, but a ball comes down on one tile of a row, the one
// nearer its centre, and only that one is judged.
TEST_F(ObstacleLaneTest, ABallLandsOnOneTileOfARowNotAlsoOnTheNextLanes) {
    const Row pair{NoteObjectType::X1L, NoteObjectType::X1L, NoteObjectType::X1Star};
    struct Case {
        int lane;
        float side;
    };
    const std::vector<Case> cases = {{ObstacleLane - 1, 0.6f}, {ObstacleLane - 1, 0.0f}, {ObstacleLane, -0.6f},
                                     {ObstacleLane, 0.0f}};
    LayRows(std::vector<Row>(cases.size(), pair));
    for (std::size_t row = 0; row < cases.size(); ++row) {
        RoadTile* own = TileAt(static_cast<int>(row), cases[row].lane);
        ASSERT_NE(own, nullptr);
        const float x = own->transform().position().x + cases[row].side * own->boxCollider()->size().x * 0.5f;
        NoteComponent* ownNote = own->note.Get();
        ASSERT_NE(ownNote, nullptr);
        SCOPED_TRACE("ball on lane " + std::to_string(cases[row].lane) + " at x " + std::to_string(x));
        hits.clear();
        RollOver(static_cast<int>(row), x);
        EXPECT_EQ(hits, std::vector<NoteComponent*>{ownNote});
    }
}

// The ball dies at a wall and touches the star on the next lane in the same
// step, the star found after the wall: the run is booked to the wall.
TEST_F(ObstacleLaneTest, ARunIsBookedToTheObstacleThatEndedItNotToAStarTouchedWithIt) {
    engine::GameObject::Create("GameStatistics")->AddComponent<GameStatistics>();
    MidiHelper::SetNoteDatas(MakeRhythm(1.0f, {0.5f}, 10));
    LevelManager::musicStop = [](float) {};
    PlayerController::levelCalls.gameOver = nullptr;
    LayRows({Beside(NoteObjectType::O1D)});
    GameStatistics::SetStars(0);
    // On the wall's lane, near enough to the star's to touch it.
    RollOver(0, LevelMaths::GetLocalPositionX(ObstacleLane) + 0.4f);
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::WaitGameOver);
    EXPECT_EQ(GameStatisticsRun::Obstacle(), "TD_lane_(2, 0)");
    EXPECT_EQ(GameStatistics::Stars(), 0) << "a dead ball takes nothing more";
}

}  // namespace
