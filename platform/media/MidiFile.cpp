/*
 * Wraps MidiParser so that a standard exception becomes an error result, and answers whole-file
 * questions from the parsed tracks. Duration and note count are worked out anew on each call, so
 * they follow changes to `tracks`.
 */
#include "platform/media/MidiFile.h"

#include "platform/engine/Log.h"
#include "platform/media/MidiNoteName.h"
#include "platform/media/MidiParser.h"

#include <algorithm>
#include <exception>

namespace engine {

std::string MidiNote::Name() const { return MidiNoteName(key); }

MidiParseResult MidiFile::Parse(std::span<const std::uint8_t> bytes) {
    // The size caps keep allocations small; this only guards the promise
    // that nothing escapes to the caller.
    try {
        return MidiParser(bytes).Run();
    } catch (const std::exception& e) {
        const std::string error = std::string("MIDI reader failed: ") + e.what();
        Log::Warning("MidiFile", error);
        return {std::nullopt, error};
    }
}

// Tracks share one tempo map, so the largest tick is found first and converted once. Without
// tracks it converts tick 0.
std::int64_t MidiFile::DurationUs() const {
    std::int64_t endTick = 0;
    for (const MidiTrack& track : tracks) endTick = std::max(endTick, track.endTick);
    return TicksToMicroseconds(endTick);
}

std::size_t MidiFile::NoteCount() const {
    std::size_t count = 0;
    for (const MidiTrack& track : tracks) count += track.notes.size();
    return count;
}

}  // namespace engine
