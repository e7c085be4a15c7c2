/*
 * Turns a composed song into the bytes of a format 1 MIDI file. Build fixes one end tick for all
 * tracks, makes a tempo track and one track per voice, and joins the chunks behind the header.
 * Track makers list events at absolute ticks; Serialise sorts them and writes the gaps between
 * them.
 */
#pragma once
// The full arrangement as a Standard MIDI File for the synthesiser: one
// track per voice with its instrument, which the note files do not need.
#include "tools/content/SongModel.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace content {

class RenderMidi {
public:
    static std::vector<std::uint8_t> Build(const Song& song, double tailSeconds) {
        // The tail comes in seconds, so it goes through the tempo: 2 s at 120 bpm is 4 beats, or
        // 1920 ticks.
        const std::int64_t endTick =
            std::int64_t{song.steps} * 120 + static_cast<std::int64_t>(tailSeconds * song.bpm / 60.0 * 480.0);
        std::vector<std::vector<std::uint8_t>> chunks;
        // Format 1 keeps the tempo map in the first track, so this chunk goes ahead of the voices.
        chunks.push_back(TempoTrack(song, endTick));
        for (const Voice& voice : song.voices) chunks.push_back(VoiceTrack(voice, endTick));
        std::vector<std::uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
        Put16(out, static_cast<int>(chunks.size()));
        Put16(out, 480);
        for (const auto& chunk : chunks) {
            out.insert(out.end(), {'M', 'T', 'r', 'k'});
            Put32(out, static_cast<std::uint32_t>(chunk.size()));
            out.insert(out.end(), chunk.begin(), chunk.end());
        }
        return out;
    }

private:
    struct Event {
        std::int64_t tick;
        // Setup is 0, note-off 1, note-on 2. With the on first, the off of an earlier note on the
        // same key would cut the new one short at once.
        int order;  // offs before ons at one tick
        std::vector<std::uint8_t> bytes;
    };

    static void Put16(std::vector<std::uint8_t>& out, int v) {
        out.push_back(static_cast<std::uint8_t>(v >> 8));
        out.push_back(static_cast<std::uint8_t>(v));
    }
    static void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
    // Seven bits a byte, high group first, top bit set on all but the last: 1920 splits into 15
    // and 0 and becomes 8f 00. Zero still gives one byte. The value must not be negative, which
    // the sorted order ensures.
    static void PutVarLen(std::vector<std::uint8_t>& out, std::int64_t value) {
        std::uint8_t bytes[5];
        int count = 0;
        auto v = static_cast<std::uint64_t>(value);
        do {
            bytes[count++] = static_cast<std::uint8_t>(v & 0x7f);
            v >>= 7;
        } while (v != 0 && count < 5);
        for (int i = count - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(bytes[i] | (i > 0 ? 0x80 : 0)));
    }

    static std::vector<std::uint8_t> Serialise(std::vector<Event> events, std::int64_t endTick) {
        // Stable, so the track name stays ahead of the program change added after it with the same
        // tick and order.
        std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
            return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
        });
        std::vector<std::uint8_t> out;
        std::int64_t now = 0;
        for (const Event& e : events) {
            PutVarLen(out, e.tick - now);
            now = e.tick;
            out.insert(out.end(), e.bytes.begin(), e.bytes.end());
        }
        // Keeps the track open to the common end; when the last event lies beyond it, the end mark
        // follows with no gap.
        PutVarLen(out, std::max<std::int64_t>(0, endTick - now));
        out.insert(out.end(), {0xff, 0x2f, 0x00});
        return out;
    }

    static std::vector<std::uint8_t> TempoTrack(const Song& song, std::int64_t endTick) {
        const std::uint32_t us = song.UsPerQuarter();
        // Microseconds per quarter in three bytes, high byte first: 120 bpm is 500000, or 07 a1
        // 20.
        Event tempo{0, 0, {0xff, 0x51, 0x03, static_cast<std::uint8_t>(us >> 16), static_cast<std::uint8_t>(us >> 8),
                           static_cast<std::uint8_t>(us)}};
        return Serialise({tempo}, endTick);
    }

    static std::vector<std::uint8_t> VoiceTrack(const Voice& voice, std::int64_t endTick) {
        std::vector<Event> events;
        // The length is one plain byte, so a name must stay within 127 bytes.
        std::vector<std::uint8_t> name = {0xff, 0x03, static_cast<std::uint8_t>(voice.name.size())};
        name.insert(name.end(), voice.name.begin(), voice.name.end());
        events.push_back({0, 0, name});
        const auto channel = static_cast<std::uint8_t>(voice.channel & 0x0f);
        events.push_back({0, 0, {static_cast<std::uint8_t>(0xc0 | channel), static_cast<std::uint8_t>(voice.program)}});
        for (const SongNote& note : voice.notes) {
            const std::int64_t on = std::int64_t{note.step} * 120;
            // Ending exactly where the next note starts keeps the release
            // click of a hard-edged wave on that note's onset; a voice with a
            // rest gap ends early enough that its sustain (and any swell in
            // the instrument's sample) dies away before the next note.
            const std::int64_t full = std::int64_t{note.lengthSteps} * 120;
            // With a gap of 60, a four-step note sounds for 420 of its 480 ticks and a one-step
            // note for 60 of 120. The floor of half the length stops a long gap from swallowing a
            // short note.
            const std::int64_t off = on + std::max<std::int64_t>(full / 2, full - voice.restGapTicks);
            const auto key = static_cast<std::uint8_t>(note.key);
            events.push_back({on, 2, {static_cast<std::uint8_t>(0x90 | channel), key, static_cast<std::uint8_t>(note.velocity)}});
            events.push_back({off, 1, {static_cast<std::uint8_t>(0x80 | channel), key, 0}});
        }
        return Serialise(std::move(events), endTick);
    }
};

}  // namespace content
