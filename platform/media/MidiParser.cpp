/*
 * Reads a Standard MIDI File in two stages: header and chunks become tracks with times in ticks,
 * then ApplyTempoMap adds the microseconds. The second stage has to wait for the last track,
 * because tempo events from all tracks collect in one list. A failing step stores its text through
 * Fail and returns false, which travels up to Run. The note-pairing slots in `open` are reused
 * from track to track, so CloseOpenNotes must empty them after each one.
 */
#include "platform/media/MidiParser.h"

#include "platform/engine/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace engine {
namespace {

constexpr int kChannels = 16;
constexpr int kKeys = 128;

bool ChunkTypeIs(std::span<const std::uint8_t> type, std::string_view expected) {
    return std::equal(type.begin(), type.end(), expected.begin(), expected.end());
}

// Serves error texts; an unprintable type appears as eight hex digits. The span must hold four
// bytes.
std::string ChunkTypeText(std::span<const std::uint8_t> type) {
    const bool printable = std::all_of(type.begin(), type.end(), [](std::uint8_t c) { return std::isprint(c) != 0; });
    if (printable) return std::string(type.begin(), type.end());
    return fmt::format("{:02X}{:02X}{:02X}{:02X}", type[0], type[1], type[2], type[3]);
}

// Program change and channel pressure carry one data byte, the rest two.
int ChannelDataLength(std::uint8_t status) {
    const std::uint8_t kind = status & 0xF0u;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

}  // namespace

// One slot per channel and key, 16 * 128 = 2048, found at channel * 128 + key.
MidiParser::MidiParser(std::span<const std::uint8_t> bytes) : bytes(bytes), open(kChannels * kKeys) {}

MidiParseResult MidiParser::Run() {
    std::uint16_t trackCount = 0;
    // The order matters: ReadChunks starts at the chunkOffset that ReadHeader leaves behind.
    const bool ok = ReadHeader(trackCount) && ReadChunks(trackCount);
    if (!ok) {
        Log::Warning("MidiFile", error);
        return {std::nullopt, error};
    }
    ApplyTempoMap();
    // Moves the result out, and ApplyTempoMap has already moved the tempo list, so a parser is
    // good for one Run.
    return {std::move(file), ""};
}

// Returns false so that callers can fail in one statement. A negative currentTrack means no track
// is being read, and the text then goes without a track position.
bool MidiParser::Fail(const std::string& text) {
    if (currentTrack < 0) error = text;
    else error = fmt::format("track {} (chunk at byte {}): {}", currentTrack, chunkOffset, text);
    return false;
}

bool MidiParser::ReadHeader(std::uint16_t& trackCount) {
    if (bytes.size() > MidiFile::MaxBytes) {
        return Fail(fmt::format("file of {} bytes is over the {} byte limit", bytes.size(), MidiFile::MaxBytes));
    }
    MidiByteReader reader(bytes);
    std::span<const std::uint8_t> type;
    std::uint32_t length = 0;
    if (!reader.Take(4, type) || !ChunkTypeIs(type, "MThd")) return Fail("not a MIDI file: no MThd header");
    // The minimum of 6 also keeps `length - 6` further down from wrapping.
    if (!reader.ReadU32(length) || length < 6) return Fail("MThd header is shorter than 6 bytes");

    std::uint16_t format = 0;
    std::uint16_t division = 0;
    if (!reader.ReadU16(format) || !reader.ReadU16(trackCount) || !reader.ReadU16(division)) {
        return Fail("file ends inside the MThd header");
    }
    if (format > 1) return Fail(fmt::format("format {} is not supported (only 0 and 1)", format));
    if (division & 0x8000u) return Fail("SMPTE time division is not supported");
    if (division == 0) return Fail("division of 0 ticks per quarter note");
    if (trackCount == 0) return Fail("header announces no tracks");
    if (format == 0 && trackCount != 1) return Fail(fmt::format("format 0 file announces {} tracks", trackCount));
    // A longer header is accepted and its extra bytes are passed over: a length of 8 skips 2.
    if (!reader.Skip(length - 6)) return Fail("MThd header runs past the end of the file");

    file.format = format;
    file.division = division;
    chunkOffset = reader.Position();
    return true;
}

bool MidiParser::ReadChunks(std::uint16_t trackCount) {
    MidiByteReader reader(bytes.subspan(chunkOffset));
    // Kept apart because chunkOffset is overwritten for each track, while reader positions stay
    // relative to this start.
    const std::size_t base = chunkOffset;
    // Every track chunk takes at least 8 bytes, so a lying count reserves little.
    file.tracks.reserve(std::min<std::size_t>(trackCount, reader.Remaining() / 8));
    // Bytes after the last announced track are ignored: some writers pad files.
    for (int chunkIndex = 0; file.tracks.size() < trackCount; ++chunkIndex) {
        std::span<const std::uint8_t> type;
        std::uint32_t length = 0;
        std::span<const std::uint8_t> body;
        if (!reader.Take(4, type) || !reader.ReadU32(length)) {
            return Fail(fmt::format("file ends after {} of {} tracks", file.tracks.size(), trackCount));
        }
        if (!reader.Take(length, body)) {
            // A failed Take does not move the reader, which still stands right behind the 8-byte
            // chunk header; going back 8 gives the chunk's start.
            return Fail(fmt::format("chunk '{}' of {} bytes at byte {} runs past the end of the file",
                                    ChunkTypeText(type), length, base + reader.Position() - 8));
        }
        // An unknown chunk raises chunkIndex but does not count towards the announced tracks.
        if (!ChunkTypeIs(type, "MTrk")) continue;

        MidiTrack& track = file.tracks.emplace_back();
        track.index = static_cast<int>(file.tracks.size()) - 1;
        track.chunkIndex = chunkIndex;
        currentTrack = track.index;
        // The body has been taken by now, so its length comes off too: base 14, a body of 20 and
        // position 28 give 14 + 28 - 20 - 8 = 14.
        chunkOffset = base + reader.Position() - length - 8;
        if (!ReadTrack(body, track)) return false;
        currentTrack = -1;
    }
    return true;
}

bool MidiParser::ReadTrack(std::span<const std::uint8_t> body, MidiTrack& track) {
    // Tick and running status live in the cursor, so neither carries over into the next track.
    TrackCursor cursor{MidiByteReader(body), track};
    // A track without an end-of-track event ends with its last event.
    while (!cursor.ended && !cursor.reader.AtEnd()) {
        if (!ReadEvent(cursor)) return false;
    }
    // Must be set before CloseOpenNotes, which measures the unfinished notes against it.
    track.endTick = cursor.tick;
    CloseOpenNotes(track);
    return true;
}

bool MidiParser::ReadEvent(TrackCursor& cursor) {
    std::uint32_t delta = 0;
    const auto vlq = cursor.reader.ReadVlq(delta);
    if (vlq == MidiByteReader::VlqResult::TooLong) return Fail("delta time longer than 4 bytes");
    if (vlq == MidiByteReader::VlqResult::Truncated) return Fail("track ends inside a delta time");
    cursor.tick += delta;

    std::uint8_t status = 0;
    // Only peeks, because under running status this byte is already the first data byte and has to
    // stay for ReadChannelEvent. After 90 3C 40, the bytes 00 3E 40 are delta 0 and another Note
    // On, for key 0x3E.
    if (!cursor.reader.PeekU8(status)) return Fail("track ends after a delta time");
    if (status & 0x80u) {
        cursor.reader.Skip(1);
    } else if (cursor.runningStatus != 0) {
        status = cursor.runningStatus;
    } else {
        return Fail(fmt::format("data byte 0x{:02X} with no running status", status));
    }

    // Everything from 0xF0 up is dealt with before runningStatus is stored, so that field takes on
    // channel statuses only.
    if (status == 0xFF) return ReadMeta(cursor);
    if (status == 0xF0 || status == 0xF7) return ReadSysex(cursor);
    if (status >= 0xF0) return Fail(fmt::format("status 0x{:02X} does not belong in a file", status));
    // Meta and sysex events keep the running status: some writers rely on it.
    cursor.runningStatus = status;
    return ReadChannelEvent(cursor, status);
}

bool MidiParser::ReadMeta(TrackCursor& cursor) {
    std::uint8_t type = 0;
    std::uint32_t length = 0;
    std::span<const std::uint8_t> data;
    if (!cursor.reader.ReadU8(type)) return Fail("track ends inside a meta event");
    // The payload is taken before the type is looked at, so unhandled types are skipped and the
    // cursor lands on the next event.
    if (cursor.reader.ReadVlq(length) != MidiByteReader::VlqResult::Ok || !cursor.reader.Take(length, data)) {
        return Fail(fmt::format("meta event 0x{:02X} runs past the end of its track", type));
    }

    if (type == 0x2F) {
        // Stops the loop in ReadTrack; bytes left in the chunk after this event are ignored.
        cursor.ended = true;
    } else if (type == 0x03 && cursor.track.name.empty()) {
        cursor.track.name.assign(data.begin(), data.end());
    } else if (type == 0x51) {
        if (length != 3) return Fail(fmt::format("tempo event of {} bytes, not 3", length));
        // Big-endian: 07 A1 20 is 500000 microseconds per quarter, or 120 bpm.
        const std::uint32_t usPerQuarter = (data[0] << 16) | (data[1] << 8) | data[2];
        if (usPerQuarter == 0) return Fail("tempo event of 0 microseconds per quarter note");
        // Ticks never fall within one track, but when several tracks carry tempo events the list
        // as a whole may be out of order.
        tempoChanges.push_back({cursor.tick, usPerQuarter});
    }
    return true;
}

bool MidiParser::ReadSysex(TrackCursor& cursor) {
    std::uint32_t length = 0;
    if (cursor.reader.ReadVlq(length) != MidiByteReader::VlqResult::Ok || !cursor.reader.Skip(length)) {
        return Fail("system exclusive event runs past the end of its track");
    }
    return true;
}

bool MidiParser::ReadChannelEvent(TrackCursor& cursor, std::uint8_t status) {
    std::uint8_t data[2] = {0, 0};
    const int length = ChannelDataLength(status);
    for (int i = 0; i < length; ++i) {
        if (!cursor.reader.ReadU8(data[i])) return Fail("track ends inside a channel event");
        // A set top bit marks a status byte, so the event was cut short or the stream is out of
        // step.
        if (data[i] & 0x80u) return Fail(fmt::format("status byte 0x{:02X} where a data byte belongs", data[i]));
    }

    const std::uint8_t kind = status & 0xF0u;
    const int channel = status & 0x0F;
    // A Note On with velocity 0 counts as a Note Off. Other channel events have their bytes
    // checked and are then dropped.
    if (kind == 0x90 && data[1] > 0) return NoteOn(cursor, channel, data[0], data[1]);
    if (kind == 0x90 || kind == 0x80) NoteOff(cursor, channel, data[0]);
    return true;
}

bool MidiParser::NoteOn(TrackCursor& cursor, int channel, int key, int velocity) {
    // The limit covers the whole file, as noteCount is not reset between tracks.
    if (noteCount >= MidiFile::MaxNotes) return Fail(fmt::format("more than {} notes", MidiFile::MaxNotes));
    ++noteCount;
    const auto slot = static_cast<std::uint16_t>(channel * kKeys + key);
    OpenNotes& waiting = open[slot];
    // NoteOff only advances `head`, so the queue stays non-empty until the track closes and a slot
    // is listed once per track.
    if (waiting.queue.empty()) touchedSlots.push_back(slot);
    // Stores an index, since a pointer would dangle when the notes vector grows.
    waiting.queue.push_back(static_cast<std::uint32_t>(cursor.track.notes.size()));

    MidiNote& note = cursor.track.notes.emplace_back();
    note.track = cursor.track.index;
    note.channel = channel;
    note.key = key;
    note.velocity = velocity;
    note.startTick = cursor.tick;
    return true;
}

// Pairs first in, first out. Two Note Ons of one key at ticks 0 and 10 with Note Offs at 20 and 30
// both get length 20.
void MidiParser::NoteOff(TrackCursor& cursor, int channel, int key) {
    OpenNotes& waiting = open[channel * kKeys + key];
    if (waiting.head >= waiting.queue.size()) return;  // a stray Note Off closes nothing
    MidiNote& note = cursor.track.notes[waiting.queue[waiting.head++]];
    note.lengthTicks = cursor.tick - note.startTick;
}

// Notes still sounding are stretched to the track's end: start 100 and end 480 give 380 ticks.
// Visiting only the touched slots spares a pass over all 2048 for each track.
void MidiParser::CloseOpenNotes(MidiTrack& track) {
    for (const std::uint16_t slot : touchedSlots) {
        OpenNotes& waiting = open[slot];
        for (std::size_t i = waiting.head; i < waiting.queue.size(); ++i) {
            MidiNote& note = track.notes[waiting.queue[i]];
            note.lengthTicks = track.endTick - note.startTick;
        }
        waiting.queue.clear();
        waiting.head = 0;
    }
    touchedSlots.clear();
}

void MidiParser::ApplyTempoMap() {
    file.tempoMap = MidiTempoMap(file.division, std::move(tempoChanges));
    for (MidiTrack& track : file.tracks) {
        for (MidiNote& note : track.notes) {
            note.startUs = file.tempoMap.TicksToMicroseconds(note.startTick);
            // Converts both ends and subtracts, because a tempo change inside the note means its
            // ticks do not all last equally long.
            note.lengthUs = file.tempoMap.TicksToMicroseconds(note.startTick + note.lengthTicks) - note.startUs;
        }
    }
}

}  // namespace engine
