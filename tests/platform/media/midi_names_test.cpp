/*
 * Checks that MIDI key numbers and note names convert both ways, with known pairs, a round trip
 * over the 128 keys, and inputs that have no counterpart, which give an empty string or -1.
 */
#include "platform/media/MidiNoteName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::MidiKeyFromName;
using engine::MidiNoteName;

struct NameCase {
    int key;
    const char* name;
};

class MidiNames : public testing::TestWithParam<NameCase> {};

TEST_P(MidiNames, NamesKeyAndBack) {
    EXPECT_EQ(MidiNoteName(GetParam().key), GetParam().name);
    EXPECT_EQ(MidiKeyFromName(GetParam().name), GetParam().key);
}

// The octave is key / 12 - 1 and the remainder picks the note: 73 / 12 is 6 with remainder 1, so
// C#5.
INSTANTIATE_TEST_SUITE_P(Cases, MidiNames,
                         testing::Values(NameCase{0, "C-1"}, NameCase{11, "B-1"}, NameCase{12, "C0"},
                                         NameCase{60, "C4"}, NameCase{72, "C5"}, NameCase{73, "C#5"},
                                         NameCase{74, "D5"}, NameCase{75, "D#5"}, NameCase{76, "E5"},
                                         NameCase{127, "G9"}));

TEST(MidiNames, EveryKeyRoundTrips) {
    for (int key = 0; key <= 127; ++key) EXPECT_EQ(MidiKeyFromName(MidiNoteName(key)), key) << key;
}

TEST(MidiNames, KeysOutsideTheRangeHaveNoName) {
    EXPECT_EQ(MidiNoteName(-1), "");
    EXPECT_EQ(MidiNoteName(128), "");
}

class MidiBadNames : public testing::TestWithParam<const char*> {};

TEST_P(MidiBadNames, AnswerMinusOne) { EXPECT_EQ(MidiKeyFromName(GetParam()), -1); }

// C10 would be key 132 and G#9 key 128, both past 127. C04, C-0 and C+4 are refused so that a key
// has one spelling.
INSTANTIATE_TEST_SUITE_P(Cases, MidiBadNames,
                         testing::Values("", "C", "C#", "#4", "H4", "c4", "E#4", "Db4", "C4x", " C4", "C-2", "C10",
                                         "G#9", "C-0", "C04", "C+4", "C#-1x"));

}  // namespace
