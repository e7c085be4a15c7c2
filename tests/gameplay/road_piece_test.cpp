/*
 * Checks the order and timing in which a road piece passes a state to its tiles, from the centre
 * outwards. Listeners on the tiles write down lane and frame, and RunCounting drives the frames
 * until the piece's completion callback sets a flag. The lanes and frame numbers are then compared
 * with a table, or searched for a tile that should have been left out.
 */
#include "gameplay/RoadPiece.h"
#include "gameplay/RoadTile.h"
#include "tests/support/GameTest.h"

#include "platform/engine/GameObject.h"

#include <utility>
#include <vector>

namespace {

class RoadPieceTest : public GameTest {
protected:
    RoadPiece* piece = nullptr;
    std::vector<RoadTile*> tiles;
    // (lane, frame) per announced state.
    std::vector<std::pair<int, int>> trace;
    int frame = 0;

    void MakePiece(int tileCount) {
        piece = engine::GameObject::Create("Piece")->AddComponent<RoadPiece>();
        for (int lane = 0; lane < tileCount; ++lane) {
            RoadTile* tile = engine::GameObject::Create("Tile", &piece->transform())->AddComponent<RoadTile>();
            // Set by hand as well as listed in the piece: the piece passes states only to tiles
            // whose parent it still is.
            tile->parent = piece;
            piece->tiles.emplace_back(tile);
            // The lane is captured by value because the loop moves on; the frame is read when the
            // state arrives.
            tile->OnStateChanged.AddForever([this, lane](std::int32_t) {
                trace.emplace_back(lane, frame);
            });
            tiles.push_back(tile);
        }
    }

    // Runs frames until the routine reports, counting them for the trace.
    bool RunCounting(const bool& done) {
        for (int i = 0; i < 120 && !done; ++i) {
            ++frame;
            RunFrames(1);
        }
        return done;
    }
};

TEST_F(RoadPieceTest, DelayReverseSetsPairsFromTheCentreOutwardsATenthApart) {
    struct Case {
        int tiles;
        bool delayFirst;
        // (lane, step): step k comes k tenths of a second after the start.
        std::vector<std::pair<int, int>> expected;
    };
    // Four tiles: the second pair repeats the first one's tiles, so nothing is announced then.
    const std::vector<Case> cases{
        {5, false, {{2, 0}, {1, 1}, {3, 1}, {0, 2}, {4, 2}}},
        {4, false, {{2, 0}, {1, 0}, {0, 2}, {3, 2}}},
        {1, true, {{0, 1}}},
    };
    // Six frames make a tenth of a second at 60 frames a second, so step 2 is due at frame 12.
    constexpr int FramesPerStep = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tiles);
        tiles.clear();
        trace.clear();
        frame = 0;
        MakePiece(c.tiles);
        bool done = false;
        piece->PieceStateDelayReverse(ObjectState::DoAction, c.delayFirst, [&done] { done = true; });
        ASSERT_TRUE(RunCounting(done));
        ASSERT_EQ(trace.size(), c.expected.size());
        for (std::size_t i = 0; i < trace.size(); ++i) {
            EXPECT_EQ(trace[i].first, c.expected[i].first) << i;
            // One frame of slack, because frame is raised before the engine runs and a state set
            // straight away is noted as 0.
            EXPECT_NEAR(trace[i].second, c.expected[i].second * FramesPerStep, 1) << i;
        }
    }
}

TEST_F(RoadPieceTest, DelayReverseOnAnEmptyPieceCompletesAndLeavesMovedTilesAlone) {
    // With no tiles the callback must still come, or whoever waits for the piece would wait for
    // ever.
    MakePiece(0);
    bool done = false;
    piece->PieceStateDelayReverse(ObjectState::Hide, false, [&done] { done = true; });
    ASSERT_TRUE(RunCounting(done));

    MakePiece(3);
    RoadPiece* other = engine::GameObject::Create("Other")->AddComponent<RoadPiece>();
    // Tile 0 stays in the piece's list and only its parent changes, so the piece has to check the
    // parent and not trust the list.
    tiles[0]->parent = other;
    done = false;
    trace.clear();
    piece->PieceStateDelayReverse(ObjectState::Hide, false, [&done] { done = true; });
    ASSERT_TRUE(RunCounting(done));
    for (const auto& [lane, at] : trace) EXPECT_NE(lane, 0) << "tile 0 moved to another piece";
    EXPECT_EQ(tiles[1]->State(), ObjectState::Hide);
    EXPECT_EQ(tiles[2]->State(), ObjectState::Hide);
}

}  // namespace
