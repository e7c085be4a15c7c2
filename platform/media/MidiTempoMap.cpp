/*
 * Turns tempo changes into segments that each know their exact start time, and converts a tick by
 * advancing from the segment that holds it. The constructor drops, sorts and merges the changes
 * first, because every segment's start is worked out from the one before it. The segment list
 * begins at tick 0 and is never empty, and the lookup relies on that.
 */
#include "platform/media/MidiTempoMap.h"

#include <algorithm>
#include <limits>

namespace engine {
namespace {

constexpr std::int64_t kMaxUs = std::numeric_limits<std::int64_t>::max();

struct SplitTime {
    std::int64_t us = 0;
    std::int64_t remainder = 0;
};

// Start time plus `ticks` at one tempo, kept as whole µs and a remainder so
// that the next segment continues from the exact value.
SplitTime Advance(std::int64_t startUs, std::int64_t startRemainder, std::int64_t ticks,
                  std::uint32_t usPerQuarter, int division) {
    // 128 bits because ticks times tempo can outgrow 64. At 480 ticks and 500000 µs per quarter,
    // one tick gives 1041 µs remainder 320; another from there gives 2083 remainder 160, the same
    // as two ticks at once.
    const __int128 scaled = static_cast<__int128>(ticks) * usPerQuarter + startRemainder;
    const __int128 us = static_cast<__int128>(startUs) + scaled / division;
    if (us >= kMaxUs) return {kMaxUs, 0};
    return {static_cast<std::int64_t>(us), static_cast<std::int64_t>(scaled % division)};
}

}  // namespace

MidiTempoMap::MidiTempoMap(int ticksPerQuarter, std::vector<MidiTempo> tempoChanges)
    : division(ticksPerQuarter > 0 ? ticksPerQuarter : 480) {
    std::erase_if(tempoChanges, [](const MidiTempo& t) { return t.usPerQuarter == 0; });
    std::stable_sort(tempoChanges.begin(), tempoChanges.end(),
                     [](const MidiTempo& a, const MidiTempo& b) { return a.tick < b.tick; });
    for (const MidiTempo& change : tempoChanges) {
        if (!changes.empty() && changes.back().tick == change.tick) changes.back() = change;
        else changes.push_back(change);
    }

    segments.push_back({});
    for (const MidiTempo& change : changes) {
        const Segment& last = segments.back();
        const std::int64_t tick = std::max<std::int64_t>(change.tick, 0);
        const SplitTime start = Advance(last.startUs, last.startRemainder, tick - last.tick,
                                        last.usPerQuarter, division);
        // A change at tick 0, or before it, replaces the default tempo instead of leaving a
        // segment of no length.
        if (tick == last.tick) segments.back().usPerQuarter = change.usPerQuarter;
        else segments.push_back({tick, change.usPerQuarter, start.us, start.remainder});
    }
}

double MidiTempoMap::FirstBpm() const {
    return changes.empty() ? 60000000.0 / DefaultUsPerQuarter : changes.front().Bpm();
}

std::int64_t MidiTempoMap::TicksToMicroseconds(std::int64_t tick) const {
    tick = std::max<std::int64_t>(tick, 0);
    const auto after = std::upper_bound(segments.begin(), segments.end(), tick,
                                        [](std::int64_t t, const Segment& s) { return t < s.tick; });
    // The first segment starts at 0 and the tick is not negative, so there is a segment before
    // `after`.
    const Segment& segment = *(after - 1);
    return Advance(segment.startUs, segment.startRemainder, tick - segment.tick, segment.usPerQuarter,
                   division).us;
}

}  // namespace engine
