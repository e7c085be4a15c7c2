#include "devtools/FullNotes.h"

#include <gtest/gtest.h>

namespace {

engine::AudioAnalysisResult Beats(float tempo) {
    engine::AudioAnalysisResult result;
    for (int i = 0; i < 8; ++i) result.beats.push_back({0.05f * static_cast<float>(i), 0.5f, tempo});
    return result;
}

TEST(FullNotesTest, TheGapIsASixteenthOfTheWholeTempo) {
    const FullNotes::Dump dump = FullNotes::Make(Beats(128.6f), "song");
    EXPECT_FLOAT_EQ(dump.tempo, 128.0f);
    EXPECT_FLOAT_EQ(dump.minGap, 60.0f / 128.0f * 0.25f);
}

// A beat track without a tempo must not divide by zero: the default gap stays.
TEST(FullNotesTest, ZeroTempoKeepsTheDefaultGap) {
    const FullNotes::Dump dump = FullNotes::Make(Beats(0.0f), "song");
    EXPECT_FLOAT_EQ(dump.minGap, FullNotes::DefaultGap);
    ASSERT_EQ(dump.lists.size(), 1u);
    // Beats every 0.05 s from 0: the one at 0 is dropped, then one per 0.125 s or more.
    ASSERT_EQ(dump.lists[0].notes.size(), 2u);
    EXPECT_FLOAT_EQ(dump.lists[0].notes[0].atTime, 0.15f);
    EXPECT_FLOAT_EQ(dump.lists[0].notes[1].atTime, 0.3f);
}

TEST(FullNotesTest, OnlyStrongOnsetsBecomeNotes) {
    engine::AudioAnalysisResult result;
    result.onsets = {{1.0f, 0.5f, 1.0f}, {2.0f, 0.5f, 0.1f}, {3.0f, 0.5f, 0.9f}};
    const FullNotes::Dump dump = FullNotes::Make(result, "song");
    ASSERT_EQ(dump.lists.size(), 1u);
    EXPECT_EQ(FullNotes::ListLine("song", dump.lists[0]), "song onsetList 2\n0,01.000,9,1\n1,03.000,9,0.9");
}

}  // namespace
