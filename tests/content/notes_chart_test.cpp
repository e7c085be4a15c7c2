/*
 * Checks how chart bytes become the game's note list. The helpers build a chart in memory,
 * MidiHelper reads the tab of the wanted difficulty, and CapturedNotes records the callback. A
 * good read replaces the shared note list and tempo that NoteDatas and BPM return, while a failed
 * one has to leave them as they were.
 */
#include "content/MidiHelper.h"
#include "platform/media/ChartWriter.h"
#include "tests/content/files_test_support.h"

#include <gtest/gtest.h>

namespace {

// kind is 0 for a plain note; 1 makes it count as a multiple note.
engine::ChartNote At(float time, std::int32_t nodeId, std::int32_t index, std::uint8_t kind = 0) {
    return engine::ChartNote{time, nodeId, index, kind};
}

std::vector<std::uint8_t> Chart(float bpm, std::vector<engine::ChartTab> tabs) {
    engine::ChartFile chart;
    chart.bpm = bpm;
    chart.tabs = std::move(tabs);
    return engine::ChartWriter::Write(chart);
}

// Tab 1 (Easy): a note before 3 s, one 0.1 s after a kept one, a repeat of
// one instant and a multiple note.
std::vector<std::uint8_t> EasyChart() {
    return Chart(128.5f, {{1,
                           {At(2.9f, 11, 0), At(3.0f, 12, 1), At(3.1f, 13, 2), At(3.5f, 14, 3), At(3.5f, 15, 4),
                            At(4.0f, 16, 5, 1)}}});
}

}  // namespace

class NotesChartTest : public ContentTest {
protected:
    CapturedNotes answer;
};

TEST_F(NotesChartTest, ChartNotesBecomeOneInstantEachAfterTheDropRules) {
    MidiHelper::GetNotesByCor(answer.Callback(), MidiType::Easy, EasyChart());
    ASSERT_EQ(answer.calls, 1);
    ASSERT_EQ(answer.status, FileStatus::Success) << answer.error;
    const NoteList& notes = answer.notes;
    // Of the six notes, 2.9 s is too early, 3.1 s is too close to 3.0 s and the second one at 3.5
    // s is a repeat. Three are left, and an entry with index 0 goes in front, whose gap of 3.0
    // reaches to the first note.
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_EQ(notes[0]->index, 0);
    EXPECT_EQ(notes[0]->deltaTimeWithNext, 3.0f);
    const std::vector<float> times = {3.0f, 3.5f, 4.0f};
    const std::vector<int> keys = {12, 14, 16};
    for (std::size_t i = 0; i < times.size(); ++i) {
        EXPECT_EQ(notes[i + 1]->index, static_cast<int>(i) + 1);
        EXPECT_EQ(notes[i + 1]->atTime, times[i]);
        EXPECT_EQ(notes[i + 1]->noteKey, keys[i]);
    }
    EXPECT_EQ(notes[2]->deltaTimeWithPrev, 0.5f);
    EXPECT_EQ(notes[2]->deltaTimeWithNext, 0.5f);
    EXPECT_EQ(notes.back()->noteType, NoteType::END);
    EXPECT_EQ(MidiHelper::NoteDatas(), notes);
    // The chart's tempo as it is, not truncated.
    EXPECT_EQ(MidiHelper::BPM(), 128.5f);
    // The repeat at 3.5 s is dropped without a count: it lies within 0.01 s.
    EXPECT_TRUE(HasLog("Skip totalNotes: 2"));
    EXPECT_TRUE(HasLog("[GetNotesByCor]: Total: 6 Difficulty: Easy MultiCount: 1"));
}

TEST_F(NotesChartTest, ChordFlagIsRecomputedNotCarriedOver) {
    // Set beforehand to stand for a value left by an earlier song. The chart's one multiple note
    // goes into MultiCount but does not raise this flag.
    midiHelper->isMultiNotes = true;
    MidiHelper::GetNotesByCor(answer.Callback(), MidiType::Easy, EasyChart());
    ASSERT_EQ(answer.status, FileStatus::Success);
    EXPECT_FALSE(MidiHelper::IsMultiNotes());
}

TEST_F(NotesChartTest, EmptyTabFailsAndKeepsTheCurrentNotes) {
    // A good load first, so that there are notes and a tempo of 128.5 to lose. The failing chart
    // has a tempo of 120, which must not get through either.
    MidiHelper::GetNotesByCor(answer.Callback(), MidiType::Easy, EasyChart());
    const NoteList before = MidiHelper::NoteDatas();
    answer = {};
    MidiHelper::GetNotesByCor(answer.Callback(), MidiType::Hard, Chart(120, {{3, {}}}));
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.status, FileStatus::Fail);
    EXPECT_EQ(answer.error, "Total: 0 Difficulty: Hard");
    EXPECT_TRUE(HasLog("[GetNotesByCor]: Total: 0 Difficulty: Hard"));
    EXPECT_EQ(MidiHelper::NoteDatas(), before);
    EXPECT_EQ(MidiHelper::BPM(), 128.5f);
}

TEST_F(NotesChartTest, ReaderErrorsAnswerFailWithTheReadersText) {
    const std::vector<std::vector<std::uint8_t>> broken = {
        Chart(120, {{1, {At(3.0f, 1, 0)}}}),  // no tab 4
        {'V', 'C', 'H'},
        {},
    };
    // Expert reads tab 4. A chart without that tab, a cut-off header and no bytes at all must each
    // give one callback, with the same text in the answer and in the log.
    for (const auto& bytes : broken) {
        answer = {};
        MidiHelper::GetNotesByCor(answer.Callback(), MidiType::Expert, bytes);
        EXPECT_EQ(answer.calls, 1);
        EXPECT_EQ(answer.status, FileStatus::Fail);
        EXPECT_FALSE(answer.error.empty());
        EXPECT_TRUE(HasLog("[GetNotesByCor] Ex: " + answer.error));
    }
}

TEST_F(NotesChartTest, EveryDifficultyTabIsReadFromItsOwnTab) {
    std::vector<engine::ChartTab> tabs;
    for (int tab = 0; tab <= 4; ++tab) {
        std::vector<engine::ChartNote> notes;
        // Tab n gets n + 1 notes with keys from 100 * n, so count and key both reveal which tab
        // was read. Tab 3 gives 4 notes plus the leading entry, 5 in all, and its first key is
        // 300. Notes a second apart from 3 s on escape the drop rules.
        for (int i = 0; i <= tab; ++i) notes.push_back(At(3.0f + static_cast<float>(i), 100 * tab + i, i));
        tabs.push_back({tab, notes});
    }
    const std::vector<std::uint8_t> bytes = Chart(90, tabs);
    const std::vector<MidiType> types = {MidiType::SupperEasy, MidiType::Easy, MidiType::Medium, MidiType::Hard,
                                         MidiType::Expert};
    for (int tab = 0; tab <= 4; ++tab) {
        answer = {};
        MidiHelper::GetNotesFromBytes(answer.Callback(), bytes, types[static_cast<std::size_t>(tab)]);
        ASSERT_EQ(answer.status, FileStatus::Success);
        EXPECT_EQ(answer.notes.size(), static_cast<std::size_t>(tab) + 2);
        EXPECT_EQ(answer.notes[1]->noteKey, 100 * tab);
    }
}
