/*
 * Builds small roads by hand and checks the records they are made of. Tiles go into a piece by
 * lane, pieces into a segment in order and segments into a map, with each level owning the one
 * below through unique pointers. The checks then reshape tiles, search lanes, mark dangers, place
 * pieces in space and time, and copy or move the whole. Some results also depend on the static
 * LevelMaths::workingMap and configs, which are set before the calls.
 */
#include "level/LevelMap.h"
#include "level/LevelMaths.h"
#include "level/RoadPieceData.h"
#include "level/RoadSegmentData.h"
#include "level/TileData.h"
#include "tests/support/GameTest.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace {
// The tile moves as Run and carries no element unless one is given, so a test spells out what it
// cares about and nothing else.
std::unique_ptr<TileData> MakeTile(int lane, TileType type, NoteObjectType element = NoElement) {
    auto tile = std::make_unique<TileData>(lane, 0);
    tile->SetTileType(type);
    tile->element = element;
    tile->moveType = MoveType::Run;
    return tile;
}

// The index is taken before the piece is added, so it equals the piece's place in the segment. The
// returned reference stays good while the segment grows, because the vector moves the pointers and
// not the pieces; it ends when the piece is removed.
RoadPieceData& AddPiece(RoadSegmentData& seg, float length, std::initializer_list<int> lanes) {
    auto piece = std::make_unique<RoadPieceData>();
    piece->length = length;
    piece->index = static_cast<int>(seg.pieceDatas.size());
    for (const int lane : lanes) piece->SetTile(MakeTile(lane, TileType::Tile_MiT_N_MoT));
    seg.pieceDatas.push_back(std::move(piece));
    return *seg.pieceDatas.back();
}
}  // namespace

class LevelRecordsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        map.speed = 10.0f;
        LevelMaths::workingMap = &map;
    }
    LevelMap map;
};

// A type is made of shape, way in, action and way out. ReshapeInOut swaps the second and fourth,
// Reshape the first, and DS comes through both: Circle_Si_DS_So ends as Tile_MiL_DS_MoL. The name
// Tile stands for the Square shape. A tile without a type has nothing to keep and stays None.
TEST_F(LevelRecordsTest, ReshapeKeepsActionAndLeavesEmptyTilesAlone) {
    TileData tile(1, 0);
    tile.SetTileType(TileType::Circle_Si_DS_So);
    EXPECT_EQ(tile.shape, TileShape::Circle);
    tile.ReshapeInOut("MiL", "MoL");
    EXPECT_EQ(tile.type(), TileType::Circle_MiL_DS_MoL);
    tile.Reshape("Tile");
    EXPECT_EQ(tile.type(), TileType::Tile_MiL_DS_MoL);
    EXPECT_EQ(tile.shape, TileShape::Square);
    TileData empty;
    empty.ReshapeInOut("MiL", "MoL");
    EXPECT_EQ(empty.type(), TileType::None);
}

// The DD action turns into N and the element goes. isDangerous reads the separate tileAction mark,
// which this call leaves alone.
TEST_F(LevelRecordsTest, ClearObstacleTurnsTrapsPlain) {
    TileData trap(2, 0);
    trap.SetTileType(TileType::Tile_MiT_DD_MoT);
    trap.tileAction.type = TileActionType::Trap;
    trap.element = NoteObjectType::O1S;
    trap.ClearObstacle(false);
    EXPECT_EQ(trap.type(), TileType::Tile_MiT_N_MoT);
    EXPECT_EQ(trap.element, NoElement);
    EXPECT_TRUE(trap.isDangerous());  // the segment clears the mark
}

// The trap in the middle lane is passed over and not counted. Lane 3 then wins over lane 0 because
// it lies nearer the middle, although 0 was set first. A piece without tiles gives -1.
TEST_F(LevelRecordsTest, StayableTriesTheMiddleFirst) {
    RoadPieceData piece;
    piece.SetTile(MakeTile(0, TileType::Tile_Si_N_So));
    auto trap = MakeTile(2, TileType::Tile_Si_DS_So);
    trap->tileAction.type = TileActionType::Trap;
    piece.SetTile(std::move(trap));
    EXPECT_EQ(piece.Stayable(), 0);
    EXPECT_EQ(piece.StayableCount(), 1);
    piece.SetTile(MakeTile(3, TileType::Tile_Si_N_So));
    EXPECT_EQ(piece.Stayable(), 3);
    EXPECT_EQ(RoadPieceData().Stayable(), -1);
}

// Lanes 1 and 3 are both one step from 2, and the lower one is taken. Both tiles are Run, so
// asking for Jump finds nothing. Lanes off the road give null and no access outside the array.
TEST_F(LevelRecordsTest, ClosestTileBreaksTiesToTheLowerLane) {
    RoadPieceData piece;
    piece.SetTile(MakeTile(1, TileType::Tile_Si_N_So));
    piece.SetTile(MakeTile(3, TileType::Tile_Si_N_So));
    ASSERT_NE(piece.FindClosestTile(2, MoveType::None, MoveType::Idle), nullptr);
    EXPECT_EQ(piece.FindClosestTile(2, MoveType::None, MoveType::Idle)->lane(), 1);
    EXPECT_EQ(piece.FindClosestTile(2, MoveType::Jump, MoveType::None), nullptr);
    EXPECT_EQ(piece.GetTileByIndex(5), nullptr);
    EXPECT_EQ(piece.GetTileByIndex(-1), nullptr);
}

TEST_F(LevelRecordsTest, BoneLaneSearchFromTheMiddle) {
    // The rows fit a walk down from the middle that wraps round: 2, 1, 0, then 4 and 3. That is
    // why {3, 4} gives 4 and not the nearer 3.
    const struct { std::initializer_list<int> lanes; int bone; } cases[] = {
        {{0, 1, 3, 4}, 1}, {{0, 4}, 0}, {{2}, 2}, {{3, 4}, 4}, {{}, -1},
    };
    for (const auto& c : cases) {
        RoadSegmentData seg;
        AddPiece(seg, 1.0f, c.lanes);
        seg.FindBoneTileIndex();
        EXPECT_EQ(seg.boneIndex, c.bone);
    }
}

TEST_F(LevelRecordsTest, NegativePieceIndexesReachIntoEarlierSegments) {
    RoadSegmentData first;
    RoadSegmentData second;
    AddPiece(first, 1.0f, {1});
    AddPiece(first, 1.0f, {2});
    AddPiece(second, 1.0f, {3});
    // The link lets index -1 mean the last piece of the segment before. The first segment has no
    // link of its own, so -3 runs out of road and gives null.
    second.preSegment = &first;
    EXPECT_EQ(second.GetPieceByIndex(-1), first.pieceDatas[1].get());
    EXPECT_EQ(second.GetPieceByIndex(-2), first.pieceDatas[0].get());
    EXPECT_EQ(second.GetPieceByIndex(-3), nullptr);
    EXPECT_EQ(second.GetPieceByIndex(1), nullptr);

    // A forward hammer on a segment's first piece marks the tile behind it.
    bool own = true;
    const auto result = second.CheckDangerousObstacle(NoteObjectType::O2F, TileType::Tile_MiT_N_MoT,
                                                      *second.pieceDatas[0], 2, own, -1);
    EXPECT_EQ(result, TileActionType::Trap);
    EXPECT_TRUE(first.pieceDatas[1]->GetTileByIndex(2)->isDangerous());
}

// O2R on lane 1 strikes to its right, so a plain tile on lane 2 becomes a trap. On lane 4, out of
// its reach, the tile's own type decides: M1 moves forward, DD is a trap and N is nothing.
TEST_F(LevelRecordsTest, DangerMarksByTypeAndHammers) {
    RoadSegmentData seg;
    RoadPieceData& piece = AddPiece(seg, 1.0f, {1});
    piece.GetTileByIndex(1)->element = NoteObjectType::O2R;
    bool own = true;
    EXPECT_EQ(seg.CheckDangerousObstacle(NoElement, TileType::Tile_Si_N_So, piece, 2, own, 1), TileActionType::Trap);
    // False says that the danger comes from a neighbour's hammer and not from the tile itself.
    EXPECT_FALSE(own);
    EXPECT_EQ(seg.CheckDangerousObstacle(NoElement, TileType::Tile_Si_M1_So, piece, 4, own, 1),
              TileActionType::MoveForward);
    // The flag was false after the call before, so the call has to write it and not just leave it.
    EXPECT_TRUE(own);
    EXPECT_EQ(seg.CheckDangerousObstacle(NoElement, TileType::Tile_Si_DD_So, piece, 4, own, 1), TileActionType::Trap);
    EXPECT_EQ(seg.CheckDangerousObstacle(NoElement, TileType::Tile_Si_N_So, piece, 4, own, 1), TileActionType::None);
}

// Lane 0 is a trap and lanes 1 and 2 lie under the hammers beside them. Lane 3 remains: the hammer
// it carries strikes away from it.
TEST_F(LevelRecordsTest, MainLaneSkipsTrapsAndHammerNeighbours) {
    RoadSegmentData seg;
    RoadPieceData& piece = AddPiece(seg, 1.0f, {0, 1, 2, 3});
    piece.GetTileByIndex(0)->element = NoteObjectType::O2R;
    piece.GetTileByIndex(0)->tileAction.type = TileActionType::Trap;
    piece.GetTileByIndex(3)->element = NoteObjectType::O2L;
    seg.FindMainTileIndex();
    EXPECT_EQ(seg.mainTileIndex, 3);  // 1 sits right of O2R, 2 left of O2L
}

TEST_F(LevelRecordsTest, NoteNamesGiveTheirLineAndNearMissesNone) {
    for (std::size_t i = 0; i < LevelMap::noteLines.size(); ++i)
        EXPECT_EQ(LevelMap::NoteLinePosition(LevelMap::noteLines[i]), static_cast<int>(i)) << LevelMap::noteLines[i];
    // Names are matched whole and with their case; a missing octave, a space or one character too
    // many gives -1.
    for (const char* name : {"", "C", "c4", "D4", "E#5", "E6", "C#7", "D7", "Cb5", "C 5", "#C5", "C#55", "C45", "F5"})
        EXPECT_EQ(LevelMap::NoteLinePosition(name), -1) << name;
    NoteData main;
    main.noteName = "D#5";
    EXPECT_TRUE(LevelMap::IsMainNote(main));
    main.noteName = "C6";
    EXPECT_FALSE(LevelMap::IsMainNote(main));
}

// The setting decides about the half piece left over from 5.5: at 0.9 it becomes a sixth piece, at
// 1.2 it is dropped.
TEST_F(LevelRecordsTest, PieceCountRounding) {
    LevelMaths::configs.tileLengthRound = 0.9f;
    EXPECT_EQ(RoadSegmentData::CalculatePieceCountWithLengthRounded(5.5f, 1.0f), 6);
    EXPECT_EQ(RoadSegmentData::CalculatePieceCountWithLengthRounded(1.5f, 1.0f), 2);
    EXPECT_EQ(RoadSegmentData::CalculatePieceCountWithLengthRounded(1.0f, 1.0f), 1);
    LevelMaths::configs.tileLengthRound = 1.2f;
    EXPECT_EQ(RoadSegmentData::CalculatePieceCountWithLengthRounded(5.5f, 1.0f), 5);
}

TEST_F(LevelRecordsTest, PiecesArePlacedFromTheNoteAsIfTheFirstWereOneLong) {
    RoadSegmentData seg;
    seg.atTime = 2.0f;
    AddPiece(seg, 3.0f, {2});
    AddPiece(seg, 2.0f, {2});
    // Second 2 at speed 10 puts the first piece at 10 + 20 = 30. The next centre follows after
    // half of 1 and half of 2, at 31.5, although the first piece is 3 long. Those 1.5 units take
    // 0.15 s, hence 2.15.
    seg.SetPieceOffset(10.0f, {0.5f, 1.5f, 0.0f});
    EXPECT_FLOAT_EQ(seg.pieceDatas[0]->position.z, 30.0f);
    EXPECT_FLOAT_EQ(seg.pieceDatas[1]->position.z, 31.5f);
    EXPECT_FLOAT_EQ(seg.pieceDatas[1]->attime, 2.15f);
    const TileData& tile = *seg.pieceDatas[1]->GetTileByIndex(2);
    EXPECT_FLOAT_EQ(tile.position.x, 0.5f);
    EXPECT_FLOAT_EQ(tile.position.y, 1.5f);
    EXPECT_FLOAT_EQ(tile.attime, 2.15f);
    EXPECT_EQ(tile.segmentPosition.y, 1);
}

namespace {
// A land's pieces and tiles, read back for comparing two lays.
std::string LaidRoad(const RoadSegmentData& seg) {
    std::string out;
    for (const auto& piece : seg.pieceDatas) {
        // to_string writes six decimals, so two lays compare equal even if they differ by less
        // than that.
        out += piece->ToExportString() + "|" + std::to_string(piece->attime) + "|" + std::to_string(piece->length);
        for (int lane = 0; lane < RoadPieceData::LaneCount; ++lane) {
            if (const TileData* tile = piece->GetTileByIndex(lane))
                out += "," + std::to_string(tile->position.z) + ":" + std::to_string(tile->segmentPosition.y);
        }
        out += "\n";
    }
    return out;
}
}  // namespace

TEST_F(LevelRecordsTest, ALandLaidAgainOrMovedKeepsWholePieces) {
    GameplayConfigs::LandProperties wide;
    wide.landCount = 3;
    GameplayConfigs::LandProperties narrow;
    const auto lay = [](RoadSegmentData& seg, const GameplayConfigs::LandProperties& land) {
        seg.SetPieces(10.0f, land, MoveType::Run, 0.5f, 2, 0.0f, false);
    };
    RoadSegmentData fresh;
    fresh.length = 4.5f;
    lay(fresh, wide);
    const std::string expected = LaidRoad(fresh);
    // Enough pieces that taking one away below still leaves a land to lay over.
    ASSERT_GE(fresh.pieceDatas.size(), 3u);

    RoadSegmentData seg;
    seg.length = 4.5f;
    lay(seg, wide);
    // Trimmed as the road trims the bonus, then laid narrower and wide again.
    seg.pieceDatas.pop_back();
    lay(seg, narrow);
    // Shows that the text does tell the two lands apart; otherwise the equal results around it
    // would prove nothing.
    EXPECT_NE(LaidRoad(seg), expected);
    lay(seg, wide);
    EXPECT_EQ(LaidRoad(seg), expected);

    // A move has to bring along whatever the pieces rest on, and seg is not read again after it.
    RoadSegmentData moved(std::move(seg));
    EXPECT_EQ(LaidRoad(moved), expected);
    RoadSegmentData assigned;
    assigned.length = 4.5f;
    lay(assigned, narrow);
    // The target already holds a narrow land, which must give way completely to the moved one.
    assigned = std::move(moved);
    EXPECT_EQ(LaidRoad(assigned), expected);
    // Pieces handed in from outside sit beside the laid ones.
    AddPiece(assigned, 1.0f, {1});
    EXPECT_EQ(assigned.pieceDatas.back()->GetTileByIndex(1)->lane(), 1);
}

TEST_F(LevelRecordsTest, EndPointAndFirstSegmentVisitOnlyTheRoad) {
    RoadSegmentData seg;
    seg.atTime = 1.0f;
    seg.boneIndex = 0;
    AddPiece(seg, 1.0f, {0, 1, 2});
    AddPiece(seg, 1.0f, {0});
    // Three lanes around lane 0 would be -1, 0 and 1. Lane -1 is off the road, so two tiles
    // remain, and the second piece is gone.
    seg.SetEndPoint(10.0f, {0.0f, 2.0f, 0.0f}, 3, TileType::Tile_MiT_N_MoT, 1);
    ASSERT_EQ(seg.pieceDatas.size(), 1u);
    EXPECT_EQ(seg.pieceDatas[0]->StayableCount(), 2);
    EXPECT_EQ(seg.pieceDatas[0]->GetTileByIndex(0)->element, NoteObjectType::X1L);
    EXPECT_EQ(seg.pieceDatas[0]->GetTileByIndex(1)->moveType, MoveType::Jump);

    // A length of 4.5 shared by 4 pieces gives 1.125 each. Here too, part of the width falls off
    // the road and two tiles are left.
    seg.SetFirstSegment(10.0f, glm::vec3(0.0f), TileType::Tile_MiT_N_MoT, 3, 1, 4.5f, 4, false);
    ASSERT_EQ(seg.pieceDatas.size(), 4u);
    EXPECT_FLOAT_EQ(seg.pieceDatas[0]->length, 1.125f);
    EXPECT_EQ(seg.pieceDatas[3]->StayableCount(), 2);
    EXPECT_EQ(seg.boneIndex, 4);
    // A length of 0 leaves no pieces, and the four from the call before must not linger.
    seg.SetFirstSegment(10.0f, glm::vec3(0.0f), TileType::Tile_MiT_N_MoT, 3, 1, 0.0f, 2, false);
    EXPECT_TRUE(seg.pieceDatas.empty());
}

// Copy goes all the way down to the tiles. A change in one copy shows neither in the root nor in
// the other copy, while plain fields keep their values.
TEST_F(LevelRecordsTest, CopiesShareNoRecord) {
    LevelMap root;
    auto seg = std::make_unique<RoadSegmentData>();
    AddPiece(*seg, 1.0f, {2});
    root.roadDatas.push_back(std::move(seg));
    root.minNoteSpace = 2.0f;
    root.enviromentFXID = 3;
    const auto a = root.Copy();
    const auto b = root.Copy();
    a->roadDatas[0]->pieceDatas[0]->GetTileByIndex(2)->moveType = MoveType::Jump;
    EXPECT_EQ(root.roadDatas[0]->pieceDatas[0]->GetTileByIndex(2)->moveType, MoveType::Run);
    EXPECT_EQ(b->roadDatas[0]->pieceDatas[0]->GetTileByIndex(2)->moveType, MoveType::Run);
    EXPECT_EQ(a->enviromentFXID, 3);
    EXPECT_EQ(a->minNoteSpace, 2.0f);
}

TEST_F(LevelRecordsTest, ColourNamesAndStars) {
    RoadSegmentData seg;
    // Names are matched with their case. The unknown ones follow Orange, so -1 has to be written
    // over the 4 it left behind.
    const struct { const char* name; int index; } cases[] = {
        {"Purple", 0}, {"Blue", 1}, {"Red", 2}, {"Green", 3}, {"Orange", 4}, {"blue", -1}, {"Pink", -1}};
    for (const auto& c : cases) {
        seg.SetChangeColor(c.name);
        EXPECT_EQ(seg.colorIndex, c.index) << c.name;
    }
    AddPiece(seg, 1.0f, {1, 2});
    // The star goes to the main lane, so this index has to be set before the call.
    seg.mainTileIndex = 1;
    seg.AddStarNote();
    EXPECT_EQ(seg.pieceDatas[0]->GetTileByIndex(1)->element, NoteObjectType::X1Star);
    seg.mainTileIndex = 7;
    seg.AddStarNote();  // no lane 7: nothing
}
