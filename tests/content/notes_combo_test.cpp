/*
 * Checks how typed notes are gathered into combos. GetComboData walks the list, opens a run at a
 * start type, collects notes of the same class and closes it at an end type, cutting long runs at
 * a cap per class. GetGroupComboData sorts the runs into one group per class, and MidiHelper keeps
 * such groups in step with its current notes. The caps come from the note loader, which the
 * fixture provides.
 */
#include "content/MidiUtils.h"
#include "tests/content/files_test_support.h"
#include "tests/content/notes_test_support.h"

#include <gtest/gtest.h>

using T = NoteType;

class NotesComboTest : public ContentTest {};

namespace {

std::vector<std::size_t> Sizes(const std::vector<NoteComboDataTemp>& runs) {
    std::vector<std::size_t> sizes;
    for (const auto& run : runs) sizes.push_back(run.notes.size());
    return sizes;
}

}  // namespace

TEST_F(NotesComboTest, RunWithinTheCapIsKeptWhole) {
    const NoteList notes = MakeTyped(RunOf(T::X2S, 3));
    NoteList singles;
    const auto runs = MidiUtils::GetComboData(notes, singles);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].noteType, T::X2S);
    EXPECT_EQ(runs[0].first, notes.front());
    EXPECT_EQ(runs[0].last, notes.back());
    EXPECT_EQ(runs[0].notes, notes);
    EXPECT_TRUE(singles.empty());
}

// length counts the whole run with its start and end notes, which is why RunOf is given length - 2
// as the number of notes between them.
struct SplitCase {
    NoteType start;
    int length;
    std::vector<std::size_t> pieces;
};

// With a cap of 15, 31 notes give 15 + 15 + 1, and the lone last note joins the piece before: 15
// and 16. With a cap of 5, 12 notes give 5, 5 and 2, as a rest of two can stand alone with a start
// and an end.
TEST_F(NotesComboTest, LongRunsAreCutAtTheCapAndALoneRestJoinsThePieceBefore) {
    const std::vector<SplitCase> cases = {
        {T::X1S, 20, {15, 5}},
        {T::X1S, 16, {16}},
        {T::X1S, 30, {15, 15}},
        {T::X2S, 31, {15, 16}},
        {T::X4S, 11, {5, 6}},
        {T::X8S, 12, {5, 5, 2}},
        {T::X16S, 6, {6}},
    };
    for (const SplitCase& c : cases) {
        const NoteList notes = MakeTyped(RunOf(c.start, c.length - 2));
        NoteList singles;
        const auto runs = MidiUtils::GetComboData(notes, singles);
        EXPECT_EQ(Sizes(runs), c.pieces) << ToString(c.start) << " x" << c.length;
        // Relies on the order of NoteType, where the plain type follows the start type by 1 and
        // the end type by 3. Reordering the enum breaks this arithmetic.
        const NoteType plain = static_cast<NoteType>(static_cast<int>(c.start) + 1);
        const NoteType end = static_cast<NoteType>(static_cast<int>(c.start) + 3);
        for (const auto& run : runs) {
            EXPECT_EQ(run.noteType, c.start);
            EXPECT_EQ(run.first, run.notes.front());
            EXPECT_EQ(run.last, run.notes.back());
            // Each piece must look like a run of its own, so the notes on both sides of a cut have
            // to carry the end and start types.
            EXPECT_EQ(run.notes.front()->noteType, c.start);
            EXPECT_EQ(run.notes.back()->noteType, end);
            for (std::size_t i = 1; i + 1 < run.notes.size(); ++i) EXPECT_EQ(run.notes[i]->noteType, plain);
        }
    }
}

TEST_F(NotesComboTest, CapsComeFromTheNoteLoader) {
    // The fraction is cut off, so 4.9 acts as 4: nine notes give 4 + 4 + 1, which becomes 4 and 5.
    // Six notes at a cap of 3 divide evenly.
    midiHelper->maxLengthOfComboX1 = 4.9f;
    midiHelper->maxLengthOfComboX2 = 3.0f;
    NoteList singles;
    EXPECT_EQ(Sizes(MidiUtils::GetComboData(MakeTyped(RunOf(T::X1S, 7)), singles)), (std::vector<std::size_t>{4, 5}));
    EXPECT_EQ(Sizes(MidiUtils::GetComboData(MakeTyped(RunOf(T::X2S, 4)), singles)), (std::vector<std::size_t>{3, 3}));
}

// The second start drops the run opened before it. Its two notes go to singles, and the new run is
// collected from the third note on.
TEST_F(NotesComboTest, RunRestartedBeforeItsEndIsReportedAsSingles) {
    const NoteList notes = MakeTyped({T::X1S, T::X1, T::X1S, T::X1, T::X1E});
    NoteList singles;
    const auto runs = MidiUtils::GetComboData(notes, singles);
    EXPECT_EQ(singles, (NoteList{notes[0], notes[1]}));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].notes, (NoteList{notes[2], notes[3], notes[4]}));
}

// The X4 and X1 after the end meet no open run, so they are passed over and do not land in
// singles.
TEST_F(NotesComboTest, OtherTypesArePassedOverAndAnyEndClosesTheRun) {
    // An X2 note inside an X1 run joins nothing; the X2 end still closes it.
    const NoteList notes = MakeTyped({T::START, T::X1S, T::X2, T::X1, T::X2E, T::X4, T::X1});
    NoteList singles;
    const auto runs = MidiUtils::GetComboData(notes, singles);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].notes, (NoteList{notes[1], notes[3], notes[4]}));
    EXPECT_EQ(runs[0].noteType, T::X1S);
    EXPECT_TRUE(singles.empty());
}

// END closes the song, not a run, unlike the end types of the note classes.
TEST_F(NotesComboTest, RunStillOpenAtTheEndIsNeitherComboNorSingle) {
    const NoteList notes = MakeTyped({T::X1S, T::X1, T::X1, T::END});
    NoteList singles;
    EXPECT_TRUE(MidiUtils::GetComboData(notes, singles).empty());
    EXPECT_TRUE(singles.empty());
}

TEST_F(NotesComboTest, GroupsAreNamedByClassAndOrderedLowestFirst) {
    std::vector<NoteType> types = RunOf(T::X2S, 1);
    const std::vector<NoteType> x1 = RunOf(T::X1S, 1);
    types.insert(types.end(), x1.begin(), x1.end());
    types.insert(types.end(), x1.begin(), x1.end());
    // Numbering starts at 4, so the X2 run is 4-5-6 and the X1 runs are 7-8-9 and 10-11-12. X1
    // still comes first, because groups are ordered by class and not by place in the song.
    const NoteList notes = MakeTyped(types, 4);
    const auto groups = MidiUtils::GetGroupComboData(notes);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].name, "X1");
    // A group carries the plain type, while a single run carries its start type.
    EXPECT_EQ(groups[0].noteType, T::X1);
    EXPECT_EQ(groups[0].comboDataStrings, (std::vector<std::string>{"7-8-9", "10-11-12"}));
    ASSERT_EQ(groups[0].combos.size(), 2u);
    EXPECT_EQ(groups[0].combos[0].front(), notes[3]);
    EXPECT_EQ(groups[1].name, "X2");
    EXPECT_EQ(groups[1].noteType, T::X2);
    EXPECT_EQ(groups[1].comboDataStrings, (std::vector<std::string>{"4-5-6"}));
    EXPECT_EQ(MidiUtils::GetGroupComboData(MakeTyped(RunOf(T::X16S, 1)))[0].name, "X16");
    EXPECT_TRUE(MidiUtils::GetGroupComboData({}).empty());
}

TEST_F(NotesComboTest, NoteLoaderRecomputesCombosWithEachNewList) {
    MidiHelper::SetNoteDatas(MakeTyped(RunOf(T::X1S, 2)));
    ASSERT_EQ(MidiHelper::NoteComboDatas().size(), 1u);
    EXPECT_EQ(MidiHelper::NoteComboDatas()[0].name, "X1");
    MidiHelper::SetNoteDatas({});
    EXPECT_TRUE(MidiHelper::NoteComboDatas().empty());
    EXPECT_TRUE(MidiHelper::NoteDatas().empty());
}

TEST_F(NotesComboTest, TypedSongGivesCombosThatShareItsNotes) {
    NoteList notes = MakeNotes({3.0f, 3.25f, 3.5f, 3.75f, 4.75f, 5.25f, 5.75f, 6.25f, 7.25f});
    MidiUtils::UpdateNoteType(notes);
    MidiHelper::SetNoteDatas(notes);
    const auto& groups = MidiHelper::NoteComboDatas();
    // Without a group the loops below would check nothing and pass.
    ASSERT_FALSE(groups.empty());
    for (const NoteComboData& group : groups) {
        for (const NoteList& run : group.combos) {
            for (const NoteDataPtr& note : run) {
                // Compares the note pointers: a combo must hold the list's own notes, not copies
                // of them.
                EXPECT_NE(std::find(notes.begin(), notes.end(), note), notes.end());
            }
        }
    }
}
