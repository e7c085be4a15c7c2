/*
 * Builds levels in two ways and checks the segments, tiles and moves that come out. The first
 * group makes them from notes, where some pitches name lanes and others change shape, height or
 * colour. The second group parses a level file into a root map, copies it and sets the copy up for
 * a run. LevelMaths reads its config and working map through shared pointers, so these are set
 * before a map is built.
 */
#include "core/GameConfig.h"
#include "level/LevelGenerateExtention.h"
#include "level/LevelMap.h"
#include "level/LevelMaths.h"
#include "tests/level/level_check.h"
#include "tests/level/level_songs.h"
#include "tests/support/GameTest.h"

namespace {
std::vector<float> Offsets(const LevelMap& map) {
    std::vector<float> offsets;
    for (const auto& seg : map.roadDatas) offsets.push_back(seg->segmentOffsetY);
    return offsets;
}

// A level-design song: a chord on most instants, lanes walking left and right.
NoteList DesignSong() {
    static const char* lanes[] = {"C5", "C#5", "D5", "D#5", "E5"};
    std::vector<SongNote> song;
    // Forty instants, half a second apart from 1.0 s to 20.5 s. The lane goes no higher than 3, so
    // the chord's second note at lane + 1 stays inside the table.
    for (int i = 0; i < 40; ++i) {
        const float t = 1.0f + 0.5f * static_cast<float>(i);
        const int lane = i % 4;
        song.push_back({t, lanes[lane], i % 8 == 0 ? 48.0f : 12.0f});
        if (i % 3 != 2) song.push_back({t, lanes[lane + 1], 12.0f});
        if (i % 10 == 4) song.push_back({t, "D6"});
        if (i % 10 == 7) song.push_back({t, "C#6"});
        if (i % 7 == 3) song.push_back({t, "C7"});
    }
    // The song closes on a single lane note: a pitch without a lane would be reported as a bad
    // ending, and a chord would be split in two.
    song.push_back({21.0f, "D5", 12.0f});
    return MakeSong(song);
}
}  // namespace

class LevelDesignTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        UseTuning();
        // Both pointers refer to members of this fixture; a test that sets up a map of its own
        // points workingMap at that one instead.
        LevelMaths::gameConfig = &config;
        LevelMaths::workingMap = &map;
        map.speed = 10.0f;
    }
    GameConfig config;
    LevelMap map;
};

// Both notes at 1.0 s share a segment, on the outermost lanes, and the later note becomes the end,
// so three notes give two segments.
TEST_F(LevelDesignTest, ChordOfTwoLanesGivesOneSegmentOfWideJumps) {
    const NoteList notes = MakeSong({{1.0f, "C5", 24.0f}, {1.0f, "E5", 24.0f}, {2.0f, "D5", 12.0f}}, false, false);
    map.CreateRoadFromMidiFormat(notes, 1);
    ASSERT_EQ(map.roadDatas.size(), 2u);
    const RoadPieceData& piece = *map.roadDatas[0]->pieceDatas[0];
    for (const int lane : {0, 4}) {
        const TileData* tile = piece.GetTileByIndex(lane);
        ASSERT_NE(tile, nullptr) << lane;
        EXPECT_EQ(tile->size, 2);
        EXPECT_EQ(tile->moveType, MoveType::Jump);
        EXPECT_EQ(tile->type(), TileType::Circle_MiL_N_MoL);
        EXPECT_EQ(tile->element, NoteObjectType::X1L);
    }
    EXPECT_EQ(piece.GetTileByIndex(2), nullptr);
    EXPECT_EQ(map.endPointSegment, map.roadDatas[1].get());
    EXPECT_EQ(map.roadDatas[1]->segmentPosition, SegmentPosition::End);
}

TEST_F(LevelDesignTest, ShapePitchesChooseSquareTiles) {
    // The C#4 stands alone at 0.5 s and gets no segment, but the D5 after it turns square. The C4
    // at 2.0 s makes its own chord round. The note at 3.0 s has no shape pitch beside it and a
    // duration of 1 instead of 12, and comes out square.
    const NoteList notes = MakeSong({{0.5f, "C#4"}, {1.0f, "D5", 12.0f}, {2.0f, "C4"}, {2.0f, "D5", 12.0f},
                                     {3.0f, "D5", 1.0f}, {4.0f, "D5", 12.0f}}, false, false);
    map.CreateRoadFromMidiFormat(notes, 1);
    ASSERT_EQ(map.roadDatas.size(), 4u);
    EXPECT_EQ(map.roadDatas[0]->pieceDatas[0]->GetTileByIndex(2)->type(), TileType::Tile_MiL_N_MoL);
    EXPECT_EQ(map.roadDatas[1]->pieceDatas[0]->GetTileByIndex(2)->type(), TileType::Circle_MiL_N_MoL);
    EXPECT_EQ(map.roadDatas[2]->pieceDatas[0]->GetTileByIndex(2)->type(), TileType::Tile_MiL_N_MoL);
}

TEST_F(LevelDesignTest, HeightPitchesStepTheFloor) {
    const NoteList rising = MakeSong({{1.0f, "D6"}, {1.0f, "C5", 12.0f}, {2.0f, "C5", 12.0f}, {3.0f, "C5", 12.0f},
                                      {4.0f, "C#6"}, {4.0f, "C5", 12.0f}, {5.0f, "C5", 12.0f}}, false, false);
    map.CreateRoadFromMidiFormat(rising, 1);
    // D6 lifts the floor by 0.5 on its own segment and on the ones after it; C#6 at 4.0 s holds it
    // level at 1.5.
    EXPECT_EQ(Offsets(map), (std::vector<float>{0.5f, 1.0f, 1.5f, 1.5f, 1.5f}));

    LevelMap own;
    const NoteList alone = MakeSong({{0.5f, "D6"}, {1.0f, "C5", 12.0f}, {2.0f, "C5", 12.0f}, {3.0f, "C7"},
                                     {3.0f, "C5", 12.0f}, {4.0f, "C6"}, {5.0f, "C5", 12.0f}}, false, false);
    own.CreateRoadFromMidiFormat(alone, 1);
    // The lone D6 has no segment but its step still counts, so the first floor is at 1.0, not 0.5.
    // C7 does not stop the climb, and after the lone C6 the last floor lies 0.5 lower.
    EXPECT_EQ(Offsets(own), (std::vector<float>{1.0f, 1.5f, 2.0f, 1.5f}));
}

// Three segments come from two instants: at 2.0 s the C5 keeps the chord's segment and the E5 gets
// the end segment to itself.
TEST_F(LevelDesignTest, LastNoteOfAChordEndsAloneAtTheSameTime) {
    const NoteList notes = MakeSong({{1.0f, "C5", 12.0f}, {2.0f, "C5", 12.0f}, {2.0f, "E5", 12.0f}}, false, false);
    map.CreateRoadFromMidiFormat(notes, 1);
    ASSERT_EQ(map.roadDatas.size(), 3u);
    EXPECT_FLOAT_EQ(map.roadDatas[1]->atTime, 2.0f);
    EXPECT_FLOAT_EQ(map.roadDatas[2]->atTime, 2.0f);
    EXPECT_NE(map.roadDatas[1]->pieceDatas[0]->GetTileByIndex(0), nullptr);
    EXPECT_NE(map.roadDatas[2]->pieceDatas[0]->GetTileByIndex(4), nullptr);
}

TEST_F(LevelDesignTest, LongNotesLayRunningFloors) {
    NoteData note;
    note.index = 3;
    note.noteName = "D5";
    note.duration = 48.0f;
    note.deltaTimeWithNext = 0.5f;
    // Starts as true so that the check below proves the call cleared it.
    bool changes = true;
    const auto seg = map.CreateRoadSegmentDataFromMidi({&note}, 10.0f, 0, 0.0f, -1, 1, changes);
    ASSERT_TRUE(seg);
    EXPECT_FALSE(changes);
    // The 0.5 s to the next note is 5 units of road at the map's speed of 10, and five pieces are
    // expected.
    ASSERT_EQ(seg->pieceDatas.size(), 5u);
    for (const auto& piece : seg->pieceDatas) {
        ASSERT_NE(piece->GetTileByIndex(2), nullptr);
        EXPECT_EQ(piece->GetTileByIndex(2)->moveType, MoveType::Run);
    }
    // The first piece alone carries the element; the pieces after it are bare floor.
    EXPECT_EQ(seg->pieceDatas[0]->GetTileByIndex(2)->element, NoteObjectType::X1L);
    EXPECT_EQ(seg->pieceDatas[1]->GetTileByIndex(2)->element, NoElement);
    // An empty chord gives no segment at all, so callers have to test the result.
    EXPECT_FALSE(map.CreateRoadSegmentDataFromMidi({}, 10.0f, 0, 0.0f, -1, 1, changes));
}

TEST_F(LevelDesignTest, ColourPitchDrawsFromTheInjectedGenerator) {
    const NoteList notes = MakeSong({{1.0f, "C7"}, {1.0f, "C5", 12.0f}, {2.0f, "C5", 12.0f}}, false, false);
    // Picks the fourth value of the range it is offered, so a colour of 3 shows that the range
    // starts at 0 and that the draw went through this function.
    map.SetRandom([](int min, int maxExclusive) { return min + 3 < maxExclusive ? min + 3 : min; });
    map.CreateRoadFromMidiFormat(notes, 1);
    EXPECT_EQ(map.roadDatas[0]->colorIndex, 3);
    EXPECT_EQ(map.roadDatas[1]->colorIndex, -1);

    LevelMap a;
    LevelMap b;
    a.SetRandomSeed(42);
    b.SetRandomSeed(42);
    const NoteList song = DesignSong();
    a.CreateRoadFromMidiFormat(song, 1);
    b.CreateRoadFromMidiFormat(song, 1);
    ASSERT_EQ(a.roadDatas.size(), b.roadDatas.size());
    // Guards the comparison: two maps without a single colour would match as well.
    bool coloured = false;
    for (std::size_t i = 0; i < a.roadDatas.size(); ++i) {
        EXPECT_EQ(a.roadDatas[i]->colorIndex, b.roadDatas[i]->colorIndex);
        coloured = coloured || a.roadDatas[i]->colorIndex >= 0;
    }
    EXPECT_TRUE(coloured);
}

TEST_F(LevelDesignTest, LastNoteThatIsNoLaneIsReported) {
    const NoteList notes = MakeSong({{1.0f, "C5", 12.0f}, {2.0f, "C6"}}, false, false);
    map.CreateRoadFromMidiFormat(notes, 1);
    EXPECT_TRUE(HasLogContaining("CreateRoadFromMidiFormat: the last note is not a lane note"));
}

TEST_F(LevelDesignTest, DesignSongsGenerateThroughTheChordPath) {
    const NoteList notes = DesignSong();
    // The closing D5 makes 41 instants, so with the floor before them and the bonus after them the
    // map has 43 segments.
    const auto generated = Generate(notes);
    // The placeholder's floor, one segment per instant with lane notes, the bonus.
    ASSERT_EQ(generated->roadDatas.size(), static_cast<std::size_t>(notes.back()->index + 2));
    EXPECT_EQ(generated->roadDatas.front()->atTime, 0.0f);
    ExpectWellFormed(*generated);
    const TileData* bone = generated->endPointSegment->GetBoneTile();
    ASSERT_NE(bone, nullptr);
    // The end position takes its x from the lane of the end segment's bone tile.
    EXPECT_FLOAT_EQ(generated->endPosition.x, LevelMaths::GetLocalPositionX(static_cast<float>(bone->lane())));
    // The same notes have to give the same level text a second time, so nothing may carry over
    // from one generation to the next.
    const auto again = Generate(notes);
    EXPECT_EQ(LevelGenerateExtention::GetLevelString(*again, true, notes),
              LevelGenerateExtention::GetLevelString(*generated, true, notes));
}

TEST_F(LevelDesignTest, SingleLineLevelKeepsToTheMiddleLane) {
    const NoteList notes = MakeRhythm(1.0f, {0.25f, 0.125f, 0.125f, 0.125f, 0.125f, 0.125f, 0.5f, 1.0f}, 10);
    LevelMap simple;
    // The map under test is a local one, so LevelMaths has to be pointed at it before it is
    // filled.
    LevelMaths::workingMap = &simple;
    simple.CreateSimpleDataNow(notes, true, 2);
    ASSERT_EQ(simple.roadDatas.size(), notes.size());
    EXPECT_EQ(simple.noteCount, static_cast<int>(notes.size()));
    for (const auto& seg : simple.roadDatas) {
        EXPECT_EQ(seg->segmentOffsetY, 0.0f);
        for (const auto& piece : seg->pieceDatas) {
            for (int lane = 0; lane < 5; ++lane) {
                const TileData* tile = piece->GetTileByIndex(lane);
                // Empty lanes are skipped, so a tile found in a lane other than 2 is what fails
                // here.
                if (!tile) continue;
                EXPECT_EQ(lane, 2);
                EXPECT_EQ(tile->shape, TileShape::Circle);
                EXPECT_EQ(tile->size, 2);
                EXPECT_NE(tile->moveType, MoveType::CrossJump);
                EXPECT_FALSE(tile->isDangerous());
            }
        }
    }
}

class LoadedLevelTest : public LevelDesignTest {
protected:
    // Parses the file into root, then sets up a copy and hands it to the caller. LevelMaths keeps
    // a plain pointer to that copy, so the caller must hold it while it uses LevelMaths. A file
    // that does not parse gives null, which callers check, as a function returning a value cannot
    // use ASSERT.
    std::unique_ptr<LevelMap> SetUpLoaded(const std::string& file, float startTime = 0.0f) {
        std::vector<SongNote> song;
        // Twelve single notes on the middle lane, half a second apart from 1.0 s to 6.5 s,
        // whatever the file says.
        for (int i = 0; i < 12; ++i) song.push_back({1.0f + 0.5f * static_cast<float>(i), "D5"});
        notes = MakeSong(song);
        std::string error;
        EXPECT_TRUE(LevelGenerateExtention::TryParse(file, root, notes, &error)) << error;
        if (!root) return nullptr;
        auto copy = root->Copy();
        LevelMaths::workingMap = copy.get();
        // A file without a minimum note space, which reads as 0 or less, falls back to 2.
        copy->LevelLoadedSetupNow(notes, 8.0f, 12.0f, root->minNoteSpace > 0.0f ? root->minNoteSpace : 2.0f, 0.25f,
                                  startTime);
        return copy;
    }

    NoteList notes;
    std::unique_ptr<LevelMap> root;
};

TEST_F(LoadedLevelTest, MovesComeFromTheLayout) {
    // A row with an index opens a segment and a row of bare commas adds an empty piece to it, the
    // gap. Segment 2 has no such row, so the road runs on into segment 3.
    const std::string file =
        "Index,Attime,T1,T2,T3,T4,T5,Height,Color,Vibrations,Speed = 2,EnviFx = Rain\n"
        "1,1.00,,,S1,,,0.00,,1\n,,,,,,,,,,,\n"
        "2,1.50,,,S1,,,0.00,,1\n"
        "3,2.00,,D1,,,,,,1\n,,,,,,,,,,,\n"
        "4,2.50,,,SN1,,,0.00,,1\n,,,,,,,,,,,\n"
        "5,3.00,,S2,S2,,,0.00,,1\n,,,,,,,,,,,\n"
        "6,3.50,,,S2,,,0.00,,1\n,,,,,,,,,,,\n"
        "7,4.00,,HR,C1,,,0.00,,1\n,,,,,,,,,,,\n"
        "8,4.50,,,S1,,,0.00,,1\n,,,,,,,,,,,\n";
    const auto map = SetUpLoaded(file);
    ASSERT_TRUE(map);
    // Segments go by the index written in the file, pieces and lanes count from 0, so column T3 is
    // lane 2.
    const auto tile = [&](int segment, int piece, int lane) {
        return map->SegmentByIndex(segment)->pieceDatas[static_cast<std::size_t>(piece)]->GetTileByIndex(lane);
    };
    EXPECT_EQ(tile(1, 0, 2)->moveType, MoveType::Jump) << "a tile before a gap takes off";
    // The loop stops before the segment's last piece, whose move is not checked here.
    for (std::size_t p = 0; p + 1 < map->SegmentByIndex(2)->pieceDatas.size(); ++p)
        EXPECT_EQ(tile(2, static_cast<int>(p), 2)->moveType, MoveType::Run) << p;
    EXPECT_EQ(tile(3, 0, 1)->moveType, MoveType::CrossJump);
    EXPECT_EQ(tile(4, 0, 2)->moveType, MoveType::Run) << "XN0 keeps its tile from taking off";
    // S2 asks for a wide tile, but two of them side by side shrink to size 1; alone in segment 6
    // it keeps size 2.
    EXPECT_EQ(tile(5, 0, 1)->size, 1);
    EXPECT_EQ(tile(5, 0, 2)->size, 1);
    EXPECT_EQ(tile(6, 0, 2)->size, 2);
    EXPECT_TRUE(tile(7, 0, 2)->isDangerous());
    EXPECT_EQ(tile(7, 0, 2)->size, 1);
    EXPECT_EQ(tile(7, 0, 2)->shape, TileShape::Circle);
    // Lane 2 is dangerous here, so it must not be picked as the segment's main tile.
    EXPECT_NE(map->SegmentByIndex(7)->mainTileIndex, 2);
    EXPECT_EQ(map->enviromentFXID, 2);
    // The root map is never changed by a run's set-up.
    EXPECT_EQ(root->roadDatas[0]->pieceDatas.size(), 2u);
    EXPECT_EQ(root->roadDatas[0]->pieceDatas[0]->GetTileByIndex(2)->moveType, MoveType::None);
}

TEST_F(LoadedLevelTest, EndAndCheckpointFollowTheLastJumps) {
    std::string file = "Index,Attime,T1,T2,T3,T4,T5,Height,Color,Vibrations,Speed = 2,EnviFx = Default\n";
    // Each tile is followed by a gap row, so the ball has to jump from note to note.
    for (int i = 1; i <= 12; ++i) file += std::to_string(i) + ",0.00,,,S1,,,0.00,,1\n,,,,,,,,,,,\n";
    const auto map = SetUpLoaded(file, 3.0f);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->endPointSegment->index, 12);
    // The rows give 0.00 as their time, yet the end lies at 6.5 s: the times come from the notes,
    // the twelfth being 1.0 + 11 * 0.5.
    EXPECT_FLOAT_EQ(map->endPosition.z, LevelMaths::GetPositionAttime(6.5f).z);
    ASSERT_NE(map->checkPointSegment, nullptr);
    // The run starts at 3.0 s, so its checkpoint may not lie later than that.
    EXPECT_LE(map->checkPointSegment->atTime, 3.0f);
    EXPECT_EQ(map->roadDatas.back()->pieceDatas.size(), 42u);
    ExpectWellFormed(*map);
}
