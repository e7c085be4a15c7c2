/*
 * Generates levels from hand-made note lists and checks the road that comes out: speed, colours,
 * obstacles, jumps, moving tiles, lead-in and bonus road. Most tests go through the Generate
 * helper; a few drive LevelMap by hand, in the order SetupBase, CreateRoadDatas, LinkSegment,
 * SetupRoadDatas, to look at one stage. The generator reads static state in LevelMaths and
 * GameCoreManager as well as its arguments, so the fixture sets up tuning and config before each
 * test, and a test changes a setting before the run it should affect. The last test covers
 * SegmentRoom, which makes road segments, without the fixture.
 */
#include "content/MidiHelper.h"
#include "core/GameConfig.h"
#include "core/GameCoreManager.h"
#include "level/LevelGenerateExtention.h"
#include "level/LevelMap.h"
#include "level/LevelMaths.h"
#include "tests/level/dodge_check.h"
#include "tests/level/level_check.h"
#include "tests/level/level_songs.h"
#include "tests/support/GameTest.h"

#include <array>
#include <set>
#include <utility>

namespace {
// The gaps add up to 3.25 seconds and mix single beats with a run of four fast ones, so one song
// reaches several kinds of segment.
const std::vector<float> Mixed{0.25f, 0.25f, 0.5f, 0.25f, 1.0f, 0.125f, 0.125f, 0.125f, 0.125f, 0.5f};
const std::vector<float> FastThenSlow{0.125f, 0.125f, 0.125f, 0.125f, 0.125f, 0.125f, 0.125f, 0.125f,
                                      0.5f,   0.5f,   0.5f,   0.5f};

// The songs every structural check walks.
std::vector<NoteList> TestSongs() {
    std::vector<NoteList> songs;
    songs.push_back(MakeRhythm(1.0f, {0.25f}, 120));
    songs.push_back(MakeRhythm(0.5f, Mixed, 20));
    songs.push_back(MakeRhythm(2.0f, {0.5f, 0.5f, 1.0f, 0.25f, 0.25f, 2.0f}, 15));
    songs.push_back(MakeRhythm(1.0f, {0.125f, 0.125f, 0.125f, 0.125f, 0.125f, 0.125f, 0.75f}, 12));
    songs.push_back(MakeRhythm(2.0f, FastThenSlow, 10));
    // A few chords, too few for a level-design file.
    std::vector<SongNote> chords;
    // Sixty notes 0.3 s apart, with an E5 added at i = 5, 15 and so on up to 55. That makes six
    // pairs at exactly the same time, so the generator also meets a gap of zero.
    for (int i = 0; i < 60; ++i) {
        const float t = 1.0f + 0.3f * static_cast<float>(i);
        chords.push_back({t, "C5"});
        if (i % 10 == 5) chords.push_back({t, "E5"});
    }
    songs.push_back(MakeSong(chords));
    return songs;
}

int CountTraps(const RoadSegmentData& seg) {
    int traps = 0;
    for (const auto& piece : seg.pieceDatas) {
        // A lane without a tile is a null pointer, so the null test has to come before the call.
        for (const auto& tile : piece->tiles) traps += tile && tile->isDangerous() ? 1 : 0;
    }
    return traps;
}

// Looks through the pieces in road order and the lanes from 0 up. The pointer still belongs to the
// segment, and it is null when no piece holds a tile, as on a segment whose floor was cleared.
const TileData* FirstTile(const RoadSegmentData& seg) {
    for (const auto& piece : seg.pieceDatas) {
        for (const auto& tile : piece->tiles) {
            if (tile && HasTile(tile->type())) return tile.get();
        }
    }
    return nullptr;
}
}  // namespace

class LevelGenerateTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        UseTuning();
        // This points into the fixture, and gtest builds a new fixture for each test, so it has to
        // be set again every time. Changes a test makes to config reach the generator through it.
        LevelMaths::gameConfig = &config;
    }
    GameConfig config;
};

TEST_F(LevelGenerateTest, SpeedFromTheSmallestMainGap) {
    // The speed is the wanted space of 2 divided by the smallest gap, held between 8 and 12, and
    // the space then follows from speed times gap. A gap of 0.1 asks for 20, gets 12 and leaves
    // 1.2. In the last row 0.5 is the smaller gap: it asks for 4, gets 8 and leaves 4.
    const struct { float gap, other, smallest, speed, minNoteSpace; NoteType type; } cases[] = {
        {0.25f, 0.5f, 0.25f, 8.0f, 2.0f, NoteType::X1},  {0.2f, 0.5f, 0.2f, 10.0f, 2.0f, NoteType::X1},
        {0.1f, 0.5f, 0.1f, 12.0f, 1.2f, NoteType::X1},   {1.0f, 0.5f, 0.5f, 8.0f, 4.0f, NoteType::X2},
    };
    for (const auto& c : cases) {
        const NoteList notes = MakeRhythm(1.0f, {c.gap, c.other}, 10);
        LevelMap map;
        map.SetupBase(notes, 8.0f, 12.0f, 2.0f);
        EXPECT_NEAR(map.speed, c.speed, 1e-4f) << c.gap;
        EXPECT_NEAR(map.minNoteSpace, c.minNoteSpace, 1e-4f) << c.gap;
        EXPECT_NEAR(map.MinNoteDeltaTime, c.smallest, 1e-4f) << c.gap;
        EXPECT_EQ(map.minNoteType, c.type) << c.gap;
    }
}

TEST_F(LevelGenerateTest, OnlyMainNotesSetTheSpeedUnlessThereAreNone) {
    std::vector<SongNote> song;
    // The D5 notes are 0.5 s apart and end at 10.5. The A3 notes that follow are only 0.1 s apart,
    // so counting them would bring the smallest gap down to 0.1.
    for (int i = 0; i < 20; ++i) song.push_back({1.0f + 0.5f * static_cast<float>(i), "D5"});
    for (int i = 0; i < 20; ++i) song.push_back({11.0f + 0.1f * static_cast<float>(i), "A3"});
    LevelMap map;
    map.SetupBase(MakeSong(song), 8.0f, 12.0f, 2.0f);
    EXPECT_NEAR(map.MinNoteDeltaTime, 0.5f, 1e-4f);

    std::vector<SongNote> other;
    // With only A3 notes the generator falls back to them: their gap of 0.2 gives a speed of 2 /
    // 0.2 = 10.
    for (int i = 0; i < 20; ++i) other.push_back({1.0f + 0.2f * static_cast<float>(i), "A3"});
    const NoteList notes = MakeSong(other);
    LevelMap none;
    none.SetupBase(notes, 8.0f, 12.0f, 2.0f);
    EXPECT_NEAR(none.MinNoteDeltaTime, 0.2f, 1e-4f);
    EXPECT_NEAR(none.speed, 10.0f, 1e-4f);
    const auto generated = Generate(notes);
    int traps = 0;
    for (const auto& seg : generated->roadDatas) traps += CountTraps(*seg);
    EXPECT_GT(traps, 0) << "a song of other notes still gets obstacles";
}

TEST_F(LevelGenerateTest, ColourChangesAtThirdsOfTheSong) {
    NoteList notes;
    // The song ends at 100, so the borders lie near 33.3 and 66.7. The notes at 33 and 34 sit on
    // either side of the first, and 70 is the first note past the second.
    for (const float t : {0.0f, 10.0f, 20.0f, 33.0f, 34.0f, 60.0f, 70.0f, 100.0f}) {
        auto note = std::make_shared<NoteData>();
        note->atTime = t;
        note->index = static_cast<int>(notes.size());
        notes.push_back(note);
    }
    LevelMap map;
    map.CreateRoadDatas(notes);
    std::vector<int> colours;
    for (const auto& seg : map.roadDatas) colours.push_back(seg->colorIndex);
    // A segment holds a colour index only where the colour changes; -1 marks one that brings no
    // change.
    EXPECT_EQ(colours, (std::vector<int>{0, -1, -1, -1, 1, -1, 2, -1}));
}

TEST_F(LevelGenerateTest, PlaceholderAloneGivesOneSegment) {
    // One default note leaves no gap to measure. The speed then stays at the lower limit of 8, and
    // the same segment is both start and end.
    NoteList notes{std::make_shared<NoteData>()};
    LevelMap map;
    // Generate is not used here, so the working map has to be set by hand before the stages run.
    LevelMaths::workingMap = &map;
    map.SetupBase(notes, 8.0f, 12.0f, 2.0f);
    map.CreateRoadDatas(notes);
    map.LinkSegment();
    ASSERT_EQ(map.roadDatas.size(), 1u);
    EXPECT_EQ(map.roadDatas[0]->length, 1.0f);
    EXPECT_EQ(map.startPointSegment, map.endPointSegment);
    EXPECT_EQ(map.speed, 8.0f);
}

TEST_F(LevelGenerateTest, EveryGeneratedMapIsWellFormed) {
    for (const NoteList& notes : TestSongs()) {
        const auto map = Generate(notes);
        ASSERT_EQ(map->roadDatas.size(), notes.size() + 1) << "one segment per note and the bonus";
        ExpectWellFormed(*map);
        // The note count takes in the bonus segment, so it is one more than the number of notes.
        EXPECT_EQ(map->noteCount, static_cast<int>(map->roadDatas.size()));
    }
}

TEST_F(LevelGenerateTest, SameNotesGiveTheSameFileTwice) {
    for (const NoteList& notes : TestSongs()) {
        const auto a = Generate(notes);
        // The text is taken before the second run, so random state carried over from the first run
        // would show up as a difference.
        const std::string first = LevelGenerateExtention::GetLevelString(*a, true, notes);
        const auto b = Generate(notes);
        EXPECT_EQ(LevelGenerateExtention::GetLevelString(*b, true, notes), first);
    }
}

TEST_F(LevelGenerateTest, FirstSegmentRunsAndTheLastJumpsWithAStar) {
    const NoteList notes = MakeRhythm(1.0f, Mixed, 10);
    LevelMap map;
    LevelMaths::workingMap = &map;
    // These stages build on each other: notes and base values first, then one segment per note,
    // then the links, and last the tiles. Leaving out LinkSegment or changing the order would
    // leave SetupRoadDatas without what it works from.
    map.SetNotes(notes, MidiUtils::GetGroupComboData(notes));
    map.SetupBase(notes, 8.0f, 12.0f, 2.0f);
    map.CreateRoadDatas(notes);
    map.LinkSegment();
    map.SetupRoadDatas(0.25f, 0.0f, 1.0f, false, false);
    EXPECT_EQ(FirstTile(*map.roadDatas.front())->moveType, MoveType::Run);
    // No bonus road has been added at this stage, so the back of the list is the segment of the
    // last note.
    const RoadSegmentData& last = *map.roadDatas.back();
    EXPECT_EQ(FirstTile(last)->moveType, MoveType::Jump);
    EXPECT_TRUE(last.pieceDatas.front()->IsExist(NoteObjectType::X1Star));
    int stars = 0;
    for (const auto& seg : map.roadDatas) stars += seg->pieceDatas.front()->IsExist(NoteObjectType::X1Star) ? 1 : 0;
    // The star on the last segment is one of exactly three on the whole road.
    EXPECT_EQ(stars, 3);
}

TEST_F(LevelGenerateTest, NoObstaclesEarlyOrWithoutDifficulty) {
    for (const NoteList& notes : TestSongs()) {
        const auto map = Generate(notes);
        for (const auto& seg : map->roadDatas) {
            // The limit is inclusive: a segment at exactly 3 s must still be free of obstacles.
            if (seg->atTime <= 3.0f) {
                EXPECT_EQ(CountTraps(*seg), 0) << seg->atTime;
            }
        }
        // The second argument is the difficulty. At zero the whole road has to be free of
        // obstacles, not just its start.
        const auto easy = Generate(notes, 0.0f);
        for (const auto& seg : easy->roadDatas) EXPECT_EQ(CountTraps(*seg), 0) << seg->atTime;
    }
}

// A dodge the ball cannot make in time leaves the obstacle out, and a later
// note gets it: the road keeps its obstacles, only sooner dodges go.
TEST_F(LevelGenerateTest, FairDodgesLeaveOutOnlyObstaclesTheBallCannotGetPast) {
    const GameplayConfigs::DodgeTiming& timing = LevelMaths::configs.fairDodge;
    const auto tooSoon = [&](const LevelMap& map) {
        int count = 0;
        // Adds one for each dodge that leaves less time than the timing asks for when crossing
        // that number of lanes.
        for (const Dodge& dodge : DodgesPastObstacles(map)) count += dodge.seconds < timing.SecondsFor(dodge.lanes);
        return count;
    };
    const auto obstacles = [](const LevelMap& map) {
        int count = 0;
        // Counts segments that hold an obstacle, not single tiles, so a segment with three traps
        // still adds one.
        for (const auto& seg : map.roadDatas) count += CountTraps(*seg) > 0 ? 1 : 0;
        return count;
    };
    const std::vector<NoteList> songs{MakeRhythm(1.0f, {0.2f, 0.4f, 0.2f, 0.2f, 0.4f, 0.8f, 0.4f, 0.6f}, 25),
                                      MakeRhythm(1.0f, Mixed, 20)};
    for (const NoteList& notes : songs) {
        const auto asLaid = Generate(notes);
        const auto fair = Generate(notes, 1.0f, 0.0f, true);
        // The plain road must contain dodges that are too short, or the zero expected of the fair
        // road would prove nothing.
        EXPECT_GT(tooSoon(*asLaid), 0);
        EXPECT_EQ(tooSoon(*fair), 0);
        // Integer division rounds the limit down: with 10 obstacles as laid it is 30 / 4 = 7, so
        // the fair road needs at least 8.
        EXPECT_GT(obstacles(*fair), obstacles(*asLaid) * 3 / 4);
        ExpectWellFormed(*fair);
    }
}

TEST_F(LevelGenerateTest, LaneWalkStaysOnTheRoadAndThreeLaneLandsInside) {
    for (const NoteList& notes : TestSongs()) {
        const auto map = Generate(notes);
        for (const auto& seg : map->roadDatas) {
            EXPECT_GE(seg->boneIndex, 0);
            EXPECT_LE(seg->boneIndex, 4);
            // The bonus segment at the back and segments without pieces are left out, as the
            // narrower lane range holds only for early road with a floor.
            if (seg->atTime <= 3.0f && seg.get() != map->roadDatas.back().get() && !seg->pieceDatas.empty()) {
                EXPECT_GE(seg->boneIndex, 1) << "no lane step before 3 s";
                EXPECT_LE(seg->boneIndex, 3) << "no lane step before 3 s";
            }
        }
    }
}

TEST_F(LevelGenerateTest, FastPairsNeverCrossJump) {
    // Each round has a single gap of 0.125 among gaps of 0.5, so two notes are close together but
    // no fast run forms.
    const NoteList notes = MakeRhythm(4.0f, {0.5f, 0.5f, 0.5f, 0.125f, 0.5f, 0.5f, 0.5f}, 6);
    const auto map = Generate(notes);
    for (const auto& seg : map->roadDatas) {
        const TileData* tile = FirstTile(*seg);
        // A segment without a tile passes, since it has no move to check.
        EXPECT_TRUE(!tile || tile->moveType != MoveType::CrossJump) << seg->index;
    }
}

TEST_F(LevelGenerateTest, LongFastRunsCrossJumpOverDiamonds) {
    // Eight gaps of 0.125 in a row make the long run that the single fast pair in the test above
    // does not.
    const NoteList notes = MakeRhythm(4.0f, FastThenSlow, 3);
    const auto map = Generate(notes);
    int crossJumps = 0;
    bool rows = false;
    for (const auto& seg : map->roadDatas) {
        const TileData* tile = FirstTile(*seg);
        if (!tile || tile->moveType != MoveType::CrossJump) continue;
        ++crossJumps;
        // Staying off lanes 0 and 4 leaves a lane on both sides of the ball during a cross jump.
        EXPECT_GE(seg->boneIndex, 1);
        EXPECT_LE(seg->boneIndex, 3);
        EXPECT_EQ(CountTraps(*seg), 0);
        // Not every cross jump needs a diamond in the ball's lane; one on the whole road is
        // enough.
        rows = rows || IsDiamond(seg->pieceDatas.front()->GetTileByIndex(seg->boneIndex)->element);
    }
    EXPECT_GE(crossJumps, 4);
    EXPECT_TRUE(rows);
}

TEST_F(LevelGenerateTest, BonusRoadFollowsTheEndPlatform) {
    const NoteList notes = MakeRhythm(1.0f, {0.25f}, 40);
    auto map = Generate(notes);
    const RoadSegmentData& bonus = *map->roadDatas.back();
    // 40 pieces are flown over and carry diamonds, and the last two are run on without any. The
    // loop below relies on this split.
    ASSERT_EQ(bonus.pieceDatas.size(), 42u);
    // The bonus road starts 10 above and 25 beyond the end platform, and its end lies another 40
    // further along z.
    const glm::vec3 expected = map->endPosition + glm::vec3(0.0f, 10.0f, 25.0f);
    EXPECT_NEAR(map->bonusStartPosition.z, expected.z, 1e-4f);
    EXPECT_NEAR(map->bonusEndPosition.z, expected.z + 40.0f, 1e-4f);
    for (std::size_t i = 0; i < bonus.pieceDatas.size(); ++i) {
        const TileData* tile = bonus.pieceDatas[i]->GetTileByIndex(2);
        ASSERT_NE(tile, nullptr);
        EXPECT_TRUE(tile->isHideRender);
        EXPECT_EQ(tile->moveType, i < 40 ? MoveType::Fly : MoveType::Run) << i;
        EXPECT_EQ(IsDiamond(tile->element), i < 40) << i;
    }
    EXPECT_NEAR(bonus.pieceDatas[0]->GetTileByIndex(2)->position.z, map->bonusStartPosition.z, 1e-3f);
    // With the default tuning the diamonds grow along the flight, from X1D on the first piece to
    // X5D on the last one flown over.
    EXPECT_EQ(bonus.pieceDatas[0]->GetTileByIndex(2)->element, NoteObjectType::X1D);
    EXPECT_EQ(bonus.pieceDatas[39]->GetTileByIndex(2)->element, NoteObjectType::X5D);

    LevelMaths::configs.feverDiamondSizeForm = TuningCurve::Constant(3.0f);
    // The new map replaces the one that bonus refers to, so bonus must not be used from here on.
    // The constant curve of 3 has to give X3D on all 40 pieces.
    map = Generate(notes);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(map->roadDatas.back()->pieceDatas[static_cast<std::size_t>(i)]->GetTileByIndex(2)->element,
                  NoteObjectType::X3D);
}

TEST_F(LevelGenerateTest, StartAtZeroLeadsInOverTheFirstSegments) {
    const NoteList notes = MakeRhythm(1.0f, Mixed, 10);
    const auto map = Generate(notes);
    RoadSegmentData* lead = map->checkPointSegment;
    ASSERT_EQ(lead, map->roadDatas.front().get());
    EXPECT_EQ(lead->boneIndex, 2);
    EXPECT_EQ(lead->colorIndex, 0);
    ASSERT_FALSE(lead->pieceDatas.empty());
    // The lead-in is three lanes wide, with lane 2, the middle of the road, as its bone lane.
    for (const auto& piece : lead->pieceDatas) EXPECT_EQ(piece->StayableCount(), 3);
}

TEST_F(LevelGenerateTest, LaterStartLeadsInFiveSecondsBeforeTheCheckpoint) {
    const NoteList notes = MakeRhythm(1.0f, Mixed, 20);
    // The third argument is the start time. The checkpoint segment is then the start of the
    // lead-in, so its time lies before 30 s.
    const auto map = Generate(notes, 1.0f, 30.0f);
    const RoadSegmentData* lead = map->checkPointSegment;
    ASSERT_NE(lead, nullptr);
    EXPECT_GT(lead->atTime, 20.0f);
    EXPECT_LT(lead->atTime, 30.0f);
    // The ball starts here, past the segments that brought earlier colour changes, so this segment
    // needs a colour of its own and not the -1 for no change.
    EXPECT_NE(lead->colorIndex, -1);
    // The segments between the lead-in and the checkpoint give up their floor.
    int cleared = 0;
    for (const auto& seg : map->roadDatas) cleared += seg->pieceDatas.empty() ? 1 : 0;
    EXPECT_GT(cleared, 0);
    ExpectWellFormed(*map);
}

TEST_F(LevelGenerateTest, RebornAtTheCheckpointBuildsNoLeadIn) {
    // This has to be set before Generate. The checkpoint then keeps its normal jump, and no
    // segment gives up its floor for a lead-in.
    LevelMaths::rebornAtCheckPoint = true;
    const NoteList notes = MakeRhythm(1.0f, Mixed, 10);
    const auto map = Generate(notes, 1.0f, 10.0f);
    ASSERT_NE(map->checkPointSegment, nullptr);
    EXPECT_EQ(FirstTile(*map->checkPointSegment)->moveType, MoveType::Jump);
    for (const auto& seg : map->roadDatas) EXPECT_FALSE(seg->pieceDatas.empty());
}

TEST_F(LevelGenerateTest, RepeatedDeathsClearTheObstaclesOfThatSegment) {
    const NoteList notes = MakeRhythm(1.0f, {0.25f}, 200);
    const auto first = Generate(notes);
    // The first run only serves to find a segment with an obstacle. This works because the same
    // notes give the same road, so the second run would put an obstacle there again.
    int trapped = -1;
    for (const auto& seg : first->roadDatas) {
        if (CountTraps(*seg) > 0) {
            trapped = seg->index;
            break;
        }
    }
    ASSERT_GE(trapped, 0);
    config.SetRemoveObstacle(1);
    config.SetRemoveObstacleStep(3);
    // The death count matches the step of 3 set above, which is what makes the next run clear this
    // segment.
    GameCoreManager::playerDeathIndex = trapped;
    GameCoreManager::playerDeathIndexCount = 3;
    const auto second = Generate(notes);
    EXPECT_EQ(CountTraps(*second->SegmentByIndex(trapped)), 0);
    // The run uses the count up, so the next level starts counting deaths from zero.
    EXPECT_EQ(GameCoreManager::playerDeathIndexCount, 0);
}

TEST_F(LevelGenerateTest, JumpPointsPerLaneAndTheLastJumpEndsOnThePlatform) {
    config.gameVisualVibration = 2;
    const NoteList notes = MakeRhythm(1.0f, {0.5f}, 30);
    const auto map = Generate(notes);
    const RoadSegmentData* jumpSeg = nullptr;
    for (const auto& seg : map->roadDatas) {
        // Takes the first segment with one jump spot per lane. The end segment is passed over
        // because its jump goes to the platform and is checked on its own below.
        if (seg->moveActionPoints.size() == 5 && seg.get() != map->endPointSegment) {
            jumpSeg = seg.get();
            break;
        }
    }
    ASSERT_NE(jumpSeg, nullptr);
    const TileData* takeOff = jumpSeg->GetBoneTile();
    for (int lane = 0; lane < 5; ++lane) {
        const MoveTypePointData& point = *jumpSeg->moveActionPoints[static_cast<std::size_t>(lane)];
        EXPECT_FLOAT_EQ(point.start.x, LevelMaths::GetLocalPositionX(static_cast<float>(lane)));
        EXPECT_FLOAT_EQ(point.start.z, takeOff->position.z);
        // A spot exists for each of the five lanes, but it is marked as created only where the
        // first piece has a tile to jump from.
        EXPECT_EQ(point.isCreate, jumpSeg->pieceDatas[0]->GetTileByIndex(lane) != nullptr);
        EXPECT_GT(point.endTime, point.startTime);
    }
    EXPECT_EQ(jumpSeg->visualVibration, 1);
    const auto& last = map->endPointSegment->moveActionPoints;
    ASSERT_FALSE(last.empty());
    // The bone lane's spot is placed, so the ball can jump onto the platform.
    const int bone = map->endPointSegment->boneIndex;
    // Checked before indexing, so a spot list too short for the bone lane ends the test here and
    // is not read past its end.
    ASSERT_LT(static_cast<std::size_t>(bone), last.size());
    EXPECT_TRUE(last[static_cast<std::size_t>(bone)]->isCreate);
    EXPECT_FALSE(last.front()->applyEndOffset);
    // The last jump ends at a fixed place on the platform, so the end offset must not be applied
    // on top of it.
    EXPECT_EQ(last.front()->end, map->endPosition + LevelMaths::configs.endFlatOffset);
    // Stars are listed in road order.
    ASSERT_FALSE(map->starTiles.empty());
    for (std::size_t i = 1; i < map->starTiles.size(); ++i)
        EXPECT_LT(map->starTiles[i - 1]->attime, map->starTiles[i]->attime);
}

TEST_F(LevelGenerateTest, CrossJumpTilesAreLiftedOntoTheArc) {
    const NoteList notes = MakeRhythm(4.0f, FastThenSlow, 3);
    const auto map = Generate(notes);
    int lifted = 0;
    for (const auto& seg : map->roadDatas) {
        const TileData* tile = FirstTile(*seg);
        // Tiles are compared with their segment's own height, so a road that merely lies higher
        // does not count as lifted.
        if (tile && tile->moveType == MoveType::CrossJump && tile->position.y > seg->segmentOffsetY + 0.5f) ++lifted;
    }
    EXPECT_GT(lifted, 0);
    // A gravity other than zero shows that a jump arc was worked out during the run.
    EXPECT_NE(map->jumpDataTmp.gravity, 0.0f);
}

TEST_F(LevelGenerateTest, LanesLeavingAtDifferentTimesAreLiftedAsEachAlone) {
    // Five segments of three pieces, a tile in every lane.
    const auto build = [](LevelMap& map) {
        for (int s = 0; s < 5; ++s) {
            auto seg = std::make_unique<RoadSegmentData>();
            seg->index = s;
            for (int j = 0; j < 3; ++j) {
                auto piece = std::make_unique<RoadPieceData>();
                piece->index = j;
                piece->segmentIndex = s;
                // The pieces lie at s, s + 0.3 and s + 0.6, so the road has 15 piece times from 0
                // to 4.6. The counts at the end of the test follow from them.
                piece->attime = static_cast<float>(s) + 0.3f * static_cast<float>(j);
                for (int k = 0; k < RoadPieceData::LaneCount; ++k) {
                    auto tile = std::make_unique<TileData>(k, s);
                    tile->SetTileType(TileType::Tile_Si_N_So);
                    tile->position = {static_cast<float>(k), 0.0f, piece->attime * 10.0f};
                    piece->tiles[static_cast<std::size_t>(k)] = std::move(tile);
                }
                seg->pieceDatas.push_back(std::move(piece));
            }
            map.roadDatas.push_back(std::move(seg));
        }
    };
    LevelMap together;
    LevelMap alone;
    build(together);
    build(alone);
    // Lanes 0, 1 and 3 leave at different times; 2 and 4 do not jump.
    std::array<MoveTypePointData, RoadPieceData::LaneCount> spots{};
    // The entries are plain pointers into spots, so spots has to stay alive and in place while
    // they are used. Lanes 2 and 4 stay null, which marks them as not jumping.
    LevelMap::PointArray lanes{};
    for (const auto& [lane, start] : {std::pair{0, 0.2f}, std::pair{1, 2.5f}, std::pair{3, 1.2f}}) {
        MoveTypePointData& spot = spots[static_cast<std::size_t>(lane)];
        spot.type = MoveType::Jump;
        spot.size = 1.0f;
        spot.startTime = start;
        spot.start = {static_cast<float>(lane), 0.0f, start * 10.0f};
        lanes[static_cast<std::size_t>(lane)] = &spot;
    }
    const RoadPieceData& landing = *together.roadDatas[4]->pieceDatas[0];
    // One call lifts all three lanes in the first map; the loop below then lifts them one at a
    // time in the second. Both land on the first piece of segment 4.
    ASSERT_TRUE(together.FillEndDataToArrayJumpPoint(lanes, landing, landing.GetTileByIndex(2)));
    for (int lane : {0, 1, 3}) {
        alone.SetTileHeightOnJump(spots[static_cast<std::size_t>(lane)], *alone.roadDatas[4]->pieceDatas[0],
                                  *alone.roadDatas[4]->pieceDatas[0]->GetTileByIndex(lane), lane);
    }
    std::array<int, RoadPieceData::LaneCount> lifted{};
    for (std::size_t s = 0; s < together.roadDatas.size(); ++s) {
        for (std::size_t j = 0; j < 3; ++j) {
            for (int k = 0; k < RoadPieceData::LaneCount; ++k) {
                const TileData& a = *together.roadDatas[s]->pieceDatas[j]->GetTileByIndex(k);
                const TileData& b = *alone.roadDatas[s]->pieceDatas[j]->GetTileByIndex(k);
                EXPECT_EQ(a.position, b.position) << s << " " << j << " " << k;
                lifted[static_cast<std::size_t>(k)] += a.position.y != 0.0f ? 1 : 0;
            }
        }
    }
    // Each lane lifts only what lies after its own start.
    EXPECT_EQ(lifted, (std::array<int, RoadPieceData::LaneCount>{11, 4, 0, 8, 0}));
}

TEST_F(LevelGenerateTest, MovingTilesWaitForTheirShareOfTheSong) {
    config.SetGameTileMoveIn(0.3f);
    const NoteList notes = MakeRhythm(1.0f, {0.5f}, 100);
    const auto map = Generate(notes);
    const float first = static_cast<float>(map->startPointSegment->index);
    const float span = static_cast<float>(map->endPointSegment->index) - first;
    bool anyMoving = false;
    for (const auto& seg : map->roadDatas) {
        for (const auto& piece : seg->pieceDatas) {
            for (const auto& tile : piece->tiles) {
                if (!tile || tile->movingAction == glm::vec3(0.0f)) continue;
                anyMoving = true;
                // The share is measured between the start and end segments. With a span of 99 from
                // index 0, segment 29 gives 0.293 and may not move, while segment 30 gives 0.303
                // and may.
                EXPECT_GT((static_cast<float>(seg->index) - first) / span, 0.3f);
            }
        }
    }
    // Without this the test would pass on a road where nothing moves.
    EXPECT_TRUE(anyMoving);
    // Once this is set, no tile may move, whatever its share of the song.
    LevelMaths::BlockControll = true;
    const auto preview = Generate(notes);
    for (const auto& seg : preview->roadDatas)
        for (const auto& piece : seg->pieceDatas)
            for (const auto& tile : piece->tiles) EXPECT_TRUE(!tile || tile->movingAction == glm::vec3(0.0f));
}

TEST_F(LevelGenerateTest, RoutineGivesTheSameMapAsTheImmediateForm) {
    const NoteList notes = MakeRhythm(1.0f, Mixed, 6);
    const auto now = Generate(notes);
    auto map = std::make_unique<LevelMap>();
    // The first run worked on another map, so the working map has to be moved to this one before
    // the routine starts.
    LevelMaths::workingMap = map.get();
    // Calling this only creates the routine; the loop below resumes it step by step until it is
    // done. The values have to match those Generate uses, or the two texts would differ.
    engine::Routine routine = map->MidiAutoGenerateSetup(notes, 1.0f, 8.0f, 12.0f, 2.0f, 0.25f, 0.0f);
    while (!routine.handle().done()) routine.handle().resume();
    EXPECT_EQ(LevelGenerateExtention::GetLevelString(*map, true, notes),
              LevelGenerateExtention::GetLevelString(*now, true, notes));
}

// Segments made in a map's room keep their own spots, a copy outlives the
// room, a room whose segments are all gone is used again, and the next
// room, made in the blocks the first one left, writes nothing into the copy.
TEST(SegmentRoomTest, SegmentsKeepTheirOwnSpotsAndTheRoomIsUsedAgain) {
    constexpr int Segments = 150;  // past the reserve, so the room grows
    constexpr int Spots = 7;       // past one block of spots, so some go to the heap
    std::unique_ptr<RoadSegmentData> copy;
    for (int rooms = 0; rooms < 2; ++rooms) {
        SegmentRoom room;
        for (int round = 0; round < 2; ++round) {
            room.Reserve(3);
            // Declared after the room, so the segments are destroyed at the end of each round
            // while the room still exists. The second round therefore starts with the room empty
            // again.
            std::vector<std::unique_ptr<RoadSegmentData>> segments;
            for (int i = 0; i < Segments; ++i) {
                NoteData note;
                note.index = i;
                note.atTime = static_cast<float>(i);
                segments.push_back(room.Make(note));
                // With fewer than ten spots, i * 10 + k is different for each segment and spot, so
                // a block shared by mistake shows up as a wrong value.
                for (int k = 0; k < Spots; ++k) segments.back()->AddMovePoint().size = static_cast<float>(i * 10 + k);
                // The piece list grows in the room too.
                for (int k = 0; k < Spots; ++k) {
                    segments.back()->pieceDatas.push_back(std::make_unique<RoadPieceData>());
                    segments.back()->pieceDatas.back()->length = static_cast<float>(i * 10 + k);
                }
            }
            for (int i = 0; i < Segments; ++i) {
                const RoadSegmentData& seg = *segments[static_cast<std::size_t>(i)];
                ASSERT_EQ(seg.index, i);
                ASSERT_EQ(seg.moveActionPoints.size(), static_cast<std::size_t>(Spots));
                ASSERT_EQ(seg.pieceDatas.size(), static_cast<std::size_t>(Spots));
                for (int k = 0; k < Spots; ++k) {
                    EXPECT_EQ(seg.moveActionPoints[static_cast<std::size_t>(k)]->size, static_cast<float>(i * 10 + k));
                    EXPECT_EQ(seg.pieceDatas[static_cast<std::size_t>(k)]->length, static_cast<float>(i * 10 + k));
                }
            }
            // Taken from the first room after its reuse. The second room then runs in full before
            // the copy is checked, which gives it the chance to overwrite shared memory.
            if (round == 1 && rooms == 0) copy = segments[42]->Copy();
        }
    }
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->index, 42);
    EXPECT_FLOAT_EQ(copy->atTime, 42.0f);
    // The copy's pieces are its own, not in the room that is gone.
    ASSERT_EQ(copy->pieceDatas.size(), static_cast<std::size_t>(Spots));
    // Adding a piece makes the copy's list grow after both rooms are gone, and the seven pieces
    // from before must keep 420 to 426.
    copy->pieceDatas.push_back(std::make_unique<RoadPieceData>());
    for (int k = 0; k < Spots; ++k) EXPECT_EQ(copy->pieceDatas[static_cast<std::size_t>(k)]->length, static_cast<float>(420 + k));
}
