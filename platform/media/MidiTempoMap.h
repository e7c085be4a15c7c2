#pragma once
// A song's tempo changes and the exact tick -> microsecond conversion they
// give. Conversion is integer throughout: each segment keeps the remainder of
// its start time, so a long song does not drift by rounding.
#include <cstdint>
#include <vector>

namespace engine {

struct MidiTempo {
    std::int64_t tick = 0;
    std::uint32_t usPerQuarter = 500000;

    double Bpm() const { return 60000000.0 / usPerQuarter; }
};

class MidiTempoMap {
public:
    static constexpr std::uint32_t DefaultUsPerQuarter = 500000;  // 120 bpm

    MidiTempoMap() : MidiTempoMap(480, {}) {}
    // Changes may come in any order; for several at one tick the last one
    // given wins. Changes of 0 µs per quarter are dropped since they would
    // stop time.
    MidiTempoMap(int ticksPerQuarter, std::vector<MidiTempo> changes);

    int Division() const { return division; }
    // Sorted by tick, one per tick.
    const std::vector<MidiTempo>& Changes() const { return changes; }
    // 60e6 / the first change's tempo; 120 when there is none.
    double FirstBpm() const;
    // Ticks before 0 read as 0; results past the int64 range saturate.
    std::int64_t TicksToMicroseconds(std::int64_t tick) const;

private:
    struct Segment {
        std::int64_t tick = 0;
        std::uint32_t usPerQuarter = DefaultUsPerQuarter;
        std::int64_t startUs = 0;
        std::int64_t startRemainder = 0;  // in 1/division µs, below division
    };

    int division = 480;
    std::vector<MidiTempo> changes;
    std::vector<Segment> segments;
};

}  // namespace engine
