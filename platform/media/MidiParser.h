#pragma once
// The work behind MidiFile::Parse: one pass over the chunks, notes paired per
// channel and key first in first out, then every time filled in from the
// tempo map merged over all tracks.
#include "platform/media/MidiByteReader.h"
#include "platform/media/MidiFile.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

class MidiParser {
public:
    explicit MidiParser(std::span<const std::uint8_t> bytes);

    MidiParseResult Run();

private:
    // Note Ons still waiting for their Note Off, oldest first.
    struct OpenNotes {
        std::vector<std::uint32_t> queue;
        std::size_t head = 0;
    };

    struct TrackCursor {
        MidiByteReader reader;
        MidiTrack& track;
        std::int64_t tick = 0;
        std::uint8_t runningStatus = 0;
        bool ended = false;
    };

    bool Fail(const std::string& text);
    bool ReadHeader(std::uint16_t& trackCount);
    bool ReadChunks(std::uint16_t trackCount);
    bool ReadTrack(std::span<const std::uint8_t> body, MidiTrack& track);
    bool ReadEvent(TrackCursor& cursor);
    bool ReadMeta(TrackCursor& cursor);
    bool ReadSysex(TrackCursor& cursor);
    bool ReadChannelEvent(TrackCursor& cursor, std::uint8_t status);
    bool NoteOn(TrackCursor& cursor, int channel, int key, int velocity);
    void NoteOff(TrackCursor& cursor, int channel, int key);
    void CloseOpenNotes(MidiTrack& track);
    void ApplyTempoMap();

    std::span<const std::uint8_t> bytes;
    MidiFile file;
    std::vector<MidiTempo> tempoChanges;
    std::vector<OpenNotes> open;
    std::vector<std::uint16_t> touchedSlots;
    std::size_t noteCount = 0;
    int currentTrack = -1;
    std::size_t chunkOffset = 0;
    std::string error;
};

}  // namespace engine
