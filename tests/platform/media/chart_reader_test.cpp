/*
 * Checks the chart format from both sides: what ChartWriter writes must come back unchanged
 * through ChartReader, and both must agree with a byte list written by hand. ReadTab turns the
 * reader's two callbacks into an Outcome that tests can inspect. The bad input cases start from
 * one valid chart, change or cut a few bytes with the small helpers, and expect a single error
 * call with a telling message.
 */
#include "platform/media/ChartReader.h"
#include "platform/media/ChartWriter.h"
#include "platform/engine/Log.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

using engine::ChartFile;
using engine::ChartNote;
using engine::ChartNotes;
using engine::ChartReader;
using engine::ChartWriter;
using Bytes = std::vector<std::uint8_t>;

class QuietLog : public testing::Test {
protected:
    void SetUp() override { engine::Log::SetConsole(false); }
    void TearDown() override { engine::Log::Reset(); }
};

// The offsets further down depend on this layout, so changing the first tab's notes moves them.
// The second tab has two notes at 3.25 s, since equal times are allowed, and node ids that are
// negative and at the int maximum.
ChartFile TwoTabChart() {
    ChartFile chart;
    chart.bpm = 128.5f;
    chart.tabs.push_back({0, {{3.0f, 1, 0, 0}, {3.5f, 2, 1, 0}}});
    chart.tabs.push_back({3, {{3.25f, -7, 0, 1}, {3.25f, 4, 1, 1}, {10.0f, 2147483647, 2, 2}}});
    return chart;
}

struct Outcome {
    // Counts both callbacks together, so 1 means that exactly one of them ran, once.
    int calls = 0;
    std::optional<ChartNotes> notes;
    std::string error;
};

// The outcome is returned as soon as Read is done, so this relies on the callbacks running before
// Read returns.
Outcome ReadTab(const Bytes& bytes, int tab) {
    Outcome outcome;
    ChartReader::Read(
        bytes, tab,
        [&outcome](const ChartNotes& notes) {
            ++outcome.calls;
            outcome.notes = notes;
        },
        [&outcome](const std::string& error) {
            ++outcome.calls;
            outcome.error = error;
        });
    return outcome;
}

void ExpectSameNotes(const std::vector<ChartNote>& got, const std::vector<ChartNote>& want) {
    // A failed ASSERT leaves only this helper, but that is enough to keep the loop from indexing
    // past the shorter list.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].time, want[i].time);
        EXPECT_EQ(got[i].nodeId, want[i].nodeId);
        EXPECT_EQ(got[i].index, want[i].index);
        EXPECT_EQ(got[i].kind, want[i].kind);
    }
}

TEST(ChartReader, RoundTripsEveryTab) {
    const ChartFile chart = TwoTabChart();
    const Bytes bytes = ChartWriter::Write(chart);
    for (const auto& tab : chart.tabs) {
        SCOPED_TRACE(tab.difficulty);
        const Outcome outcome = ReadTab(bytes, tab.difficulty);
        EXPECT_EQ(outcome.calls, 1);
        ASSERT_TRUE(outcome.notes.has_value()) << outcome.error;
        EXPECT_EQ(outcome.notes->bpm, 128.5f);
        ExpectSameNotes(outcome.notes->notes, tab.notes);
    }
}

TEST(ChartReader, LayoutIsLittleEndianAsDocumented) {
    ChartFile chart;
    chart.bpm = 120.0f;
    chart.tabs.push_back({2, {{1.5f, 0x01020304, -2, 1}}});
    // A round trip alone would pass if writer and reader shared the same mistake; fixed bytes
    // catch that. 120.0f is 0x42F00000, stored lowest byte first, and -2 is 0xFFFFFFFE.
    const Bytes expected = {
        'V', 'C', 'H', 'T', 0x01, 0x00,  // version 1
        0x00, 0x00, 0xF0, 0x42,          // 120.0f
        0x01,                            // one tab
        0x02, 0x01, 0x00, 0x00, 0x00,    // difficulty 2, one note
        0x00, 0x00, 0xC0, 0x3F,          // 1.5f
        0x04, 0x03, 0x02, 0x01,          // nodeId
        0xFE, 0xFF, 0xFF, 0xFF,          // index -2
        0x01,                            // kind
    };
    EXPECT_EQ(ChartWriter::Write(chart), expected);
    const Outcome outcome = ReadTab(expected, 2);
    ASSERT_TRUE(outcome.notes.has_value()) << outcome.error;
    ExpectSameNotes(outcome.notes->notes, chart.tabs[0].notes);
}

TEST(ChartReader, EmptyTabGivesAnEmptyList) {
    ChartFile chart;
    // The tempo keeps its default, which therefore has to be one the reader accepts. A tab without
    // notes is a success, unlike a tab that is absent.
    chart.tabs.push_back({4, {}});
    const Outcome outcome = ReadTab(ChartWriter::Write(chart), 4);
    EXPECT_EQ(outcome.calls, 1);
    ASSERT_TRUE(outcome.notes.has_value()) << outcome.error;
    EXPECT_TRUE(outcome.notes->notes.empty());
}

TEST(ChartReader, MissingCallbacksAreNotCalled) {
    const Bytes bytes = ChartWriter::Write(TwoTabChart());
    // Tab 0 exists and tab 1 does not, so the two calls cover the success and the error path.
    ChartReader::Read(bytes, 0, nullptr, nullptr);
    ChartReader::Read(bytes, 1, nullptr, nullptr);
    SUCCEED();
}

// Offsets into TwoTabChart's bytes.
constexpr std::size_t kVersionAt = 4;
constexpr std::size_t kBpmAt = 6;
constexpr std::size_t kTabCountAt = 10;
constexpr std::size_t kFirstTabAt = 11;
constexpr std::size_t kFirstNoteAt = 16;
// A tab header takes 5 bytes (difficulty and note count) and a note 13 (three 4 byte fields and
// the kind), so the second tab starts at 16 + 26 = 42.
constexpr std::size_t kSecondTabAt = kFirstNoteAt + 2 * 13;

// Takes the bytes by value, as the other helpers do, so the shared valid chart stays unchanged.
Bytes PutFloat(Bytes bytes, std::size_t at, float value) {
    const auto raw = std::bit_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(raw >> (8 * i));
    return bytes;
}

Bytes PutByte(Bytes bytes, std::size_t at, std::uint8_t value) {
    bytes[at] = value;
    return bytes;
}

Bytes PutU32(Bytes bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return bytes;
}

Bytes Cut(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

// The name becomes part of the test's name, so it must be unique and hold only letters and digits.
// The error is a piece of the message, not all of it.
struct BadChart {
    const char* name;
    Bytes bytes;
    int tab;
    const char* error;
};

// GoogleTest finds this overload by itself and prints the name in place of the raw bytes.
void PrintTo(const BadChart& c, std::ostream* os) { *os << c.name; }

// QuietLog already derives from testing::Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
class ChartBadInput : public QuietLog, public testing::WithParamInterface<BadChart> {};

TEST_P(ChartBadInput, CallsOnlyTheErrorCallback) {
    const Outcome outcome = ReadTab(GetParam().bytes, GetParam().tab);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_FALSE(outcome.notes.has_value());
    EXPECT_NE(outcome.error.find(GetParam().error), std::string::npos) << outcome.error;
}

const Bytes kGood = ChartWriter::Write(TwoTabChart());
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// First tab + 1 is its note count, first note + 13 the time of the second note, and second tab + 5
// the time of that tab's first note. TimeDecreasing puts 2.0 after 3.0. DifficultyOutOfRange and
// OtherTabBroken damage tab 3 but ask for tab 0: the whole file has to be valid, not just the
// requested tab.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChartBadInput,
    testing::Values(
        BadChart{"Empty", {}, 0, "no VCHT"},
        BadChart{"BadMagic", PutByte(kGood, 0, 'X'), 0, "no VCHT"},
        BadChart{"NewerVersion", PutByte(kGood, kVersionAt, 2), 0, "version 2"},
        BadChart{"HeaderCut", Cut(kGood, kTabCountAt), 0, "inside its header"},
        BadChart{"TempoNaN", PutFloat(kGood, kBpmAt, kNaN), 0, "tempo"},
        BadChart{"TempoInfinite", PutFloat(kGood, kBpmAt, kInf), 0, "tempo"},
        BadChart{"TempoZero", PutFloat(kGood, kBpmAt, 0.0f), 0, "tempo"},
        BadChart{"TempoNegative", PutFloat(kGood, kBpmAt, -120.0f), 0, "tempo"},
        BadChart{"MissingTab", kGood, 2, "no tab 2"},
        BadChart{"TabBelowRange", kGood, -1, "out of range"},
        BadChart{"TabAboveRange", kGood, 5, "out of range"},
        BadChart{"DifficultyOutOfRange", PutByte(kGood, kSecondTabAt, 5), 0, "difficulty 5"},
        BadChart{"DuplicateTab", PutByte(kGood, kSecondTabAt, 0), 0, "twice"},
        BadChart{"TabCountPastEnd", PutByte(kGood, kTabCountAt, 3), 0, "inside a tab header"},
        BadChart{"NoteCountPastEnd", PutU32(kGood, kFirstTabAt + 1, 100), 0, "past the end"},
        BadChart{"AbsurdNoteCount", PutU32(kGood, kFirstTabAt + 1, 0xFFFFFFFFu), 0, "claims 4294967295"},
        BadChart{"NoteCut", Cut(kGood, kGood.size() - 1), 0, "past the end"},
        BadChart{"TrailingBytes", [] { Bytes b = kGood; b.push_back(0); return b; }(), 0, "stray bytes"},
        BadChart{"TimeNaN", PutFloat(kGood, kFirstNoteAt, kNaN), 0, "note 0"},
        BadChart{"TimeInfinite", PutFloat(kGood, kFirstNoteAt + 13, kInf), 0, "note 1"},
        BadChart{"TimeNegative", PutFloat(kGood, kFirstNoteAt, -0.5f), 0, "note 0"},
        BadChart{"TimeDecreasing", PutFloat(kGood, kFirstNoteAt + 13, 2.0f), 0, "comes before"},
        BadChart{"OtherTabBroken", PutFloat(kGood, kSecondTabAt + 5, kNaN), 0, "tab 3"}),
    [](const testing::TestParamInfo<BadChart>& info) { return std::string(info.param.name); });

using ChartHostileInput = QuietLog;

// Tab 0 is complete from 42 bytes on, but the header promises two tabs, so the longer cuts must
// fail as well.
TEST_F(ChartHostileInput, EveryTruncationIsAnError) {
    for (std::size_t size = 0; size < kGood.size(); ++size) {
        const Outcome outcome = ReadTab(Cut(kGood, size), 0);
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_FALSE(outcome.notes.has_value()) << "cut at " << size;
    }
}

TEST_F(ChartHostileInput, InputOverTheSizeCapIsRefused) {
    Bytes bytes = kGood;
    // The added zeros would also be stray bytes, so looking for "limit" shows that the size check
    // is what answered.
    bytes.resize(ChartFile::MaxBytes + 1);
    EXPECT_NE(ReadTab(bytes, 0).error.find("limit"), std::string::npos);
}

}  // namespace
