/*
 * Checks the conversion from ticks to microseconds, both through whole files parsed by
 * MidiFile::Parse and on MidiTempoMap built directly from a list of changes. The tests fix the
 * rules of the map: 120 bpm holds until the first change, results are rounded down once and not
 * per segment, tempo events from any track apply to the whole file, and huge ticks saturate.
 */
#include "platform/media/MidiFile.h"
#include "SmfWriter.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using engine::MidiFile;
using engine::MidiTempo;
using engine::MidiTempoMap;
using smf::Bytes;

MidiFile ParseTempoOk(const Bytes& bytes) {
    auto result = MidiFile::Parse(bytes);
    EXPECT_TRUE(result.Ok()) << result.error;
    return result.Ok() ? *result.file : MidiFile{};
}

// Division 480: 500000 us/quarter from 0, 400000 from tick 960, 333333 from 1440.
// A note on track 1 from tick 900 to 1500.
MidiFile ThreeTempoSong() {
    // Deltas are relative, so 960 and then 480 place the changes at 960 and 1440. Vlq writes the
    // delta and Tempo the event after it, while kEndOfTrack brings its own delta.
    const Bytes conductor = smf::Cat({{0x00}, smf::Tempo(500000), smf::Vlq(960), smf::Tempo(400000), smf::Vlq(480),
                                      smf::Tempo(333333), smf::kEndOfTrack});
    const Bytes notes = smf::Cat({smf::Vlq(900), {0x90, 0x3C, 0x64}, smf::Vlq(600), {0x80, 0x3C, 0x40}, smf::kEndOfTrack});
    return ParseTempoOk(smf::Cat({smf::Header(1, 2, 480), smf::Track(conductor), smf::Track(notes)}));
}

struct TickCase {
    std::int64_t tick;
    std::int64_t us;
};

class MidiTempoChanges : public testing::TestWithParam<TickCase> {};

// Fractions are dropped: tick 959 is 959 * 500000 / 480 = 998958.3, so 998958. A tick below 0 is
// taken as 0.
TEST_P(MidiTempoChanges, ConvertsTicksExactly) {
    EXPECT_EQ(ThreeTempoSong().TicksToMicroseconds(GetParam().tick), GetParam().us);
}

// Worked by hand: 960 ticks at 500000 = 1000000 us, 480 at 400000 = 400000 us,
// then 333333/480 = 694.44375 us a tick.
INSTANTIATE_TEST_SUITE_P(Cases, MidiTempoChanges,
                         testing::Values(TickCase{0, 0}, TickCase{480, 500000}, TickCase{959, 998958},
                                         TickCase{960, 1000000}, TickCase{1200, 1200000}, TickCase{1440, 1400000},
                                         TickCase{1441, 1400694}, TickCase{1500, 1441666}, TickCase{1920, 1733333},
                                         TickCase{2400, 2066666}, TickCase{-5, 0}));

TEST(MidiTempo, NoteTimesFollowTheTempoMap) {
    const MidiFile file = ThreeTempoSong();
    ASSERT_EQ(file.tracks.size(), 2u);
    ASSERT_EQ(file.tracks[1].notes.size(), 1u);
    const auto& note = file.tracks[1].notes[0];
    EXPECT_EQ(note.startUs, 937500);
    // The length is the difference of the two converted ends, not a conversion of 600 ticks,
    // because the note crosses two tempo changes.
    EXPECT_EQ(note.lengthUs, 1441666 - 937500);

    ASSERT_EQ(file.tempoMap.Changes().size(), 3u);
    EXPECT_EQ(file.tempoMap.Changes()[1].tick, 960);
    EXPECT_EQ(file.tempoMap.Changes()[1].usPerQuarter, 400000u);
    EXPECT_DOUBLE_EQ(file.tempoMap.Changes()[1].Bpm(), 150.0);
    EXPECT_DOUBLE_EQ(file.FirstTempoBpm(), 120.0);
}

TEST(MidiTempo, ManySegmentsDoNotDrift) {
    // 694.44... us a tick: rounding each segment down would lose ~0.44 us a tick.
    std::vector<MidiTempo> changes;
    for (int tick = 0; tick < 1000; ++tick) changes.push_back({tick, tick % 2 == 0 ? 333333u : 333334u});
    const MidiTempoMap map(480, changes);

    std::int64_t sumOfTempos = 0;
    for (int tick = 0; tick <= 1000; ++tick) {
        // The expected value sums tempo times ticks undivided and divides by 480 once. The map
        // must carry its remainder across segments in the same way to match at each tick.
        ASSERT_EQ(map.TicksToMicroseconds(tick), sumOfTempos / 480) << "tick " << tick;
        // The last pass only checks tick 1000; there is no change at that index to add.
        if (tick < 1000) sumOfTempos += changes[static_cast<std::size_t>(tick)].usPerQuarter;
    }
    // 500 * 333333 + 500 * 333334 = 333333500, and / 480 that is 694444.8, rounded down.
    EXPECT_EQ(map.TicksToMicroseconds(1000), 694444);
}

TEST(MidiTempo, NoTempoMeans120Bpm) {
    const MidiFile file = ParseTempoOk(smf::Cat({smf::Header(0, 1, 96), smf::Track({0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x40})}));
    EXPECT_TRUE(file.tempoMap.Changes().empty());
    EXPECT_DOUBLE_EQ(file.FirstTempoBpm(), 120.0);
    EXPECT_EQ(file.tracks[0].notes[0].lengthUs, 500000);
    EXPECT_EQ(file.TicksToMicroseconds(96 * 7), 3500000);
}

// The notes come in the first chunk and the tempo in the second, so note times cannot be settled
// until the tracks have all been read.
TEST(MidiTempo, TempoInALaterTrackGovernsEveryTrack) {
    const Bytes notes = smf::Cat({smf::Vlq(480), {0x90, 0x3C, 0x64}, smf::Vlq(480), {0x80, 0x3C, 0x40}, smf::kEndOfTrack});
    const Bytes tempo = smf::Cat({smf::Vlq(240), smf::Tempo(600000), smf::kEndOfTrack});
    const MidiFile file = ParseTempoOk(smf::Cat({smf::Header(1, 2, 480), smf::Track(notes), smf::Track(tempo)}));

    // This reports the first tempo event, 60000000 / 600000, although the song runs at 120 bpm up
    // to tick 240.
    EXPECT_DOUBLE_EQ(file.FirstTempoBpm(), 100.0);
    const auto& note = file.tracks[0].notes[0];
    EXPECT_EQ(note.startUs, 250000 + 300000);  // 240 ticks at 120 bpm, 240 at 100 bpm
    EXPECT_EQ(note.lengthUs, 600000);
}

TEST(MidiTempo, LaterTrackWinsATieAtOneTick) {
    const Bytes first = smf::Cat({{0x00}, smf::Tempo(500000), smf::kEndOfTrack});
    const Bytes second = smf::Cat({{0x00}, smf::Tempo(400000), smf::kEndOfTrack});
    const MidiFile file = ParseTempoOk(smf::Cat({smf::Header(1, 2, 480), smf::Track(first), smf::Track(second)}));
    // Two events on one tick leave a single change in the map, not two with an empty segment
    // between them.
    ASSERT_EQ(file.tempoMap.Changes().size(), 1u);
    EXPECT_EQ(file.tempoMap.Changes()[0].usPerQuarter, 400000u);
    EXPECT_EQ(file.TicksToMicroseconds(480), 400000);
}

TEST(MidiTempo, FirstTempoMayComeLateAndTimeBeforeItRunsAt120) {
    // The map reports the late tempo as its first one, yet ticks before 960 are timed at 500000 us
    // a quarter: 960 / 480 * 500000 = 1000000.
    const MidiTempoMap map(480, {{960, 466666}});
    EXPECT_NEAR(map.FirstBpm(), 128.57, 0.01);
    EXPECT_EQ(map.TicksToMicroseconds(960), 1000000);
    EXPECT_EQ(map.TicksToMicroseconds(1440), 1466666);
}

TEST(MidiTempo, HugeTicksSaturateInsteadOfOverflowing) {
    // With a division of 1 a tick lasts 16777215 us, the largest value a three-byte tempo can
    // hold, so the product is far beyond 64 bits.
    const MidiTempoMap map(1, {{0, 0xFFFFFF}});
    EXPECT_EQ(map.TicksToMicroseconds(std::numeric_limits<std::int64_t>::max()),
              std::numeric_limits<std::int64_t>::max());
}

}  // namespace
