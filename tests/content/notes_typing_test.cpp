#include "content/MidiUtils.h"
#include "tests/content/files_test_support.h"
#include "tests/content/notes_test_support.h"

#include <gtest/gtest.h>

using T = NoteType;

class NotesTypingTest : public ContentTest {};

struct GapCase {
    float dt;
    float min;
    NoteType expected;
};

TEST_F(NotesTypingTest, GapClassesRoundAboveTheOffsetAndSplitAtTheClassBorders) {
    const std::vector<GapCase> cases = {
        {0.0f, 1.0f, T::X1},   {1.0f, 1.0f, T::X1},   {1.25f, 1.0f, T::X1},  {1.35f, 1.0f, T::X2},
        {2.0f, 1.0f, T::X2},   {2.25f, 1.0f, T::X2},  {2.4f, 1.0f, T::X4},   {4.0f, 1.0f, T::X4},
        {4.25f, 1.0f, T::X4},  {4.5f, 1.0f, T::X8},   {8.0f, 1.0f, T::X8},   {8.25f, 1.0f, T::X8},
        {8.5f, 1.0f, T::X16},  {9.0f, 1.0f, T::X16},  {500.0f, 1.0f, T::X16}, {0.5f, 0.25f, T::X2},
    };
    for (const GapCase& c : cases) {
        EXPECT_EQ(MidiUtils::GetNoteTypeByDeltaTime(c.dt, c.min), c.expected) << c.dt << " / " << c.min;
    }
}

TEST_F(NotesTypingTest, RoundingOffsetComesFromTheNoteLoader) {
    midiHelper->roundingOffset = 0.5f;
    EXPECT_EQ(MidiUtils::GetNoteTypeByDeltaTime(1.4f, 1.0f), T::X1);
    EXPECT_EQ(MidiUtils::GetNoteTypeByDeltaTime(1.6f, 1.0f), T::X2);
}

struct UnitCase {
    float setting;
    float gap;
    NoteType middle;  // class of notes whose gaps are all the smallest gap
};

TEST_F(NotesTypingTest, UnitGapIsHalvedOnceWhenAboveTheLimit) {
    const std::vector<UnitCase> cases = {
        {0.3f, 0.3f, T::X1},   // at the limit: kept
        {0.3f, 0.5f, T::X2},   // halved to 0.25: each gap is two units
        {0.3f, 0.34f, T::X2},  // just above
        {0.0f, 0.34f, T::X1},  // no setting: the limit is 0.35
        {0.8f, 0.34f, T::X1},  // above 0.75: the limit is 0.35
        {0.8f, 0.4f, T::X2},
        {0.75f, 0.7f, T::X1},  // 0.75 is still a valid setting
    };
    for (const UnitCase& c : cases) {
        midiHelper->minDeltaTimeX1 = c.setting;
        std::vector<float> times;
        for (int i = 0; i < 6; ++i) times.push_back(3.0f + static_cast<float>(i) * c.gap);
        NoteList notes = MakeNotes(times);
        MidiUtils::UpdateNoteType(notes);
        EXPECT_EQ(notes[3]->noteType, c.middle) << "setting " << c.setting << " gap " << c.gap;
    }
}

TEST_F(NotesTypingTest, PassesTypeRunsInClassOrderAndTheLastNoteIsEnd) {
    // Unit 0.25 s: gaps X2, X4, X1, X4, X1 after the 3 s lead-in (X16).
    NoteList notes = MakeNotes({3.0f, 3.5f, 4.5f, 4.75f, 5.75f, 6.0f});
    MidiUtils::UpdateNoteType(notes);
    EXPECT_EQ(TypesOf(notes), (std::vector<NoteType>{T::START, T::X2S, T::X2E, T::X1S, T::X1E, T::X1S, T::END}));
    std::vector<NoteType> next;
    for (const NoteDataPtr& note : notes) next.push_back(note->noteNextType);
    // The next-to-last note sees the last note's type from before it became END.
    EXPECT_EQ(next, (std::vector<NoteType>{T::X2S, T::X2E, T::X1S, T::X1E, T::X1S, T::X1E, T::END}));
}

TEST_F(NotesTypingTest, RunBetweenWiderGapsIsStartPlainEnd) {
    // Unit 0.25 s: X4 gaps from note 3 to 4 and 6 to 7, X2 gaps from 4 to 5 and 5 to 6.
    NoteList notes = MakeNotes({3.0f, 3.25f, 3.5f, 4.5f, 5.0f, 5.5f, 6.5f, 6.75f});
    MidiUtils::UpdateNoteType(notes);
    EXPECT_EQ(notes[4]->noteType, T::X2S);
    EXPECT_EQ(notes[5]->noteType, T::X2);
    EXPECT_EQ(notes[6]->noteType, T::X2E);
    EXPECT_EQ(notes[3]->noteType, T::X1E);
}

TEST_F(NotesTypingTest, LoneStartOfAPassKeepsItsStartWhenItIsTheLastCandidate) {
    // Unit 0.25 s: note 3 starts an X2 run that nothing continues.
    NoteList notes = MakeNotes({3.0f, 3.5f, 4.5f, 5.0f, 5.25f});
    MidiUtils::UpdateNoteType(notes);
    EXPECT_EQ(TypesOf(notes), (std::vector<NoteType>{T::START, T::X2S, T::X2E, T::X2S, T::X1S, T::END}));
}

TEST_F(NotesTypingTest, LoneStartFollowedByAHoleGoesBackUntyped) {
    const auto note = [](int index, float prev, float next) {
        auto n = std::make_shared<NoteData>();
        n->index = index;
        n->deltaTimeWithPrev = prev;
        n->deltaTimeWithNext = next;
        return n;
    };
    // X2 candidates 2 and 5 with a hole between them; 3 and 4 are not candidates.
    NoteList notes = {note(0, 0, 3), note(1, 3, 0.25f), note(2, 0.25f, 0.5f), note(3, 0.25f, 0.25f),
                      note(4, 0.25f, 0.25f), note(5, 0.5f, 0.25f)};
    notes[3]->noteType = T::X1;  // typed by an earlier pass
    MidiUtils::UpdateForNoteType(notes, 0.25f, T::X2);
    EXPECT_EQ(notes[2]->noteType, T::START);
    EXPECT_EQ(notes[5]->noteType, T::X2S);
    EXPECT_EQ(notes[4]->noteType, T::START);
}

TEST_F(NotesTypingTest, ChordInsideARunStartsANewRun) {
    NoteList notes = MakeNotes({3.0f, 3.25f, 3.5f, 3.5f, 3.75f, 4.0f});
    MidiUtils::UpdateNoteType(notes);
    EXPECT_EQ(notes[3]->index, notes[4]->index);
    EXPECT_EQ(TypesOf(notes), (std::vector<NoteType>{T::START, T::X1S, T::X1, T::X1E, T::X1S, T::X1, T::END}));
}

TEST_F(NotesTypingTest, NotesOfIndexZeroStayStart) {
    NoteList notes = MakeNotes({0.0f, 3.0f, 3.25f, 3.5f});
    MidiUtils::UpdateNoteType(notes);
    EXPECT_EQ(notes[0]->noteType, T::START);
    EXPECT_EQ(notes[1]->noteType, T::START);
    EXPECT_EQ(notes[1]->index, 0);
    EXPECT_EQ(notes.back()->noteType, T::END);
}

TEST_F(NotesTypingTest, ListWithoutAnyGapStaysUntypedAndLogs) {
    NoteList placeholderOnly = MakeNotes({});
    MidiUtils::UpdateNoteType(placeholderOnly);
    EXPECT_EQ(placeholderOnly.back()->noteType, T::START);
    EXPECT_TRUE(HasLogContaining("UpdateNoteType: "));
    NoteList empty;
    EXPECT_TRUE(MidiUtils::UpdateNoteType(empty).empty());
}
