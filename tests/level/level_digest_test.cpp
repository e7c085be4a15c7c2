// Every field of generated levels folded into one number: a change to how
// the generator stores or computes its road must not move a single tile.
#include "content/MidiHelper.h"
#include "core/GameConfig.h"
#include "level/LevelGenerateExtention.h"
#include "level/LevelMap.h"
#include "level/LevelMaths.h"
#include "platform/engine/GameObject.h"
#include "tests/level/level_songs.h"
#include "tests/support/GameTest.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {
// Running hash over everything handed to it, in the order of the calls: each byte is xored in and
// the sum is then multiplied, as FNV-1a does. The same values added in another order give another
// number, so the Add calls below are as much a part of the stored digests as the values are.
class Digest {
public:
    // Takes the value apart by shifting, lowest byte first, so the result does not depend on the
    // byte order of the machine. Callers cast integers to this type themselves: a plain int
    // converts equally well to the float overload, and the call would be ambiguous.
    void Add(std::int64_t value) {
        for (int i = 0; i < 8; ++i) {
            hash ^= static_cast<std::uint64_t>(value >> (8 * i)) & 0xffu;
            hash *= 1099511628211ull;
        }
    }
    // Rounded to 1/10000 so that the last bit of a float does not decide.
    void Add(float value) { Add(static_cast<std::int64_t>(std::llround(static_cast<double>(value) * 1e4))); }
    // Each component is rounded on its own by the float overload. Hashing the raw bytes of the
    // vector would bring back the last-bit differences which that rounding removes.
    void Add(const glm::vec3& v) {
        Add(v.x);
        Add(v.y);
        Add(v.z);
    }
    void Add(const glm::ivec2& v) {
        Add(static_cast<std::int64_t>(v.x));
        Add(static_cast<std::int64_t>(v.y));
    }
    // The length goes in first so that neighbouring strings cannot run together: "ab" then "c" and
    // "a" then "bc" hold the same characters but give different sums.
    void Add(const std::string& text) {
        Add(static_cast<std::int64_t>(text.size()));
        for (const char c : text) Add(static_cast<std::int64_t>(c));
    }
    // Hashes the number behind the enumerator, so renumbering an enum changes the digests even
    // when the levels are the same.
    template <class Enum>
    void AddEnum(Enum value) {
        Add(static_cast<std::int64_t>(value));
    }

    // The start value is part of each expected digest in the tests, as are the multiplier and the
    // rounding step. Changing one of them means replacing all the stored numbers.
    std::uint64_t hash = 1469598103934665603ull;
};

// Takes a tile that exists; the caller hashes a presence flag first and skips empty lanes. A field
// added, dropped or moved here changes the digest of every level that has tiles.
void AddTile(Digest& d, const TileData& tile) {
    d.Add(tile.attime);
    d.Add(tile.endTime);
    d.Add(static_cast<std::int64_t>(tile.segmentIndex));
    d.Add(tile.segmentPosition);
    d.AddEnum(tile.shape);
    d.AddEnum(tile.moveType);
    d.AddEnum(tile.element);
    d.AddEnum(tile.tileAction.type);
    d.Add(tile.tileAction.start);
    d.Add(tile.tileAction.end);
    d.AddEnum(tile.environment.type);
    d.Add(tile.environment.position);
    d.Add(tile.environment.forward);
    d.Add(tile.environment.attime);
    d.Add(static_cast<std::int64_t>(tile.size));
    d.Add(tile.position);
    d.Add(tile.forward);
    d.Add(tile.movingAction);
    d.Add(static_cast<std::int64_t>(tile.isHideRender));
    // type() is hashed beside the stored fields, so a change in what the call returns shows even
    // where those fields hold still.
    d.AddEnum(tile.type());
}

// The position of a tile in the map, so that links to tiles are compared too.
std::int64_t TilePlace(const LevelMap& map, const TileData* wanted) {
    // No link at all is -1, kept apart from the -2 at the end, which marks a link to a tile that
    // is not in the map.
    if (!wanted) return -1;
    std::int64_t place = 0;
    for (const auto& seg : map.roadDatas) {
        for (const auto& piece : seg->pieceDatas) {
            // Empty lanes are counted too, so a place depends only on the pieces before it and the
            // lane. With five lanes, lane 2 of the third piece in the map is place 2 * 5 + 2 = 12,
            // whichever segment holds that piece.
            for (int lane = 0; lane < RoadPieceData::LaneCount; ++lane, ++place) {
                if (piece->GetTileByIndex(lane) == wanted) return place;
            }
        }
    }
    return -2;
}

// Goes from segments to pieces to lanes, then to each segment's action points, and ends with the
// values of the whole map. Pointers are turned into positions before hashing, because addresses
// differ from one run to the next.
std::uint64_t DigestOf(const LevelMap& map) {
    Digest d;
    d.Add(static_cast<std::int64_t>(map.roadDatas.size()));
    for (const auto& seg : map.roadDatas) {
        d.Add(static_cast<std::int64_t>(seg->index));
        d.Add(seg->atTime);
        d.Add(seg->deltaTimeWithPrev);
        d.Add(seg->deltaTimeWithNext);
        d.AddEnum(seg->noteType);
        d.AddEnum(seg->noteNextType);
        d.Add(seg->noteName);
        d.AddEnum(seg->segmentPosition);
        d.Add(static_cast<std::int64_t>(seg->colorIndex));
        d.Add(static_cast<std::int64_t>(seg->vibrations));
        d.Add(static_cast<std::int64_t>(seg->visualVibration));
        d.Add(seg->enviFx);
        d.Add(seg->length);
        d.Add(seg->startTime);
        d.Add(seg->endTime);
        d.Add(static_cast<std::int64_t>(map.PositionOf(seg->preSegment)));
        d.Add(static_cast<std::int64_t>(map.PositionOf(seg->nextSegment)));
        d.Add(static_cast<std::int64_t>(seg->isSpawn));
        d.Add(seg->minHeight);
        d.Add(seg->segmentOffsetY);
        d.Add(static_cast<std::int64_t>(seg->boneIndex));
        d.Add(static_cast<std::int64_t>(seg->mainTileIndex));
        d.Add(static_cast<std::int64_t>(seg->tileMovingAction));
        d.Add(seg->positionOffset);
        // Counts stand before the lists they belong to. Without this one, a piece could move from
        // the end of one segment towards the next with less to show for it in the sum.
        d.Add(static_cast<std::int64_t>(seg->pieceDatas.size()));
        for (const auto& piece : seg->pieceDatas) {
            d.Add(static_cast<std::int64_t>(piece->index));
            d.Add(piece->attime);
            d.Add(static_cast<std::int64_t>(piece->segmentIndex));
            d.Add(piece->length);
            d.Add(piece->position);
            d.Add(static_cast<std::int64_t>(piece->isJump));
            d.Add(static_cast<std::int64_t>(piece->tileCount));
            for (int lane = 0; lane < RoadPieceData::LaneCount; ++lane) {
                const TileData* tile = piece->GetTileByIndex(lane);
                // The flag marks empty lanes as well, so a lone tile in lane 1 and the same tile
                // in lane 3 give different digests. It also keeps the null tile from being
                // dereferenced.
                d.Add(static_cast<std::int64_t>(tile != nullptr));
                if (tile) AddTile(d, *tile);
            }
        }
        d.Add(static_cast<std::int64_t>(seg->moveActionPoints.size()));
        for (const auto& point : seg->moveActionPoints) {
            d.Add(TilePlace(map, point->startTile));
            d.Add(static_cast<std::int64_t>(point->isCreate));
            d.AddEnum(point->type);
            d.Add(point->startTime);
            d.Add(point->endTime);
            d.Add(point->start);
            d.Add(point->end);
            d.Add(point->size);
            d.Add(point->offset);
            d.Add(static_cast<std::int64_t>(point->applyEndOffset));
        }
    }
    d.Add(map.speed);
    d.Add(map.minNoteSpace);
    d.Add(map.MinNoteDeltaTime);
    d.Add(map.MaxNoteDeltaTime);
    d.AddEnum(map.minNoteType);
    d.Add(static_cast<std::int64_t>(map.noteCount));
    d.Add(map.lastOffsetY);
    d.Add(static_cast<std::int64_t>(map.lastIndexX));
    d.Add(map.endPosition);
    d.Add(map.bonusStartPosition);
    d.Add(map.bonusEndPosition);
    d.Add(static_cast<std::int64_t>(map.bonusSegmentIndex));
    d.Add(static_cast<std::int64_t>(map.PositionOf(map.checkPointSegment)));
    d.Add(static_cast<std::int64_t>(map.PositionOf(map.startPointSegment)));
    d.Add(static_cast<std::int64_t>(map.PositionOf(map.endPointSegment)));
    d.Add(static_cast<std::int64_t>(map.starTiles.size()));
    // The hash depends on order, so the same stars listed in another order count as a change.
    for (const TileData* star : map.starTiles) d.Add(TilePlace(map, star));
    return d.hash;
}

// Runs, jumps, fast cross jumps and a few chords, long enough for every
// obstacle form and height step.
NoteList MixedSong() {
    // One round of the 15 gaps lasts 6.75 seconds, so the 600 notes run for 40 rounds, or 270
    // seconds. The gaps are multiples of 1/8, which floats hold exactly, so adding them up brings
    // no rounding error into the times.
    static const float gaps[] = {0.25f, 0.25f, 0.5f, 0.25f, 1.0f, 0.125f, 0.125f, 0.125f, 0.125f, 0.5f,
                                 0.375f, 0.125f, 0.75f, 0.25f, 2.0f};
    static const char* lanes[] = {"C5", "C#5", "D5", "D#5", "E5"};
    std::vector<SongNote> song;
    float t = 1.0f;
    for (int i = 0; i < 600; ++i) {
        song.push_back({t, lanes[i % 5], 12.0f});
        // Adds a second note at five instants: i = 11, 142, 273, 404 and 535. The shift by two
        // lanes means it cannot fall on the first note's pitch; at i = 11 the pair is C#5 and D#5.
        if (i % 131 == 11) song.push_back({t, lanes[(i + 2) % 5], 12.0f});
        t += gaps[i % 15];
    }
    return MakeSong(song);
}

// A level-design song: chords on most instants and the pitches that steer it.
NoteList DigestSong() {
    static const char* lanes[] = {"C5", "C#5", "D5", "D#5", "E5"};
    std::vector<SongNote> song;
    for (int i = 0; i < 80; ++i) {
        // The time is worked out from i and not summed, since 0.4 has no exact float and the error
        // would pile up over 80 steps.
        const float t = 1.0f + 0.4f * static_cast<float>(i);
        // Stays within 0 to 3, so that lanes[lane + 1] below is at most the fifth entry.
        const int lane = i % 4;
        song.push_back({t, lanes[lane], i % 8 == 0 ? 48.0f : 12.0f});
        if (i % 3 != 2) song.push_back({t, lanes[lane + 1], 12.0f});
        // These four conditions are independent and can meet on one instant: i = 17 gets both C#6
        // and C7 beside its lane note.
        if (i % 10 == 4) song.push_back({t, "D6"});
        if (i % 10 == 7) song.push_back({t, "C#6"});
        if (i % 11 == 5) song.push_back({t, "C4"});
        if (i % 7 == 3) song.push_back({t, "C7"});
    }
    // The loop ends at i = 79, which is 32.6 seconds, so this note closes the song one 0.4 step
    // later.
    song.push_back({33.0f, "D5", 12.0f});
    return MakeSong(song);
}
}  // namespace

class LevelDigestTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        UseTuning();
        // A static pointer to this fixture's own config, set before a test body generates its
        // level.
        LevelMaths::gameConfig = &config;
    }
    void TearDown() override {
        // The map that ReadBack left here belongs to a local of the test body and is already
        // destroyed when TearDown runs, so the pointer is cleared before the base class cleans up.
        LevelMaths::workingMap = nullptr;
        GameTest::TearDown();
    }
    // The level written to its file and read back, set up as a loaded level is.
    std::unique_ptr<LevelMap> ReadBack(const LevelMap& generated, const NoteList& notes) {
        // The false leaves the bonus segment out of the text, so the map read back has one segment
        // fewer than the generated one.
        const std::string text = LevelGenerateExtention::GetLevelString(generated, false, notes);
        std::unique_ptr<LevelMap> map;
        if (!LevelGenerateExtention::TryParse(text, map, notes)) return nullptr;
        // Returning the unique_ptr moves the ownership and not the map, so this raw pointer stays
        // good for as long as the caller keeps the result.
        LevelMaths::workingMap = map.get();
        map->LevelLoadedSetupNow(notes, 8.0f, 12.0f, LevelMaths::configs._minNoteSpaceWithMinDeltaTime, 0.25f, 0.0f);
        return map;
    }
    GameConfig config;
};

// A wanted change to the generator, the tuning or the songs means new numbers here. EXPECT lets
// the loop go on after a mismatch, so one run names each case that moved, which helps to tell a
// general change from one tied to obstacles or to the start time.
TEST_F(LevelDigestTest, GeneratedLevelsStayTheSame) {
    const NoteList mixed = MixedSong();
    const NoteList design = DigestSong();
    const NoteList steady = MakeRhythm(1.0f, {0.25f}, 200);
    const struct {
        const char* name;
        const NoteList* notes;
        float difficult;
        float startTime;
        std::uint64_t digest;
    } cases[] = {
        {"mixed without obstacles", &mixed, 0.0f, 0.0f, 13952148080211917722ull},
        {"mixed hard", &mixed, 4.0f, 0.0f, 2276133979469393007ull},
        {"mixed from 30 s", &mixed, 0.6f, 30.0f, 12935661678297672911ull},
        {"steady", &steady, 1.0f, 0.0f, 12771805689703244247ull},
        {"level design", &design, 1.0f, 0.0f, 12213394228209516392ull},
    };
    for (const auto& c : cases) {
        const auto map = Generate(*c.notes, c.difficult, c.startTime);
        EXPECT_EQ(DigestOf(*map), c.digest) << c.name;
    }
}

// The song the note helper holds comes with its combo places made once;
// the level from it is the one made from the same notes handed in.
TEST_F(LevelDigestTest, TheSongHeldByTheNoteHelperGivesTheSameLevel) {
    engine::GameObject::Create("Midi")->AddComponent<MidiHelper>();
    MidiHelper::SetNoteDatas(MixedSong());
    const auto map = Generate(MidiHelper::NoteDatas(), 4.0f, 0.0f);
    // The same number as "mixed hard" above, as song, difficulty and start time are the same. The
    // two must be changed together.
    EXPECT_EQ(DigestOf(*map), 2276133979469393007ull);
}

// Has a digest of its own because this level also passes through the writer, the parser and the
// setup of loaded levels. The file leaves out the bonus segment and rounds heights, so the number
// is not comparable with those of generated levels.
TEST_F(LevelDigestTest, LevelReadBackFromItsFileStaysTheSame) {
    const NoteList notes = MixedSong();
    const auto generated = Generate(notes, 1.0f);
    const std::unique_ptr<LevelMap> map = ReadBack(*generated, notes);
    ASSERT_TRUE(map);
    EXPECT_EQ(DigestOf(*map), 7204519170832376418ull);
}
// A level file keeps no main lane: the stars it holds show where the
// generated path ran, beside the middle of the row where that is found.
TEST_F(LevelDigestTest, ALevelReadBackFromItsFileRunsThroughEveryStar) {
    const NoteList notes = MixedSong();
    const auto generated = Generate(notes, 1.0f);
    const std::unique_ptr<LevelMap> map = ReadBack(*generated, notes);
    ASSERT_TRUE(map);
    int stars = 0;
    // Bounded by both lists, since the level read back lacks the last segment. The others are
    // matched by list position.
    for (std::size_t i = 0; i < generated->roadDatas.size() && i < map->roadDatas.size(); ++i) {
        const TileData* made = generated->roadDatas[i]->GetBoneTile();
        if (made == nullptr || made->element != NoteObjectType::X1Star) continue;
        ++stars;
        const RoadSegmentData& read = *map->roadDatas[i];
        // Must be an ASSERT, because the next line dereferences the tile.
        ASSERT_NE(read.GetBoneTile(), nullptr) << "segment " << read.index;
        EXPECT_EQ(read.GetBoneTile()->element, NoteObjectType::X1Star) << "segment " << read.index;
        EXPECT_EQ(read.mainTileIndex, generated->roadDatas[i]->mainTileIndex) << "segment " << read.index;
        EXPECT_EQ(read.boneIndex, generated->roadDatas[i]->boneIndex) << "segment " << read.index;
    }
    // Keeps the loop from passing with nothing compared: a level without stars would skip every
    // check above.
    EXPECT_EQ(stars, 3);
}
