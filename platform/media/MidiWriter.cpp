/*
 * Stores notes and tempos as ready MIDI bytes with absolute ticks, then turns them into a file on
 * request. Events may be added in any order and their tracks come into being as they are named.
 * TrackChunk sorts the events and replaces absolute ticks with the distance from the event before;
 * Build puts the header in front and decides whether the tracks share one chunk.
 */
#include "platform/media/MidiWriter.h"

#include <algorithm>

namespace engine {
namespace {

void PutU16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    PutU16(out, value >> 16);
    PutU16(out, value & 0xFFFFu);
}

// Values past 28 bits cannot be written; they are clamped to the largest.
void PutVlq(std::vector<std::uint8_t>& out, std::int64_t value) {
    // Seven bits go in each byte, high group first, with the top bit set on every byte but the
    // last. 480 splits into 0x60 and 3 and is written 83 60. The clamp to 28 bits is what keeps
    // four groups enough.
    auto v = static_cast<std::uint32_t>(std::clamp<std::int64_t>(value, 0, 0x0FFFFFFF));
    std::uint8_t groups[4];
    int count = 0;
    do {
        groups[count++] = v & 0x7Fu;
        v >>= 7;
    } while (v != 0);
    while (count > 1) out.push_back(static_cast<std::uint8_t>(groups[--count] | 0x80u));
    out.push_back(groups[0]);
}

std::uint8_t Data(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 127)); }

}  // namespace

MidiWriter::MidiWriter(MidiWriterOptions options) : options(options) {}

int MidiWriter::AddTrack(const std::string& name) {
    tracks.push_back({name, 0, {}});
    return static_cast<int>(tracks.size()) - 1;
}

// Creates the tracks up to the index, so the index must not be negative; callers clamp it first.
// The reference holds only until another track is added, since the vector may move.
MidiWriter::Track& MidiWriter::TrackAt(int index) {
    while (static_cast<int>(tracks.size()) <= index) AddTrack();
    return tracks[static_cast<std::size_t>(index)];
}

void MidiWriter::AddEvent(int track, Event event) {
    Track& target = TrackAt(std::max(track, 0));
    event.tick = std::max<std::int64_t>(event.tick, 0);
    // The end never falls before an event, which keeps the last delta in TrackChunk from going
    // negative.
    target.endTick = std::max(target.endTick, event.tick);
    target.events.push_back(std::move(event));
}

// The tempo takes three bytes, high byte first: 500000 is written 07 A1 20.
void MidiWriter::AddTempo(std::int64_t tick, std::uint32_t usPerQuarter, int track) {
    AddEvent(track, {tick, 0,
                     {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(usPerQuarter >> 16),
                      static_cast<std::uint8_t>(usPerQuarter >> 8), static_cast<std::uint8_t>(usPerQuarter)}});
}

void MidiWriter::AddNote(int track, int channel, int key, int velocity, std::int64_t startTick,
                         std::int64_t lengthTicks) {
    const auto ch = static_cast<std::uint8_t>(std::clamp(channel, 0, 15));
    const std::vector<std::uint8_t> off = options.zeroVelocityOff
                                              ? std::vector<std::uint8_t>{static_cast<std::uint8_t>(0x90 | ch), Data(key), 0}
                                              : std::vector<std::uint8_t>{static_cast<std::uint8_t>(0x80 | ch), Data(key), 64};
    // A Note On of velocity 0 means Note Off to a reader, so the velocity is raised to at least 1.
    // Order 2 against the Note Off's 1 lets a key that is struck again at the tick where it ends
    // be released first.
    AddEvent(track, {startTick, 2, {static_cast<std::uint8_t>(0x90 | ch), Data(key), Data(std::max(velocity, 1))}});
    AddEvent(track, {startTick + std::max<std::int64_t>(lengthTicks, 0), 1, off});
}

void MidiWriter::SetTrackEnd(int track, std::int64_t tick) {
    Track& target = TrackAt(std::max(track, 0));
    // A tick before the present end changes nothing.
    target.endTick = std::max(target.endTick, tick);
}

std::vector<std::uint8_t> MidiWriter::TrackChunk(const std::vector<const Track*>& parts) const {
    std::vector<const Event*> events;
    std::int64_t endTick = 0;
    std::vector<std::uint8_t> body;
    for (const Track* part : parts) {
        endTick = std::max(endTick, part->endTick);
        for (const Event& event : part->events) events.push_back(&event);
        if (part->name.empty()) continue;
        // Names go in ahead of the sorted events, at delta 0, so they don't disturb the running
        // tick below.
        body.insert(body.end(), {0x00, 0xFF, 0x03});
        PutVlq(body, static_cast<std::int64_t>(part->name.size()));
        body.insert(body.end(), part->name.begin(), part->name.end());
    }
    // Stable, so events equal in tick and order stay as they were added, track by track when
    // several are merged.
    std::stable_sort(events.begin(), events.end(), [](const Event* a, const Event* b) {
        return a->tick != b->tick ? a->tick < b->tick : a->order < b->order;
    });

    std::int64_t tick = 0;
    std::uint8_t runningStatus = 0;
    for (const Event* event : events) {
        PutVlq(body, event->tick - tick);
        tick = event->tick;
        const bool channelEvent = event->bytes[0] < 0xF0;
        // After 90 3C 64, a second 90 40 64 shrinks to 40 64. With zeroVelocityOff the note ends
        // share the status 0x90 too, so more bytes can be left out.
        const bool skipStatus = options.runningStatus && channelEvent && event->bytes[0] == runningStatus;
        body.insert(body.end(), event->bytes.begin() + (skipStatus ? 1 : 0), event->bytes.end());
        // Strict readers drop running status after meta events, so restate it.
        runningStatus = channelEvent ? event->bytes[0] : 0;
    }
    PutVlq(body, endTick - tick);
    body.insert(body.end(), {0xFF, 0x2F, 0x00});

    std::vector<std::uint8_t> chunk = {'M', 'T', 'r', 'k'};
    // The chunk states its length before its content, so the body has to be complete by now.
    PutU32(chunk, static_cast<std::uint32_t>(body.size()));
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
}

std::vector<std::uint8_t> MidiWriter::Build() const {
    std::vector<const Track*> all;
    for (const Track& track : tracks) all.push_back(&track);
    // A writer without tracks still yields one chunk, holding just the end-of-track event. The
    // object must live as long as the pointers in `all`.
    const Track empty;
    if (all.empty()) all.push_back(&empty);

    std::vector<std::vector<const Track*>> chunks;
    if (options.format == 0) chunks.push_back(all);
    else for (const Track* track : all) chunks.push_back({track});

    std::vector<std::uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
    PutU16(out, options.format == 0 ? 0 : 1);
    PutU16(out, static_cast<std::uint32_t>(chunks.size()));
    // The upper limit keeps the top bit clear; set, it would mark the division as SMPTE time
    // instead of ticks per quarter.
    PutU16(out, static_cast<std::uint32_t>(std::clamp(options.division, 1, 0x7FFF)));
    for (const auto& parts : chunks) {
        const std::vector<std::uint8_t> chunk = TrackChunk(parts);
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

}  // namespace engine
