#pragma once
// A Standard MIDI File read into tracks of paired notes and one tempo map.
//
// Read: formats 0 and 1 with a ticks-per-quarter division. Rejected with an
// error: format 2 (its tracks are separate songs with separate tempo maps,
// which no content of ours uses) and SMPTE divisions (frame-based time that
// our charts never carry). Unknown chunk types are skipped.
#include "platform/media/MidiTempoMap.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct MidiNote {
    int track = 0;  // position among the file's track chunks
    int channel = 0;
    int key = 0;  // note number 0-127
    int velocity = 0;
    std::int64_t startTick = 0;
    std::int64_t lengthTicks = 0;
    std::int64_t startUs = 0;
    std::int64_t lengthUs = 0;

    std::string Name() const;  // "C4" for key 60
};

struct MidiTrack {
    int index = 0;       // position among the file's track chunks
    int chunkIndex = 0;  // position among all chunks after the header, unknown ones counted
    std::string name;    // first track-name event, raw bytes
    std::int64_t endTick = 0;
    std::vector<MidiNote> notes;  // in start order
};

struct MidiParseResult;

struct MidiFile {
    static constexpr std::size_t MaxBytes = 64u << 20;
    static constexpr std::size_t MaxNotes = 1000000;

    int format = 1;
    int division = 480;  // ticks per quarter note
    std::vector<MidiTrack> tracks;
    MidiTempoMap tempoMap;

    // Never throws; a broken file gives an error text and no file.
    static MidiParseResult Parse(std::span<const std::uint8_t> bytes);

    double FirstTempoBpm() const { return tempoMap.FirstBpm(); }
    std::int64_t TicksToMicroseconds(std::int64_t tick) const { return tempoMap.TicksToMicroseconds(tick); }
    // Time of the latest track end.
    std::int64_t DurationUs() const;
    std::size_t NoteCount() const;
};

struct MidiParseResult {
    std::optional<MidiFile> file;
    std::string error;

    bool Ok() const { return file.has_value(); }
};

}  // namespace engine
