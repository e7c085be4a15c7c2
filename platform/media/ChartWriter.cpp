/*
 * Serialises a chart into one byte vector: a four-byte tag, version, tempo and tab count, then
 * each tab's difficulty, note count and notes. Multi-byte fields pass through PutLe, so they come
 * out little-endian whatever the host's own byte order.
 */
#include "platform/media/ChartWriter.h"

#include <algorithm>
#include <bit>

namespace engine {
namespace {

// Emits the low `size` bytes, least significant first: 0x0102 with size 2 becomes 02 01.
void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutFloat(std::vector<std::uint8_t>& out, float value) { PutLe(out, std::bit_cast<std::uint32_t>(value), 4); }

void PutNote(std::vector<std::uint8_t>& out, const ChartNote& note) {
    PutFloat(out, note.time);
    PutLe(out, static_cast<std::uint32_t>(note.nodeId), 4);
    PutLe(out, static_cast<std::uint32_t>(note.index), 4);
    out.push_back(note.kind);
}

}  // namespace

std::vector<std::uint8_t> ChartWriter::Write(const ChartFile& chart) {
    std::vector<std::uint8_t> out = {'V', 'C', 'H', 'T'};
    PutLe(out, ChartFile::Version, 2);
    PutFloat(out, chart.bpm);
    // Clamped before the one-byte cast below: 256 would wrap to a count of 0.
    const std::size_t tabCount = std::min<std::size_t>(chart.tabs.size(), 255);
    out.push_back(static_cast<std::uint8_t>(tabCount));
    for (std::size_t t = 0; t < tabCount; ++t) {
        const ChartTab& tab = chart.tabs[t];
        out.push_back(static_cast<std::uint8_t>(tab.difficulty));
        PutLe(out, static_cast<std::uint32_t>(tab.notes.size()), 4);
        for (const ChartNote& note : tab.notes) PutNote(out, note);
    }
    return out;
}

}  // namespace engine
