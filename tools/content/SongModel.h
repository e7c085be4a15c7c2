#pragma once
// A composed song as plain data: voices of notes on a sixteenth-note grid,
// plus the road cues taken from the same notes so that the road is in time
// with the rendered audio by construction.
#include <cstdint>
#include <string>
#include <vector>

namespace content {

// Our own generator: std distributions differ between library versions and
// the content must rebuild byte for byte.
class Prng {
public:
    explicit Prng(std::uint32_t seed) : state(seed) {}
    std::uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }
    bool Chance(int percent) { return Below(100) < percent; }

private:
    std::uint32_t state;
};

constexpr int StepsPerBeat = 4;
constexpr int StepsPerBar = 16;
constexpr int IntroBars = 2;  // before the first section
constexpr int DrumChannel = 9;
constexpr int AccentChannel = 3;

struct SongNote {
    int step = 0;
    int lengthSteps = 1;
    int key = 60;
    int velocity = 100;
};

struct Voice {
    std::string name;
    int channel = 0;
    int program = 0;
    std::vector<SongNote> notes;
    int restGapTicks = 0;  // silence before the note after each one, in render ticks (480 a beat)
};

// Where a road note may go and how essential it is: Easy keeps only the
// strongest cues, Expert keeps them all.
enum class CueWeight { Extra = 0, Offbeat = 1, Beat = 2, HalfBar = 3 };

struct RoadCue {
    int step = 0;
    int lane = 2;  // 0-4, becomes keys 72-76
    CueWeight weight = CueWeight::Beat;
};

struct Song {
    std::string id;
    std::string name;
    std::string description;
    double bpm = 120;
    double mixGain = 0.5;
    int steps = 0;  // length of the music, the tail excluded
    std::vector<Voice> voices;
    std::vector<RoadCue> cues;  // in step order, one per step

    std::uint32_t UsPerQuarter() const { return static_cast<std::uint32_t>(60000000.0 / bpm + 0.5); }
    // Seconds of a step exactly as a MIDI reader computes them from the tempo.
    double StepSeconds(int step) const {
        const std::int64_t tick = static_cast<std::int64_t>(step) * 120;  // 480 ticks a quarter
        return static_cast<double>(tick * UsPerQuarter() / 480) / 1e6;
    }
};

}  // namespace content
