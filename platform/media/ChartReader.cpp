/*
 * Decodes a binary chart into checked notes and hands one tab to a callback. Parse runs ReadChart,
 * which moves a single ChartCursor through the header, then each tab and its notes, so the order
 * of the reads is the file format. The first Failure stops the walk and travels up as text, and
 * the partly filled chart is dropped. Read parses the whole chart even for one tab, so damage in
 * another tab fails the request too.
 */
#include "platform/media/ChartReader.h"

#include "platform/engine/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <exception>

namespace engine {
namespace {

// Time, nodeId and index take 4 bytes each and kind takes 1; this must change together with
// ReadNote.
constexpr std::size_t kNoteBytes = 13;

// Little-endian reads that answer false instead of passing the end.
class ChartCursor {
public:
    explicit ChartCursor(std::span<const std::uint8_t> bytes) : bytes(bytes) {}

    // Cannot wrap, because position advances only after Read has checked the size.
    std::size_t Remaining() const { return bytes.size() - position; }

    // Size is at most 4, the width of out. Bytes 01 02 read as 0x0201, or 513. A failed read
    // changes neither out nor the position.
    bool Read(std::uint32_t& out, int size) {
        if (Remaining() < static_cast<std::size_t>(size)) return false;
        out = 0;
        for (int i = 0; i < size; ++i) out |= static_cast<std::uint32_t>(bytes[position++]) << (8 * i);
        return true;
    }

    bool ReadFloat(float& out) {
        std::uint32_t raw = 0;
        if (!Read(raw, 4)) return false;
        out = std::bit_cast<float>(raw);
        return true;
    }

private:
    std::span<const std::uint8_t> bytes;
    std::size_t position = 0;
};

// Carried in an optional throughout, where nullopt means success.
struct Failure {
    std::string text;
};

std::optional<Failure> ReadHeader(ChartCursor& cursor, ChartFile& chart, std::uint32_t& tabCount) {
    std::uint32_t magic = 0;
    std::uint32_t version = 0;
    // The little-endian read puts the first character, V (0x56), in the lowest byte, so the
    // constant looks reversed.
    if (!cursor.Read(magic, 4) || magic != 0x54484356u) return Failure{"not a chart file: no VCHT mark"};
    if (!cursor.Read(version, 2)) return Failure{"chart ends inside its header"};
    if (version != ChartFile::Version) return Failure{fmt::format("chart version {} is not supported", version)};
    if (!cursor.ReadFloat(chart.bpm) || !cursor.Read(tabCount, 1)) return Failure{"chart ends inside its header"};
    if (!std::isfinite(chart.bpm) || chart.bpm <= 0) return Failure{fmt::format("chart tempo {} is not a tempo", chart.bpm)};
    return std::nullopt;
}

std::optional<Failure> ReadNote(ChartCursor& cursor, ChartNote& note) {
    std::uint32_t nodeId = 0;
    std::uint32_t index = 0;
    std::uint32_t kind = 0;
    if (!cursor.ReadFloat(note.time) || !cursor.Read(nodeId, 4) || !cursor.Read(index, 4) || !cursor.Read(kind, 1)) {
        return Failure{"chart ends inside a note"};
    }
    // The cast keeps the bits, so FF FF FF FF becomes -1.
    note.nodeId = static_cast<std::int32_t>(nodeId);
    note.index = static_cast<std::int32_t>(index);
    note.kind = static_cast<std::uint8_t>(kind);
    return std::nullopt;
}

std::optional<Failure> CheckTime(float time, float previous, std::size_t position) {
    // NaN must be caught here, since it would pass the comparison below. Equal times are accepted,
    // so notes may share a moment.
    if (!std::isfinite(time) || time < 0) return Failure{fmt::format("note {} has time {}", position, time)};
    if (time < previous) return Failure{fmt::format("note {} at {} s comes before the one ahead of it at {} s", position, time, previous)};
    return std::nullopt;
}

std::optional<Failure> ReadTab(ChartCursor& cursor, ChartTab& tab) {
    std::uint32_t difficulty = 0;
    std::uint32_t count = 0;
    if (!cursor.Read(difficulty, 1) || !cursor.Read(count, 4)) return Failure{"chart ends inside a tab header"};
    if (difficulty > ChartFile::MaxDifficulty) return Failure{fmt::format("tab difficulty {} is out of range 0-4", difficulty)};
    tab.difficulty = static_cast<int>(difficulty);
    if (count > ChartFile::MaxNotesPerTab) return Failure{fmt::format("tab {} claims {} notes", difficulty, count)};
    // Checked before reserving, so a lying count cannot ask for memory.
    if (cursor.Remaining() / kNoteBytes < count) return Failure{fmt::format("tab {} claims {} notes past the end of the chart", difficulty, count)};

    tab.notes.resize(count);
    // Starting at 0 leaves the first note bound only by the check for negative times.
    float previous = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (auto failure = ReadNote(cursor, tab.notes[i])) return failure;
        if (auto failure = CheckTime(tab.notes[i].time, previous, i)) {
            failure->text = fmt::format("tab {}: {}", difficulty, failure->text);
            return failure;
        }
        previous = tab.notes[i].time;
    }
    return std::nullopt;
}

std::optional<Failure> ReadChart(std::span<const std::uint8_t> bytes, ChartFile& chart) {
    if (bytes.size() > ChartFile::MaxBytes) return Failure{fmt::format("chart of {} bytes is over the limit", bytes.size())};
    ChartCursor cursor(bytes);
    std::uint32_t tabCount = 0;
    if (auto failure = ReadHeader(cursor, chart, tabCount)) return failure;

    std::array<bool, ChartFile::MaxDifficulty + 1> seen{};
    // A count of 0 is valid and gives a chart without tabs. Repeats are refused, so at most five
    // tabs get through.
    for (std::uint32_t t = 0; t < tabCount; ++t) {
        ChartTab& tab = chart.tabs.emplace_back();
        if (auto failure = ReadTab(cursor, tab)) return failure;
        // The index is in range because ReadTab has already refused difficulties above 4.
        if (seen[tab.difficulty]) return Failure{fmt::format("tab {} appears twice", tab.difficulty)};
        seen[tab.difficulty] = true;
    }
    if (cursor.Remaining() != 0) return Failure{fmt::format("{} stray bytes after the last tab", cursor.Remaining())};
    return std::nullopt;
}

}  // namespace

ChartParseResult ChartReader::Parse(std::span<const std::uint8_t> bytes) {
    ChartFile chart;
    std::optional<Failure> failure;
    // The size caps keep allocations small; this only guards the promise
    // that nothing escapes to the caller.
    try {
        failure = ReadChart(bytes, chart);
    } catch (const std::exception& e) {
        failure = Failure{std::string("chart reader failed: ") + e.what()};
    }
    if (failure) {
        Log::Warning("ChartReader", failure->text);
        return {std::nullopt, failure->text};
    }
    return {std::move(chart), ""};
}

void ChartReader::Read(std::span<const std::uint8_t> bytes, int tab,
                       const std::function<void(const ChartNotes&)>& onNotes,
                       const std::function<void(const std::string&)>& onError) {
    // Either callback may be empty; the outcome is then dropped, though Parse still logs its
    // failures.
    const auto fail = [&onError](const std::string& text) {
        if (onError) onError(text);
    };
    if (tab < 0 || tab > ChartFile::MaxDifficulty) return fail(fmt::format("difficulty tab {} is out of range 0-4", tab));

    ChartParseResult parsed = Parse(bytes);
    if (!parsed.Ok()) return fail(parsed.error);

    ChartFile& chart = *parsed.file;
    const auto found = std::find_if(chart.tabs.begin(), chart.tabs.end(),
                                    [tab](const ChartTab& t) { return t.difficulty == tab; });
    if (found == chart.tabs.end()) return fail(fmt::format("chart has no tab {}", tab));

    // The notes are moved out of the local chart and live until this call returns, so a callback
    // that needs them later must copy them. It runs outside Parse's try block, so its exceptions
    // reach the caller.
    const ChartNotes notes{chart.bpm, std::move(found->notes)};
    if (onNotes) onNotes(notes);
}

}  // namespace engine
