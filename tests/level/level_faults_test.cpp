// Chords put several segments on one index: every lookup that means a
// segment's index must find it by index, never by list position.
#include "content/MidiHelper.h"
#include "core/GameConfig.h"
#include "core/GameCoreManager.h"
#include "level/LevelMap.h"
#include "level/LevelMaths.h"
#include "tests/level/level_check.h"
#include "tests/level/level_songs.h"
#include "tests/support/GameTest.h"

#include <algorithm>
#include <cmath>

namespace {
// Steady notes with a chord every few beats, too few chords for a
// level-design file; positions run ahead of indexes after each chord.
NoteList ChordSong() {
    // One round of seven gaps lasts 3 seconds, and no gap is longer than 1 second.
    static const float gaps[] = {0.25f, 0.5f, 0.25f, 1.0f, 0.5f, 0.25f, 0.25f};
    std::vector<SongNote> song;
    float t = 1.0f;
    for (int i = 0; i < 160; ++i) {
        song.push_back({t, "D5"});
        // Eight chords, at i = 3, 23 and so on up to 143. The notes of a chord share one index, so
        // the 168 notes end at index 160, and the first chord is index 4.
        if (i % 20 == 3) song.push_back({t, "E5"});
        t += gaps[i % 7];
    }
    return MakeSong(song);
}

// Counts the dangerous tiles of a segment over all its pieces. Empty lanes hold null and count as
// zero.
int Traps(const RoadSegmentData& seg) {
    int traps = 0;
    for (const auto& piece : seg.pieceDatas)
        for (const auto& tile : piece->tiles) traps += tile && tile->isDangerous() ? 1 : 0;
    return traps;
}
}  // namespace

class LevelFaultsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        UseTuning();
        LevelMaths::gameConfig = &config;
    }
    // GoogleTest builds a new fixture for each test, so settings changed in one test body do not
    // reach the next.
    GameConfig config;
};

TEST_F(LevelFaultsTest, NotesAreFoundByIndexNotPosition) {
    const NoteList notes = ChordSong();
    LevelMap map;
    map.SetNotes(notes, {});
    // Index 4 is the first chord and 5 the note right after it; by 30 two chords have pushed the
    // positions along, and 160 is the last index. A lookup by position would drift further from
    // the index with each chord.
    for (const int index : {1, 4, 5, 30, 160}) {
        const NoteData* note = map.GetNoteDataByIndex(index);
        ASSERT_NE(note, nullptr) << index;
        EXPECT_EQ(note->index, index);
    }
    // One past the last index and a negative index both give null, not the nearest note.
    EXPECT_EQ(map.GetNoteDataByIndex(161), nullptr);
    EXPECT_EQ(map.GetNoteDataByIndex(-1), nullptr);
}

// Pins the lead-in to a single place: it must lie before the checkpoint time less rebornBackTime,
// and the segment after it must not. One segment too early or too late fails one of the two
// comparisons.
TEST_F(LevelFaultsTest, LeadInStartsFiveSecondsBeforeTheCheckpointInSongsWithChords) {
    const NoteList notes = ChordSong();
    const auto map = Generate(notes, 1.0f, 30.0f);
    const int leadAt = map->PositionOf(map->checkPointSegment);
    ASSERT_GE(leadAt, 0);
    const RoadSegmentData& lead = *map->roadDatas[static_cast<std::size_t>(leadAt)];
    // The old checkpoint is the first laid segment after the cleared ones.
    const RoadSegmentData* checkpoint = nullptr;
    // Starts just behind the lead-in and passes over the segments whose pieces were taken away.
    // The cast is sound because leadAt was asserted to be at least 0.
    for (std::size_t i = static_cast<std::size_t>(leadAt) + 1; i < map->roadDatas.size() && !checkpoint; ++i) {
        if (!map->roadDatas[i]->pieceDatas.empty()) checkpoint = map->roadDatas[i].get();
    }
    ASSERT_NE(checkpoint, nullptr);
    const float from = checkpoint->atTime - LevelMaths::configs.rebornBackTime;
    EXPECT_LT(lead.atTime, from);
    EXPECT_GE(map->roadDatas[static_cast<std::size_t>(leadAt) + 1]->atTime, from);
    EXPECT_GT(checkpoint->atTime, 20.0f);
    EXPECT_LE(checkpoint->atTime, 30.0f);
    ExpectWellFormed(*map);
}

TEST_F(LevelFaultsTest, ChordNotesFindTheirOwnCombo) {
    const NoteList notes = ChordSong();
    LevelMap map;
    LevelMaths::workingMap = &map;
    map.SetNotes(notes, MidiUtils::GetGroupComboData(notes));
    map.CreateRoadDatas(notes);
    int found = 0;
    for (const auto& seg : map.roadDatas) {
        int type = -1;
        const NoteList* combo = map.GetNoteDataCombo(*seg, type);
        // Not every note belongs to a combo, so null is a valid answer here; the count below makes
        // sure that some notes do have one.
        if (!combo) continue;
        ++found;
        // Compares addresses, because the two notes of a chord share time and index and could not
        // be told apart by those.
        EXPECT_TRUE(std::any_of(combo->begin(), combo->end(),
                                [&](const NoteDataPtr& note) { return note.get() == seg->sourceNote; }))
            << seg->index;
    }
    EXPECT_GT(found, 0);
}

TEST_F(LevelFaultsTest, CombosAskedInAnyOrderAndAfterNewNotesAreTheNotesOwn) {
    const NoteList first = ChordSong();
    // Equal to the first song in content but made of separate note objects, so only a lookup by
    // identity can tell the two songs apart.
    const NoteList second = ChordSong();
    LevelMap map;
    LevelMaths::workingMap = &map;
    const auto comboOf = [&map](const NoteDataPtr& note) {
        RoadSegmentData seg(*note);
        // The lookup is meant to go by the note's address, so the segment is given its source note
        // explicitly.
        seg.sourceNote = note.get();
        int type = -1;
        return map.GetNoteDataCombo(seg, type);
    };
    const auto holds = [](const NoteList* combo, const NoteDataPtr& note) {
        return combo && std::any_of(combo->begin(), combo->end(), [&](const NoteDataPtr& n) { return n == note; });
    };
    map.SetNotes(first, MidiUtils::GetGroupComboData(first));
    int found = 0;
    // Forwards, backwards and forwards again: the answers do not depend on the last one.
    for (int pass = 0; pass < 3; ++pass) {
        for (std::size_t k = 0; k < first.size(); ++k) {
            // The second pass runs from the last note to the first: k = 0 takes first.size() - 1.
            // This would show a lookup that relies on being asked in rising order.
            const NoteDataPtr& note = first[pass == 1 ? first.size() - 1 - k : k];
            const NoteList* combo = comboOf(note);
            if (!combo) continue;
            ++found;
            EXPECT_TRUE(holds(combo, note)) << note->index;
        }
    }
    EXPECT_GT(found, 0);
    map.SetNotes(second, MidiUtils::GetGroupComboData(second));
    for (std::size_t k = 0; k < second.size(); ++k) {
        // The first list is still alive here, so none of its addresses can have been reused by the
        // second song, and a match could only come from old data that was kept.
        EXPECT_EQ(comboOf(first[k]), nullptr) << k;
        const NoteList* combo = comboOf(second[k]);
        EXPECT_TRUE(!combo || holds(combo, second[k])) << k;
    }
}

// A note held by runs of two classes, or twice in one class, answers with
// the first run that holds it; a note in no run has none; a chord's notes
// each find their own.
TEST_F(LevelFaultsTest, ComboPlacesGiveTheFirstRunHoldingEachNote) {
    const NoteList notes = ChordSong();
    NoteComboData x1(NoteType::X1);
    x1.combos = {{notes[1], notes[2]}, {notes[2], notes[3]}};
    NoteComboData x2(NoteType::X2);
    x2.combos = {{notes[3], notes[4], notes[5]}, {notes[0]}};
    // The vector holds copies of x1 and x2. The expected pointers below therefore point into this
    // vector, which must outlive the places made from it.
    const std::vector<NoteComboData> combos{x1, x2};
    const std::vector<NoteComboPlace> places = MidiHelper::ComboPlaces(notes, combos);
    ASSERT_EQ(places.size(), notes.size());
    // notes[2] is in both X1 runs and answers with the earlier one. notes[3] is in the second X1
    // run and the first X2 run and answers with X1, which comes first in the list. notes[6] is in
    // no run and gives null and -1.
    const struct {
        std::size_t place;
        const NoteList* run;
        int noteType;
    } cases[] = {
        {0, &combos[1].combos[1], ToInt(NoteType::X2)}, {1, &combos[0].combos[0], ToInt(NoteType::X1)},
        {2, &combos[0].combos[0], ToInt(NoteType::X1)}, {3, &combos[0].combos[1], ToInt(NoteType::X1)},
        {4, &combos[1].combos[0], ToInt(NoteType::X2)}, {6, nullptr, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(places[c.place].run, c.run) << c.place;
        EXPECT_EQ(places[c.place].noteType, c.noteType) << c.place;
    }
    // The song's own combos: every place agrees with the lookup by address.
    LevelMap map;
    LevelMaths::workingMap = &map;
    const std::vector<NoteComboData> song = MidiUtils::GetGroupComboData(notes);
    const std::vector<NoteComboPlace> songPlaces = MidiHelper::ComboPlaces(notes, song);
    map.SetNotes(notes, song);
    for (std::size_t k = 0; k < notes.size(); ++k) {
        RoadSegmentData seg(*notes[k]);
        seg.sourceNote = notes[k].get();
        int type = -1;
        const NoteList* run = map.GetNoteDataCombo(seg, type);
        // Both sides must be null or both set, otherwise the dereferences below would not be
        // valid.
        ASSERT_EQ(run == nullptr, songPlaces[k].run == nullptr) << k;
        if (run) {
            // Compares the notes in the runs and not the runs' addresses, so it does not matter
            // whether the map keeps its own copy of the combos.
            EXPECT_EQ(*run, *songPlaces[k].run) << k;
            EXPECT_EQ(type, songPlaces[k].noteType) << k;
        }
    }
}

TEST_F(LevelFaultsTest, DeathsClearTheSegmentWithThatIndex) {
    const NoteList notes = ChordSong();
    const auto first = Generate(notes);
    int trapped = -1;
    for (const auto& seg : first->roadDatas) {
        // Three chords, at indexes 4, 24 and 44, lie before index 60, so position and index have
        // moved apart by then. The assertion on PositionOf below confirms it; if they were equal,
        // the test could not tell the two lookups apart.
        if (seg->index > 60 && Traps(*seg) > 0) {
            trapped = seg->index;
            break;
        }
    }
    ASSERT_GT(trapped, 0);
    ASSERT_NE(first->PositionOf(first->SegmentByIndex(trapped)), trapped) << "chords moved the positions";
    // Set only after the first level is made, so that level still has its traps. The second comes
    // from the same notes, and the death count of 2 matches the step of 2 set here.
    config.SetRemoveObstacle(1);
    config.SetRemoveObstacleStep(2);
    GameCoreManager::playerDeathIndex = trapped;
    GameCoreManager::playerDeathIndexCount = 2;
    const auto second = Generate(notes);
    EXPECT_EQ(Traps(*second->SegmentByIndex(trapped)), 0);
}

TEST_F(LevelFaultsTest, LookupsStayInsideTheList) {
    const NoteList notes = ChordSong();
    const auto map = Generate(notes);
    LevelMaths::workingMap = map.get();
    EXPECT_EQ(map->SegmentByIndex(-5), nullptr);
    EXPECT_EQ(map->SegmentByIndex(100000), nullptr);
    EXPECT_EQ(LevelMaths::GetSegmentData(-1), nullptr);
    // The size is one past the last valid position, the nearest value that must be refused.
    EXPECT_EQ(LevelMaths::GetSegmentData(static_cast<int>(map->roadDatas.size())), nullptr);
    const RoadSegmentData& bonus = *map->roadDatas.back();
    EXPECT_EQ(map->GetNextPiece(*bonus.pieceDatas.back()), nullptr);
    // A time past the end finds nothing, while 0.5, before the first note at 1.0, falls back to
    // the first segment.
    EXPECT_EQ(map->FindClosetRoad(100000.0f), nullptr);
    EXPECT_EQ(map->FindClosetRoad(0.5f), map->roadDatas.front().get());

    // A map of one default segment: the search for a checkpoint has no neighbours to step to and
    // must still settle on that segment.
    LevelMap single;
    single.roadDatas.push_back(std::make_unique<RoadSegmentData>());
    single.FindCheckPoint(10.0f);
    EXPECT_EQ(single.checkPointSegment, single.roadDatas.front().get());
}

TEST_F(LevelFaultsTest, ZeroSpansDivideToNothing) {
    config.SetGameTileMoveIn(-1.0f);
    LevelMap map;
    LevelMaths::workingMap = &map;
    map.speed = 8.0f;
    auto seg = std::make_unique<RoadSegmentData>();
    seg->atTime = 1.0f;
    seg->length = 3.0f;
    seg->tileMovingAction = 1;
    GameplayConfigs::LandProperties land;
    land.landCount = 3;
    seg->SetPieces(8.0f, land, MoveType::Jump, 0.0f, 2, 0.0f, false);
    map.roadDatas.push_back(std::move(seg));
    // Start and end are the same segment, so the time between them is zero, and a share of the
    // level worked out from it would divide by zero.
    map.startPointSegment = map.endPointSegment = map.roadDatas.front().get();
    map.SetupMoveType(0);
    for (const auto& piece : map.roadDatas.front()->pieceDatas) {
        for (const auto& tile : piece->tiles) {
            if (tile) {
                // isfinite refuses infinity and NaN alike, the two results a float division by
                // zero can give.
                EXPECT_TRUE(std::isfinite(tile->movingAction.x));
            }
        }
    }
    EXPECT_EQ(map.GetProcessStars(0.0f, 0.0f), std::vector<float>{});
    map.starTiles.push_back(map.roadDatas.front()->pieceDatas.front()->GetTileByIndex(2));
    // One star gives one entry, and that entry must be exactly 0; without any star, the call above
    // gives an empty list.
    EXPECT_EQ(map.GetProcessStars(1.0f, 0.0f), std::vector<float>{0.0f});
}

TEST_F(LevelFaultsTest, EmptyLeadInIsReplacedByTheCheckpointKeepingLinks) {
    LevelMap map;
    LevelMaths::workingMap = &map;
    map.speed = 8.0f;
    // Eleven segments, one for each second: 8 units long at speed 8. The arithmetic of the
    // expectations below rests on this.
    for (int i = 0; i <= 10; ++i) {
        auto seg = std::make_unique<RoadSegmentData>();
        seg->index = i;
        seg->atTime = static_cast<float>(i);
        seg->length = 8.0f;
        seg->endTime = static_cast<float>(i + 1);
        auto piece = std::make_unique<RoadPieceData>();
        // Segment 2 gets a piece without tiles. With the checkpoint at 8 seconds and a lead-in of
        // five, it is the last segment before second 3, so the lead-in lands on an empty segment.
        if (i != 2) {
            auto tile = std::make_unique<TileData>(2, i);
            tile->SetTileType(TileType::Tile_Si_N_So);
            tile->moveType = MoveType::Jump;
            piece->SetTile(std::move(tile));
        }
        seg->pieceDatas.push_back(std::move(piece));
        seg->boneIndex = seg->mainTileIndex = 2;
        map.roadDatas.push_back(std::move(seg));
    }
    map.LinkSegment();
    map.checkPointSegment = map.roadDatas[8].get();
    map.startPointSegment = map.roadDatas[0].get();
    map.endPointSegment = map.roadDatas[10].get();
    map.SetupStartRoadData(8.0f);
    RoadSegmentData* lead = map.checkPointSegment;
    ASSERT_EQ(lead, map.roadDatas[2].get());
    EXPECT_EQ(lead->index, 2);
    EXPECT_FLOAT_EQ(lead->atTime, 2.0f);
    // The neighbours must point at the very object that stands in the list, in both directions, or
    // a walk along the links would leave the list.
    EXPECT_EQ(map.roadDatas[1]->nextSegment, lead);
    EXPECT_EQ(map.roadDatas[3]->preSegment, lead);
    EXPECT_EQ(lead->nextSegment, map.roadDatas[3].get());
    EXPECT_FALSE(lead->IsEmpty());
    // The lead-in now covers segments 2 to 7 with one piece for each unit, which is why segment 5
    // below has lost its own. The old checkpoint keeps its single piece but has three tiles to
    // stand on where it was built with one.
    EXPECT_EQ(lead->pieceDatas.size(), 48u);  // six segments of 8 units
    EXPECT_EQ(map.roadDatas[8]->pieceDatas.size(), 1u);
    EXPECT_EQ(map.roadDatas[8]->pieceDatas[0]->StayableCount(), 3);
    EXPECT_TRUE(map.roadDatas[5]->pieceDatas.empty());
}
