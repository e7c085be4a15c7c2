/*
 * Feeds malformed, truncated and oversized MIDI bytes to MidiFile::Parse and checks that the
 * result is not Ok and that its error holds a known phrase. A table of byte sequences runs through
 * one parameterized test, while inputs that must be built in code, such as cuts of a valid file or
 * a track at the note cap, have tests of their own. The tests share a fixture that mutes console
 * logging before the body and resets the log after it, since a refused file is also logged.
 */
#include "platform/media/MidiFile.h"
#include "platform/media/MidiWriter.h"
#include "platform/engine/Log.h"
#include "SmfWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::MidiFile;
using smf::Bytes;

class QuietMidiLog : public testing::Test {
protected:
    void SetUp() override { engine::Log::SetConsole(false); }
    void TearDown() override { engine::Log::Reset(); }
};

// The header is a plain valid one (format 1, one track, 96 ticks per quarter), so a refusal must
// come from the event bytes passed in.
Bytes OneTrack(const Bytes& events) { return smf::Cat({smf::Header(1, 1, 96), smf::Track(events)}); }

struct BadCase {
    const char* name;
    Bytes bytes;
    const char* error;  // a piece of the expected message
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of a dump of
// the struct's bytes.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface is used because the fixture already derives from testing::Test; TestWithParam
// would bring in a second copy of that base.
class MidiBadInput : public QuietMidiLog, public testing::WithParamInterface<BadCase> {};

TEST_P(MidiBadInput, GivesAnErrorAndNoFile) {
    const auto result = MidiFile::Parse(GetParam().bytes);
    EXPECT_FALSE(result.Ok());
    // Checking for a phrase, not just for failure, proves that the intended check refused the
    // bytes and not an earlier one.
    EXPECT_NE(result.error.find(GetParam().error), std::string::npos) << result.error;
}

// Each row breaks one rule. DeltaTooLong has four bytes with the high bit set, so the quantity
// would need a fifth. MetaLengthPastEnd claims 0x20 = 32 bytes where one is left.
// StatusWhereDataBelongs puts 0x90 where the velocity should be, and data bytes stay below 0x80.
// Tracks are counted from 0 in messages, so the broken second track is reported as "track 1".
INSTANTIATE_TEST_SUITE_P(
    Cases, MidiBadInput,
    testing::Values(
        BadCase{"Empty", {}, "no MThd"},
        BadCase{"NotMidi", {'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 1, 0, 1, 0, 96}, "no MThd"},
        BadCase{"HeaderTooShort", {'M', 'T', 'h', 'd', 0, 0, 0, 5, 0, 1, 0, 1, 0}, "shorter than 6"},
        BadCase{"HeaderTruncated", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1}, "ends inside the MThd"},
        BadCase{"HeaderLengthPastEnd", {'M', 'T', 'h', 'd', 0, 0, 1, 0, 0, 1, 0, 1, 0, 96}, "runs past the end"},
        BadCase{"Format2", smf::Cat({smf::Header(2, 1, 96), smf::Track(smf::kEndOfTrack)}), "format 2"},
        BadCase{"SmpteDivision", smf::Cat({smf::Header(1, 1, 0xE728), smf::Track(smf::kEndOfTrack)}), "SMPTE"},
        BadCase{"ZeroDivision", smf::Cat({smf::Header(1, 1, 0), smf::Track(smf::kEndOfTrack)}), "division of 0"},
        BadCase{"NoTracks", smf::Header(1, 0, 96), "no tracks"},
        BadCase{"Format0WithTwoTracks",
                smf::Cat({smf::Header(0, 2, 96), smf::Track(smf::kEndOfTrack), smf::Track(smf::kEndOfTrack)}),
                "format 0"},
        BadCase{"MissingTrack", smf::Cat({smf::Header(1, 2, 96), smf::Track(smf::kEndOfTrack)}), "after 1 of 2"},
        BadCase{"OnlyUnknownChunks", smf::Cat({smf::Header(1, 1, 96), smf::Chunk("junk", {1, 2})}), "after 0 of 1"},
        BadCase{"ChunkLengthPastEnd",
                smf::Cat({smf::Header(1, 1, 96), {'M', 'T', 'r', 'k', 0x7F, 0xFF, 0xFF, 0xFF, 0x00}}),
                "runs past the end of the file"},
        BadCase{"DeltaTooLong", OneTrack({0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 0x3C, 0x64}), "longer than 4"},
        BadCase{"TrackEndsInsideDelta", OneTrack({0x00, 0x90, 0x3C, 0x64, 0x81}), "inside a delta"},
        BadCase{"TrackEndsAfterDelta", OneTrack({0x00, 0x90, 0x3C, 0x64, 0x10}), "after a delta"},
        BadCase{"DataWithoutRunningStatus", OneTrack({0x00, 0x3C, 0x64}), "no running status"},
        BadCase{"SystemRealTimeStatus", OneTrack({0x00, 0xF8}), "0xF8"},
        BadCase{"ChannelEventTruncated", OneTrack({0x00, 0x90, 0x3C}), "inside a channel event"},
        BadCase{"StatusWhereDataBelongs", OneTrack({0x00, 0x90, 0x3C, 0x90, 0x3C, 0x64}), "where a data byte"},
        BadCase{"MetaTypeMissing", OneTrack({0x00, 0xFF}), "inside a meta"},
        BadCase{"MetaLengthPastEnd", OneTrack({0x00, 0xFF, 0x01, 0x20, 'a'}), "meta event 0x01"},
        BadCase{"MetaLengthTooLong", OneTrack({0x00, 0xFF, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}), "meta event 0x01"},
        BadCase{"TempoWrongLength", OneTrack({0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1}), "tempo event of 2"},
        BadCase{"TempoZero", OneTrack({0x00, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x00}), "0 microseconds"},
        BadCase{"SysexPastEnd", OneTrack({0x00, 0xF0, 0x10, 0x7E}), "system exclusive"},
        BadCase{"SecondTrackBroken",
                smf::Cat({smf::Header(1, 2, 96), smf::Track(smf::kEndOfTrack), smf::Track({0x00, 0x3C})}),
                "track 1"}),
    [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

using MidiHostileInput = QuietMidiLog;

// Running-status Note Ons that never end: three bytes a note after the first.
Bytes NotesThatNeverEnd(std::size_t count) {
    // One leading delta, the status byte, then key, velocity and next delta per note, with the
    // last delta left off. Two notes give 1 + 2 * 3 = 7 bytes: 00 90 3C 64 00 3C 64. The deltas
    // keep the zero fill. The count must be at least 1, because the status is written at index 1.
    Bytes events(1 + count * 3, 0x00);
    events[1] = 0x90;
    for (std::size_t i = 0; i < count; ++i) {
        events[2 + i * 3] = 0x3C;
        events[3 + i * 3] = 0x64;
    }
    return events;
}

TEST_F(MidiHostileInput, EveryTruncationOfAValidFileIsAnError) {
    engine::MidiWriter writer;
    writer.AddTempo(0, 450000);
    const int track = writer.AddTrack("Lead");
    for (int i = 0; i < 8; ++i) writer.AddNote(track, 0, 60 + i, 100, i * 240, 200);
    const Bytes bytes = writer.Build();
    ASSERT_TRUE(MidiFile::Parse(bytes).Ok());

    // The loop stops one short of the full size, which was just shown to parse. A cut inside a
    // chunk leaves its stated length longer than the data, and a cut between chunks leaves fewer
    // tracks than the header promises.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        const auto result = MidiFile::Parse(std::span(bytes.data(), size));
        EXPECT_FALSE(result.Ok()) << "cut at " << size;
        EXPECT_FALSE(result.error.empty());
    }
}

TEST_F(MidiHostileInput, InputOverTheSizeCapIsRefused) {
    Bytes bytes = OneTrack(smf::kEndOfTrack);
    // The front of the buffer is still a valid file, and bytes after the last track are otherwise
    // accepted, so size is the sole reason to refuse it.
    bytes.resize(MidiFile::MaxBytes + 1, 0);
    const auto result = MidiFile::Parse(bytes);
    EXPECT_FALSE(result.Ok());
    EXPECT_NE(result.error.find("limit"), std::string::npos) << result.error;
}

TEST_F(MidiHostileInput, MoreNotesThanTheCapIsRefused) {
    const auto result = MidiFile::Parse(OneTrack(NotesThatNeverEnd(MidiFile::MaxNotes + 1)));
    EXPECT_FALSE(result.Ok());
    // The number is spelled out in the text, so changing MaxNotes means changing this line too.
    EXPECT_NE(result.error.find("more than 1000000 notes"), std::string::npos) << result.error;
}

TEST_F(MidiHostileInput, ExactlyTheCapIsAccepted) {
    // Together with the test above this pins the limit as inclusive. The notes have no Note Off
    // and the track no end event, so they are closed when the data runs out.
    const auto result = MidiFile::Parse(OneTrack(NotesThatNeverEnd(MidiFile::MaxNotes)));
    ASSERT_TRUE(result.Ok()) << result.error;
    EXPECT_EQ(result.file->NoteCount(), MidiFile::MaxNotes);
}

TEST_F(MidiHostileInput, ErrorIsLogged) {
    std::string logged;
    // The sink overwrites the string on each call, so the comparison below sees the last line
    // logged.
    engine::Log::AddSink([&logged](engine::LogLevel, std::string_view line) { logged = line; });
    MidiFile::Parse(Bytes{'x'});
    EXPECT_EQ(logged, "[MidiFile] not a MIDI file: no MThd header");
}

}  // namespace
