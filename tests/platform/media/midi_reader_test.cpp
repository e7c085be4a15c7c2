/*
 * Checks what MidiFile::Parse makes of valid files: header values, track names and positions, and
 * the joining of Note On and Note Off events into notes with tick and microsecond times. The input
 * is spelled out as bytes, so the expected values do not lean on MidiWriter. ParseOk turns bytes
 * into a file for the tests, a table covers the pairing rules one by one, and separate tests cover
 * whole files with odd headers or chunks.
 */
#include "platform/media/MidiFile.h"
#include "SmfWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::MidiFile;
using engine::MidiNote;
using smf::Bytes;

// A failed parse is recorded without stopping the test, because the ASSERT macros cannot be used
// in a function that returns a value. The caller then gets a default MidiFile, so tests should
// assert the track count before they index into it.
MidiFile ParseOk(const Bytes& bytes) {
    auto result = MidiFile::Parse(bytes);
    EXPECT_TRUE(result.Ok()) << result.error;
    return result.Ok() ? *result.file : MidiFile{};
}

TEST(MidiReader, ReadsHandWrittenFormat0File) {
    // The track length 0x23 is 35, the sum of the event bytes: 8 + 7 + 5 * 4. Adding or removing a
    // byte means changing it. The delta 0x81 0x40 is 1 * 128 + 64 = 192, which puts the last
    // note's end at 96 + 192 = 288.
    const Bytes bytes = {
        'M', 'T', 'h', 'd', 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x01, 0x00, 0x60,  // format 0, 96 ticks
        'M', 'T', 'r', 'k', 0x00, 0x00, 0x00, 0x23,
        0x00, 0xFF, 0x03, 0x04, 'L', 'e', 'a', 'd',  // track name
        0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,    // 500000 us per quarter
        0x00, 0x92, 0x48, 0x64,                      // channel 2, C5 on
        0x60, 0x82, 0x48, 0x40,                      // off at 96
        0x00, 0x92, 0x49, 0x50,                      // C#5 on at 96
        0x81, 0x40, 0x49, 0x00,                      // running status, velocity 0, at 288
        0x00, 0xFF, 0x2F, 0x00,
    };
    const MidiFile file = ParseOk(bytes);

    EXPECT_EQ(file.format, 0);
    EXPECT_EQ(file.division, 96);
    ASSERT_EQ(file.tracks.size(), 1u);
    EXPECT_EQ(file.tracks[0].name, "Lead");
    // The end-of-track event has a delta of 0, so it falls on the same tick as the last Note Off.
    EXPECT_EQ(file.tracks[0].endTick, 288);
    ASSERT_EQ(file.tracks[0].notes.size(), 2u);

    const MidiNote& first = file.tracks[0].notes[0];
    EXPECT_EQ(first.channel, 2);
    EXPECT_EQ(first.key, 72);
    EXPECT_EQ(first.Name(), "C5");
    EXPECT_EQ(first.velocity, 100);
    EXPECT_EQ(first.startTick, 0);
    EXPECT_EQ(first.lengthTicks, 96);
    EXPECT_EQ(first.startUs, 0);
    // At 96 ticks per quarter, 96 ticks are one quarter of 500000 us; the second note's 192 ticks
    // are two.
    EXPECT_EQ(first.lengthUs, 500000);

    const MidiNote& second = file.tracks[0].notes[1];
    EXPECT_EQ(second.Name(), "C#5");
    // This is the Note On velocity 0x50. The velocity of 0 in the closing event must not replace
    // it.
    EXPECT_EQ(second.velocity, 80);
    EXPECT_EQ(second.startTick, 96);
    EXPECT_EQ(second.lengthTicks, 192);
    EXPECT_EQ(second.startUs, 500000);
    EXPECT_EQ(second.lengthUs, 1000000);

    // 60000000 us a minute / 500000 us a quarter = 120.
    EXPECT_DOUBLE_EQ(file.FirstTempoBpm(), 120.0);
    EXPECT_EQ(file.DurationUs(), 1500000);
}

struct ExpectedNote {
    int channel;
    int key;
    std::int64_t startTick;
    std::int64_t lengthTicks;
};

struct PairingCase {
    const char* name;
    Bytes events;
    std::vector<ExpectedNote> notes;
};

void PrintTo(const PairingCase& c, std::ostream* os) { *os << c.name; }

class MidiNotePairing : public testing::TestWithParam<PairingCase> {};

// The expected notes are listed by start tick, not by the order in which they end. In
// ChannelsPairSeparately the channel 1 note ends first, at 48, but still comes second because it
// was read second.
TEST_P(MidiNotePairing, PairsNotesInStartOrder) {
    const PairingCase& c = GetParam();
    const MidiFile file = ParseOk(smf::Cat({smf::Header(1, 1, 96), smf::Track(c.events)}));
    ASSERT_EQ(file.tracks.size(), 1u);
    const auto& notes = file.tracks[0].notes;
    // This must stop the test on a mismatch, since the loop below indexes both lists by the same
    // counter.
    ASSERT_EQ(notes.size(), c.notes.size());
    for (std::size_t i = 0; i < notes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(notes[i].channel, c.notes[i].channel);
        EXPECT_EQ(notes[i].key, c.notes[i].key);
        EXPECT_EQ(notes[i].startTick, c.notes[i].startTick);
        EXPECT_EQ(notes[i].lengthTicks, c.notes[i].lengthTicks);
        EXPECT_EQ(notes[i].track, 0);
    }
}

// Deltas add up, so a case is checked by summing them. In the overlapping case notes start at 0
// and 48 and Note Offs come at 96 and 144; first in, first out gives two notes of 96 ticks, while
// last in, first out would give 144 and 48. In OpenNoteEndsAtEndOfTrackEvent the delta 0x83 0x60
// is 3 * 128 + 96 = 480, so the open note runs to 96 + 480 = 576, and the other one, started and
// ended on tick 96, is kept with length 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, MidiNotePairing,
    testing::Values(
        PairingCase{"RunningStatus",
                    {0x00, 0x90, 0x3C, 0x64, 0x60, 0x3E, 0x64, 0x60, 0x3C, 0x00, 0x60, 0x3E, 0x00, 0x00, 0xFF, 0x2F, 0x00},
                    {{0, 60, 0, 192}, {0, 62, 96, 192}}},
        PairingCase{"NoteOnVelocityZeroEndsNote",
                    {0x00, 0x90, 0x3C, 0x64, 0x60, 0x90, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00},
                    {{0, 60, 0, 96}}},
        PairingCase{"NoteOffEndsNote",
                    {0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00},
                    {{0, 60, 0, 96}}},
        PairingCase{"OverlappingSameKeyFirstInFirstOut",
                    {0x00, 0x90, 0x3C, 0x64, 0x30, 0x90, 0x3C, 0x64, 0x30, 0x80, 0x3C, 0x40, 0x30, 0x80, 0x3C, 0x40,
                     0x00, 0xFF, 0x2F, 0x00},
                    {{0, 60, 0, 96}, {0, 60, 48, 96}}},
        PairingCase{"ChannelsPairSeparately",
                    {0x00, 0x90, 0x3C, 0x64, 0x00, 0x91, 0x3C, 0x64, 0x30, 0x81, 0x3C, 0x40, 0x30, 0x80, 0x3C, 0x40,
                     0x00, 0xFF, 0x2F, 0x00},
                    {{0, 60, 0, 96}, {1, 60, 0, 48}}},
        PairingCase{"OpenNoteEndsAtEndOfTrackEvent",
                    {0x00, 0x90, 0x3C, 0x64, 0x60, 0x90, 0x3E, 0x64, 0x00, 0x80, 0x3E, 0x40, 0x83, 0x60, 0xFF, 0x2F, 0x00},
                    {{0, 60, 0, 576}, {0, 62, 96, 0}}},
        PairingCase{"OpenNoteEndsAtLastEventWithoutEndOfTrack",
                    {0x00, 0x90, 0x3C, 0x64, 0x60, 0x90, 0x3E, 0x64, 0x60, 0x80, 0x3E, 0x40},
                    {{0, 60, 0, 192}, {0, 62, 96, 96}}},
        PairingCase{"StrayNoteOffClosesNothing",
                    {0x00, 0x80, 0x3C, 0x40, 0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00},
                    {{0, 60, 0, 96}}},
        PairingCase{"OtherEventsAreSkippedByTheirSize",
                    {0x00, 0xC0, 0x05,                          // program change: one data byte
                     0x00, 0x90, 0x3C, 0x64,
                     0x10, 0xE0, 0x00, 0x40,                    // pitch bend: two
                     0x00, 0xD0, 0x20,                          // channel pressure: one
                     0x00, 0xB0, 0x07, 0x64,                    // controller: two
                     0x00, 0xF0, 0x03, 0x7E, 0x7F, 0xF7,        // sysex
                     0x00, 0xF7, 0x01, 0x7F,                    // sysex continuation
                     0x00, 0xFF, 0x01, 0x02, 'h', 'i',          // text meta
                     0x50, 0x80, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00},
                    {{0, 60, 0, 96}}},
        PairingCase{"RunningStatusSurvivesMetaEvent",
                    {0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x01, 0x01, 'x', 0x60, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00},
                    {{0, 60, 0, 96}}},
        PairingCase{"EventsAfterEndOfTrackAreIgnored",
                    {0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00, 0x00, 0x90, 0x40, 0x64},
                    {{0, 60, 0, 96}}}),
    [](const testing::TestParamInfo<PairingCase>& info) { return std::string(info.param.name); });

TEST(MidiReader, Format1ListsTrackChunksWithNamesAndSkipsUnknownChunks) {
    // The header announces two tracks, and the unknown chunk does not count towards them. The
    // three bytes at the end are too few for another chunk header, and must not turn a complete
    // file into an error.
    const Bytes bytes = smf::Cat({
        smf::Header(1, 2, 480),
        smf::Chunk("XUNK", {1, 2, 3}),
        smf::Track({0x00, 0xFF, 0x03, 0x05, 'D', 'r', 'u', 'm', 's', 0x00, 0x99, 0x24, 0x64, 0x60, 0x89, 0x24, 0x40,
                    0x00, 0xFF, 0x2F, 0x00}),
        smf::Track({0x00, 0xFF, 0x03, 0x04, 'B', 'a', 's', 's', 0x00, 0xFF, 0x03, 0x01, 'Z', 0x00, 0x90, 0x28, 0x64,
                    0x83, 0x60, 0x80, 0x28, 0x40, 0x00, 0xFF, 0x2F, 0x00}),
        Bytes{0x00, 0x00, 0x13},  // padding after the last track
    });
    const MidiFile file = ParseOk(bytes);

    EXPECT_EQ(file.format, 1);
    ASSERT_EQ(file.tracks.size(), 2u);
    EXPECT_EQ(file.tracks[0].name, "Drums");
    EXPECT_EQ(file.tracks[0].index, 0);
    // The index counts track chunks, while chunkIndex counts every chunk after the header, so the
    // unknown chunk takes position 0 and moves the tracks to 1 and 2.
    EXPECT_EQ(file.tracks[0].chunkIndex, 1);
    EXPECT_EQ(file.tracks[1].name, "Bass");  // the first name event counts
    EXPECT_EQ(file.tracks[1].index, 1);
    EXPECT_EQ(file.tracks[1].chunkIndex, 2);
    ASSERT_EQ(file.tracks[1].notes.size(), 1u);
    EXPECT_EQ(file.tracks[1].notes[0].track, 1);
    EXPECT_EQ(file.tracks[1].notes[0].key, 40);
    EXPECT_EQ(file.tracks[1].notes[0].lengthTicks, 480);
    EXPECT_EQ(file.NoteCount(), 2u);
    // There is no tempo event, so 120 bpm applies. The longer track ends at tick 480, which is one
    // quarter at this division.
    EXPECT_EQ(file.DurationUs(), 500000);
}

TEST(MidiReader, LongerHeaderIsSkippedToItsLength) {
    // The header states a length of 8, so 0xAA and 0xBB belong to it after the six bytes that are
    // read. A reader that assumed six would look for the next chunk two bytes too early. The
    // division 0x01E0 is 480.
    Bytes header = {'M', 'T', 'h', 'd', 0x00, 0x00, 0x00, 0x08, 0x00, 0x01, 0x00, 0x01, 0x01, 0xE0, 0xAA, 0xBB};
    const MidiFile file = ParseOk(smf::Cat({header, smf::Track({0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x40})}));
    EXPECT_EQ(file.division, 480);
    ASSERT_EQ(file.tracks.size(), 1u);
    EXPECT_EQ(file.tracks[0].notes.size(), 1u);
}

}  // namespace
