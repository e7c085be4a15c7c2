#pragma once
// Our chart file (".bin"): notes by difficulty tab, little-endian.
//
//   "VCHT"  u16 version (1)  f32 bpm  u8 tab count
//   per tab: u8 difficulty (0-4)  u32 note count
//            per note: f32 time (s)  i32 nodeId  i32 index  u8 kind
//
// Times within a tab must be finite, not negative and never decreasing: the
// tools write them in order, so anything else is a broken file and is
// rejected rather than silently sorted.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

struct ChartNote {
    float time = 0;  // seconds from the start of the song
    std::int32_t nodeId = 0;
    std::int32_t index = 0;  // the note's number in the chart
    std::uint8_t kind = 0;   // 1: a multiple note
};

struct ChartTab {
    int difficulty = 0;  // 0-4
    std::vector<ChartNote> notes;
};

struct ChartFile {
    static constexpr std::uint16_t Version = 1;
    static constexpr std::size_t MaxBytes = 64u << 20;
    static constexpr std::size_t MaxNotesPerTab = 1000000;
    static constexpr int MaxDifficulty = 4;

    float bpm = 120;
    std::vector<ChartTab> tabs;
};

// What the reader hands over for one tab.
struct ChartNotes {
    float bpm = 0;
    std::vector<ChartNote> notes;
};

}  // namespace engine
