/*
 * Checks MidiWriter in two ways: against bytes written out by hand, and by reading its output back
 * with MidiFile::Parse under several option sets. The first pins the exact encoding, and the
 * second shows that the options change the bytes but not the notes, tempos or end time that come
 * back. A last test measures what running status saves.
 */
#include "platform/media/MidiFile.h"
#include "platform/media/MidiWriter.h"
#include "SmfWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::MidiFile;
using engine::MidiWriter;
using engine::MidiWriterOptions;
using smf::Bytes;

TEST(MidiWriter, WritesTheExpectedBytes) {
    MidiWriter writer({.format = 1, .division = 96, .runningStatus = true, .zeroVelocityOff = true});
    writer.AddTempo(0, 500000);
    const int track = writer.AddTrack("A");
    writer.AddNote(track, 0, 60, 100, 0, 96);
    writer.AddNote(track, 0, 62, 90, 96, 96);

    // The tempo gets a chunk of its own ahead of the added track, hence two tracks in the header.
    // With both options on, the second chunk holds one status byte, 0x90, for its four note
    // events.
    const Bytes expected = smf::Cat({
        smf::Header(1, 2, 96),
        smf::Track({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x2F, 0x00}),
        smf::Track({0x00, 0xFF, 0x03, 0x01, 'A',
                    0x00, 0x90, 0x3C, 0x64,
                    0x60, 0x3C, 0x00,  // the end of the first note comes before the next start
                    0x00, 0x3E, 0x5A,
                    0x60, 0x3E, 0x00,
                    0x00, 0xFF, 0x2F, 0x00}),
    });
    EXPECT_EQ(writer.Build(), expected);
}

struct WriterCase {
    const char* name;
    MidiWriterOptions options;
};

void PrintTo(const WriterCase& c, std::ostream* os) { *os << c.name; }

class MidiWriterRoundTrip : public testing::TestWithParam<WriterCase> {};

// Tempo changes at tick 960, in the middle of the third note, so the round trip also covers a note
// timed across two tempos.
TEST_P(MidiWriterRoundTrip, ReaderGetsBackWhatWasWritten) {
    const MidiWriterOptions options = GetParam().options;
    MidiWriter writer(options);
    writer.AddTempo(0, 500000);
    writer.AddTempo(960, 250000);
    const int lead = writer.AddTrack("Lead");
    const int bass = writer.AddTrack("Bass");
    writer.AddNote(lead, 0, 72, 100, 0, 480);
    writer.AddNote(lead, 0, 72, 100, 480, 480);  // same key starts as the last one ends
    writer.AddNote(lead, 0, 76, 80, 480, 960);
    writer.AddNote(bass, 3, 36, 127, 960, 200);
    // The last note ends at tick 1440, so the duration checked below must come from the
    // end-of-track event.
    writer.SetTrackEnd(bass, 4000);

    const auto result = MidiFile::Parse(writer.Build());
    ASSERT_TRUE(result.Ok()) << result.error;
    const MidiFile& file = *result.file;
    EXPECT_EQ(file.format, options.format);
    EXPECT_EQ(file.division, 480);
    EXPECT_DOUBLE_EQ(file.FirstTempoBpm(), 120.0);
    ASSERT_EQ(file.tempoMap.Changes().size(), 2u);
    // 960 ticks at 500000 us a quarter take 1000000 us, and the 4000 - 960 = 3040 ticks left run
    // at 250000.
    EXPECT_EQ(file.DurationUs(), 1000000 + 3040 * 250000 / 480);

    // Format 0 merges every track into one chunk.
    std::vector<engine::MidiNote> notes;
    for (const auto& track : file.tracks) notes.insert(notes.end(), track.notes.begin(), track.notes.end());
    ASSERT_EQ(notes.size(), 4u);
    const bool merged = options.format == 0;
    struct Want { int track, channel, key, velocity; std::int64_t start, length, startUs, lengthUs; };
    // In format 1 the tempo chunk is track 0, so the lead is 1 and the bass 2. The third note has
    // 480 ticks at each tempo: 500000 + 250000 = 750000 us. Notes 72 and 76 both start at 480 and
    // are expected in the order they were added, which is why the sort below has to be stable.
    const Want want[] = {
        {merged ? 0 : 1, 0, 72, 100, 0, 480, 0, 500000},
        {merged ? 0 : 1, 0, 72, 100, 480, 480, 500000, 500000},
        {merged ? 0 : 1, 0, 76, 80, 480, 960, 500000, 750000},
        {merged ? 0 : 2, 3, 36, 127, 960, 200, 1000000, 200 * 250000 / 480},
    };
    // Format 0 interleaves the bass note by time; sort both the same way.
    std::stable_sort(notes.begin(), notes.end(), [](const auto& a, const auto& b) { return a.startTick < b.startTick; });
    for (std::size_t i = 0; i < notes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(notes[i].track, want[i].track);
        EXPECT_EQ(notes[i].channel, want[i].channel);
        EXPECT_EQ(notes[i].key, want[i].key);
        EXPECT_EQ(notes[i].velocity, want[i].velocity);
        EXPECT_EQ(notes[i].startTick, want[i].start);
        EXPECT_EQ(notes[i].lengthTicks, want[i].length);
        EXPECT_EQ(notes[i].startUs, want[i].startUs);
        EXPECT_EQ(notes[i].lengthUs, want[i].lengthUs);
    }
}

// No row sets a division, so the 480 expected above is the writer's default.
INSTANTIATE_TEST_SUITE_P(
    Cases, MidiWriterRoundTrip,
    testing::Values(WriterCase{"Plain", {}},
                    WriterCase{"RunningStatus", {.runningStatus = true}},
                    WriterCase{"ZeroVelocityOff", {.zeroVelocityOff = true}},
                    WriterCase{"RunningStatusAndZeroVelocityOff", {.runningStatus = true, .zeroVelocityOff = true}},
                    WriterCase{"Format0", {.format = 0, .runningStatus = true}}),
    [](const testing::TestParamInfo<WriterCase>& info) { return std::string(info.param.name); });

TEST(MidiWriter, RunningStatusShortensTheFile) {
    const auto build = [](bool runningStatus) {
        // Ending notes with velocity 0 keeps the status at 0x90 throughout. With real Note Offs it
        // would alternate between 0x90 and 0x80, and running status could save nothing here.
        MidiWriter writer({.runningStatus = runningStatus, .zeroVelocityOff = true});
        const int track = writer.AddTrack();
        for (int i = 0; i < 10; ++i) writer.AddNote(track, 0, 60, 100, i * 100, 50);
        return writer.Build().size();
    };
    EXPECT_EQ(build(false) - build(true), 19u);  // 20 events, the first keeps its status
}

}  // namespace
