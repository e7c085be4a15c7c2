/*
 * Checks how MIDI bytes become the game's note list: which track is read, which notes are dropped,
 * and how times, gaps, instants, tempo and the chord flag are worked out. Songs are built in
 * memory with MidiWriter, passed to MidiHelper, and compared with expectations computed here on
 * their own from ticks and tempos. The answer arrives before the call returns, so no frames are
 * run. MidiHelper also keeps the last notes and tempo it read, so the order of reads matters in
 * tests that query them afterwards.
 */
#include "content/MidiHelper.h"
#include "content/MidiUtils.h"
#include "platform/media/MidiWriter.h"
#include "tests/content/files_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// At 500000 microseconds per quarter this makes 960 ticks a second, so tick 2880 lies at 3 s.
constexpr int kDivision = 480;

struct Tempo {
    std::int64_t tick;
    double usPerQuarter;
};

struct Written {
    std::int64_t tick;
    int key;
    std::int64_t length;
};

// Seconds at a tick, summed segment by segment from the tempo list.
double SecondsAt(std::int64_t tick, const std::vector<Tempo>& tempos) {
    double seconds = 0;
    std::int64_t at = 0;
    double us = 500000;
    for (const Tempo& change : tempos) {
        // A change at the tick itself only affects what follows, so it can be left out.
        if (change.tick >= tick) break;
        seconds += static_cast<double>(change.tick - at) * us / kDivision / 1e6;
        at = change.tick;
        us = change.usPerQuarter;
    }
    return seconds + static_cast<double>(tick - at) * us / kDivision / 1e6;
}

// Rounding is done in double and narrowed last, which gives the float nearest to the two-decimal
// value; that lets the tests compare with EXPECT_EQ.
float Rounded(double seconds) { return static_cast<float>(std::round(seconds * 100.0) / 100.0); }

const std::vector<Tempo> kTempos = {{0, 500000}, {3840, 400000}};

// Lead-in notes before 3 s, a chord with a repeated key, overlapping notes of
// one key, notes 0.1 s apart, then a tempo change.
const std::vector<Written> kSong = {
    {960, 72, 240},  {1440, 73, 240}, {1920, 73, 240}, {2880, 72, 240}, {2880, 74, 240}, {2880, 76, 240},
    {2880, 76, 240}, {3120, 75, 384}, {3360, 75, 480}, {3456, 74, 96},  {3552, 74, 96},  {3840, 73, 240},
    {4080, 72, 240}, {4320, 73, 240}, {4560, 74, 240}, {4800, 75, 240},
};
// What the loader keeps of kSong, with the index of each instant.
struct Kept {
    // Position in kSong, counted from 0.
    std::size_t written;
    // Number of the instant, counted from 1 and shared by the notes of a chord.
    int index;
};
// Entries 0, 2, 6 and 10 are missing, the four skipped notes the log reports. Entry 6 repeats key
// 76 within the chord, and entry 10 repeats key 74 only 0.1 s after entry 9. Entries 3, 4 and 5
// sound together and share index 2.
const std::vector<Kept> kKept = {{1, 1},  {3, 2},  {4, 2},  {5, 2},  {7, 3},  {8, 4},
                                 {9, 5},  {11, 6}, {12, 7}, {13, 8}, {14, 9}, {15, 10}};

std::vector<std::uint8_t> WriteSong(const engine::MidiWriterOptions& options, const std::vector<Written>& song,
                                    const std::vector<Tempo>& tempos) {
    engine::MidiWriter writer(options);
    // Format 0 puts the notes on track 0; otherwise they go on the track after the one named
    // tempo, so the parsed file has two tracks.
    const int track = options.format == 0 ? 0 : writer.AddTrack("tempo") + 1;
    for (const Tempo& tempo : tempos) writer.AddTempo(tempo.tick, static_cast<std::uint32_t>(tempo.usPerQuarter));
    for (const Written& note : song) writer.AddNote(track, 0, note.key, 100, note.tick, note.length);
    return writer.Build();
}

// n notes of one key, 0.5 s apart from 3 s on, on their own track.
void AddSteadyTrack(engine::MidiWriter& writer, int notes, int key) {
    const int track = writer.AddTrack();
    // The spacing is fixed in ticks, so the seconds hold only at 120 beats per minute; a test that
    // adds other tempos moves the notes in time but not their number.
    for (int i = 0; i < notes; ++i) writer.AddNote(track, 0, key, 100, 2880 + i * 480, 240);
}

}  // namespace

class NotesMidiTest : public ContentTest {
protected:
    CapturedNotes answer;

    void Read(const std::vector<std::uint8_t>& bytes, MidiType type = MidiType::Default) {
        MidiHelper::GetNotes(answer.Callback(), type, bytes);
    }
};

struct WriterCase {
    const char* name;
    engine::MidiWriterOptions options;
};

TEST_F(NotesMidiTest, SongReadsTheSameInEveryFileShape) {
    const std::vector<WriterCase> cases = {
        {"format 1", {1, kDivision, false, false}},
        {"format 0", {0, kDivision, false, false}},
        {"running status", {1, kDivision, true, false}},
        {"note on velocity 0", {0, kDivision, true, true}},
    };
    for (const WriterCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the reset, calls would add up over the cases and the check for one answer would
        // fail from the second case on.
        answer = {};
        Read(WriteSong(c.options, kSong, kTempos));
        ASSERT_EQ(answer.calls, 1);
        ASSERT_EQ(answer.status, FileStatus::Success) << answer.error;
        const NoteList& notes = answer.notes;
        ASSERT_EQ(notes.size(), kKept.size() + 1);
        // The placeholder takes the first note's key and name; that note itself is dropped.
        EXPECT_EQ(notes[0]->index, 0);
        EXPECT_EQ(notes[0]->atTime, 0.0f);
        EXPECT_EQ(notes[0]->noteKey, 72);
        EXPECT_EQ(notes[0]->noteName, "C5");
        // The placeholder sits at time 0, so its gap is the time of the first kept note: tick
        // 1440, or 1.5 s.
        EXPECT_EQ(notes[0]->deltaTimeWithNext, Rounded(SecondsAt(1440, kTempos)));
        for (std::size_t i = 0; i < kKept.size(); ++i) {
            const Written& written = kSong[kKept[i].written];
            const NoteData& note = *notes[i + 1];
            EXPECT_EQ(note.index, kKept[i].index) << i;
            EXPECT_EQ(note.noteKey, written.key) << i;
            EXPECT_EQ(note.atTime, Rounded(SecondsAt(written.tick, kTempos))) << i;
            // The length in seconds is rounded once, from the unrounded ends. The 384 ticks from
            // tick 3120 give 0.4 s, even though the next note of that key starts before they are
            // over.
            EXPECT_EQ(note.durationTime,
                      Rounded(SecondsAt(written.tick + written.length, kTempos) - SecondsAt(written.tick, kTempos)))
                << i;
            EXPECT_EQ(note.duration, static_cast<float>(written.length)) << i;
        }
        EXPECT_EQ(notes[7]->noteName, "D5");
        EXPECT_EQ(notes[8]->noteName, "C#5");
        // The lists hold shared pointers, so equality means that MidiHelper keeps the very notes
        // it handed out.
        EXPECT_EQ(MidiHelper::NoteDatas(), notes);
        EXPECT_FALSE(MidiHelper::NoteComboDatas().empty());
        EXPECT_EQ(MidiHelper::BPM(), 120.0f);
    }
}

TEST_F(NotesMidiTest, GapsBelongToInstantsAndChordsShareThem) {
    Read(WriteSong({}, kSong, kTempos));
    ASSERT_EQ(answer.status, FileStatus::Success);
    const NoteList& notes = answer.notes;
    // The chord at 3 s: three notes, one index, the same gaps.
    for (std::size_t i = 2; i <= 4; ++i) {
        EXPECT_EQ(notes[i]->index, 2);
        EXPECT_EQ(notes[i]->deltaTimeWithPrev, 1.5f);
        EXPECT_EQ(notes[i]->deltaTimeWithNext, 0.25f);
    }
    // Entries 6 and 7 are the notes at 3.5 s and 3.6 s.
    EXPECT_EQ(notes[6]->deltaTimeWithNext, 0.1f);
    EXPECT_EQ(notes[7]->deltaTimeWithPrev, 0.1f);
    // This is measured from the kept note at 3.6 s to 4.0 s; the dropped one at 3.7 s does not
    // shorten the gap.
    EXPECT_EQ(notes[8]->deltaTimeWithPrev, 0.4f);
    // The 240 ticks follow the tempo change, so they last 0.2 s instead of 0.25 s.
    EXPECT_EQ(notes[9]->deltaTimeWithPrev, 0.2f);
    EXPECT_EQ(notes.back()->deltaTimeWithNext, 0.0f);
    EXPECT_EQ(notes.back()->noteType, NoteType::END);
    for (std::size_t i = 1; i < notes.size(); ++i) {
        if (notes[i]->index >= 1) {
            EXPECT_NE(notes[i]->noteType, NoteType::START) << i;
        }
    }
    EXPECT_TRUE(HasLog("Skip totalNotes: 4"));
    EXPECT_TRUE(HasLogContaining("Skip note index: "));
}

TEST_F(NotesMidiTest, FirstTrackWithMoreThanTenNotesIsRead) {
    engine::MidiWriter writer;
    // Ten notes are not enough, and the third track is longer but comes too late. The second gives
    // its 11 notes plus the placeholder, 12 entries.
    AddSteadyTrack(writer, 10, 72);
    AddSteadyTrack(writer, 11, 74);
    AddSteadyTrack(writer, 12, 76);
    Read(writer.Build());
    ASSERT_EQ(answer.status, FileStatus::Success);
    EXPECT_EQ(answer.notes.size(), 12u);
    EXPECT_EQ(answer.notes[1]->noteKey, 74);
}

TEST_F(NotesMidiTest, TracksOfTenNotesOrFewerGiveNoList) {
    engine::MidiWriter writer;
    AddSteadyTrack(writer, 10, 72);
    // The tracks hold 13 notes together, but the limit applies to each track and they are not
    // added up.
    AddSteadyTrack(writer, 3, 74);
    Read(writer.Build());
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.status, FileStatus::Exception);
    EXPECT_EQ(answer.error, "Total: 0 midiType: Default");
    EXPECT_TRUE(answer.notes.empty());
    EXPECT_TRUE(HasLog("[GetNotes]: Total: 0 midiType: Default"));
}

struct TempoCase {
    std::vector<Tempo> tempos;
    float bpm;
};

TEST_F(NotesMidiTest, BpmIsTheFirstTempoTruncatedOr120) {
    // The value is 60000000 divided by the microseconds per quarter, with the fraction cut off.
    // The first tempo event counts wherever it stands, so one at tick 1920 still gives 240.
    const std::vector<TempoCase> cases = {
        {{}, 120.0f},
        {{{0, 466563}}, 128.0f},  // 128.6 beats per minute
        {{{0, 600000}, {960, 300000}}, 100.0f},
        {{{1920, 250000}}, 240.0f},
    };
    for (const TempoCase& c : cases) {
        engine::MidiWriter writer;
        for (const Tempo& tempo : c.tempos) writer.AddTempo(tempo.tick, static_cast<std::uint32_t>(tempo.usPerQuarter));
        AddSteadyTrack(writer, 12, 72);
        answer = {};
        Read(writer.Build());
        ASSERT_EQ(answer.status, FileStatus::Success);
        EXPECT_EQ(MidiHelper::BPM(), c.bpm);
    }
}

TEST_F(NotesMidiTest, BrokenFileAnswersExceptionAndKeepsTheCurrentNotes) {
    Read(WriteSong({}, kSong, kTempos));
    const NoteList before = MidiHelper::NoteDatas();
    answer = {};
    std::vector<std::uint8_t> broken = WriteSong({}, kSong, kTempos);
    // Half the bytes keep the start of the file but cut off the rest, so parsing fails partway.
    broken.resize(broken.size() / 2);
    Read(broken);
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.status, FileStatus::Exception);
    EXPECT_TRUE(answer.error.starts_with("MidiFile: Null (")) << answer.error;
    EXPECT_EQ(MidiHelper::NoteDatas(), before);
    // Only the tempo is cleared before a MIDI read.
    EXPECT_EQ(MidiHelper::BPM(), 0.0f);
    answer = {};
    Read({});
    EXPECT_EQ(answer.status, FileStatus::Exception);
}

TEST_F(NotesMidiTest, SameKeyIsDroppedOnlyWithinTheSkipGap) {
    // 1000 ticks per quarter at 120 bpm: a tick is half a millisecond.
    engine::MidiWriter writer({1, 1000, false, false});
    const int track = writer.AddTrack();
    // The last of these is key 72 at tick 16000, or 8.0 s, so the three notes added below start at
    // 8.1 s.
    for (int i = 0; i < 11; ++i) writer.AddNote(track, 0, 72 + i % 2, 100, 6000 + i * 1000, 200);
    writer.AddNote(track, 0, 73, 100, 16200, 20);  // another key 0.1 s after the last: kept
    writer.AddNote(track, 0, 73, 100, 16440, 20);  // same key 0.12 s later: dropped
    writer.AddNote(track, 0, 73, 100, 16460, 20);  // same key 0.13 s after the kept one: kept
    Read(writer.Build());
    ASSERT_EQ(answer.status, FileStatus::Success);
    const NoteList& notes = answer.notes;
    // The placeholder, the 11 steady notes and two of the three close ones.
    ASSERT_EQ(notes.size(), 14u);
    EXPECT_EQ(notes[12]->noteKey, 73);
    EXPECT_EQ(notes[12]->index, 12);
    EXPECT_EQ(notes[12]->atTime, 8.1f);
    EXPECT_EQ(notes[12]->deltaTimeWithPrev, 0.1f);
    EXPECT_EQ(notes[13]->atTime, 8.23f);
    // The gap runs from the kept note at 8.1 s, not from the dropped one at 8.22 s, which lies
    // only 0.01 s before this note.
    EXPECT_EQ(notes[13]->deltaTimeWithPrev, 0.13f);
    EXPECT_EQ(notes[12]->deltaTimeWithNext, 0.13f);
}

TEST_F(NotesMidiTest, ChordFlagCountsInstantsWithSeveralNotes) {
    const auto chords = [](int count) {
        engine::MidiWriter writer;
        const int track = writer.AddTrack();
        for (int i = 0; i < 12; ++i) {
            writer.AddNote(track, 0, 72, 100, 2880 + i * 480, 120);
            if (i < count) writer.AddNote(track, 0, 76, 100, 2880 + i * 480, 120);
        }
        return writer.Build();
    };
    Read(chords(10));
    EXPECT_TRUE(MidiHelper::IsMultiNotes());
    // Ten chords add ten notes to the twelve, and the placeholder makes 23.
    EXPECT_TRUE(HasLog("IsMultiNotes: True Count: 10 noteDatas Count: 23"));
    Read(chords(9));
    EXPECT_FALSE(MidiHelper::IsMultiNotes());
    // The limit itself is not enough: nine chords fail against 9 and pass against 8.
    EXPECT_FALSE(MidiHelper::CheckIsMultiNotes(MidiHelper::NoteDatas(), 9));
    EXPECT_TRUE(MidiHelper::CheckIsMultiNotes(MidiHelper::NoteDatas(), 8));
}

TEST_F(NotesMidiTest, LocalSongsReadAsMidiFiles) {
    MidiHelper::GetNotesFromBytes(answer.Callback(), WriteSong({}, kSong, kTempos), MidiType::Local);
    EXPECT_EQ(answer.status, FileStatus::Success);
    EXPECT_EQ(answer.notes.size(), kKept.size() + 1);
}

TEST_F(NotesMidiTest, ReadAnswersTheParsedFileOrAnError) {
    const engine::MidiFile* parsed = nullptr;
    // The starting text shows that a good read really sets the error to empty.
    std::string error = "unset";
    MidiHelper::Read([&](const engine::MidiFile* file, const std::string& e) {
        parsed = file;
        error = e;
        if (file) {
            // The contents are looked at inside the callback; afterwards the pointer is only
            // compared with null.
            EXPECT_EQ(file->tracks.size(), 2u);
        }
    }, WriteSong({}, kSong, kTempos));
    EXPECT_NE(parsed, nullptr);
    EXPECT_EQ(error, "");
    MidiHelper::Read([&](const engine::MidiFile* file, const std::string& e) {
        parsed = file;
        error = e;
    }, std::vector<std::uint8_t>{'M', 'T'});
    EXPECT_EQ(parsed, nullptr);
    EXPECT_EQ(error, "midiFile Null");
    EXPECT_TRUE(HasLog("[GetMidiFile] Ex: MidiFile Null"));
}
