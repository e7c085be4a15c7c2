#pragma once
// Builds a Standard MIDI File from tracks of notes and tempo changes: for the
// content tools and for tests that want a file of a known shape.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct MidiWriterOptions {
    int format = 1;              // 1: one chunk per track; 0: everything merged into one chunk
    int division = 480;          // ticks per quarter note, 1-32767
    bool runningStatus = false;  // omit repeated status bytes
    bool zeroVelocityOff = false;  // end notes with Note On velocity 0 instead of Note Off
};

class MidiWriter {
public:
    explicit MidiWriter(MidiWriterOptions options = {});

    // Returns the new track's index. Track 0 is made on demand for tempos.
    int AddTrack(const std::string& name = "");
    void AddTempo(std::int64_t tick, std::uint32_t usPerQuarter, int track = 0);
    void AddNote(int track, int channel, int key, int velocity, std::int64_t startTick, std::int64_t lengthTicks);
    // Moves a track's end-of-track event later than its last note.
    void SetTrackEnd(int track, std::int64_t tick);

    std::vector<std::uint8_t> Build() const;

private:
    struct Event {
        std::int64_t tick = 0;
        int order = 0;  // tempo, then Note Offs, then Note Ons at one tick
        std::vector<std::uint8_t> bytes;  // status first
    };
    struct Track {
        std::string name;
        std::int64_t endTick = 0;
        std::vector<Event> events;
    };

    Track& TrackAt(int index);
    void AddEvent(int track, Event event);
    std::vector<std::uint8_t> TrackChunk(const std::vector<const Track*>& parts) const;

    MidiWriterOptions options;
    std::vector<Track> tracks;
};

}  // namespace engine
