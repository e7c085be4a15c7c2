#pragma once
// Byte-level helpers for writing Standard MIDI Files by hand in tests, so that
// reader tests do not depend on the MidiWriter they would otherwise share
// mistakes with. Event bytes stay literal in the tests; only chunk framing is
// done here.
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace smf {

using Bytes = std::vector<std::uint8_t>;

inline void PutU32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

inline Bytes Chunk(std::string_view type, const Bytes& body) {
    Bytes out(type.begin(), type.end());
    PutU32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

inline Bytes Header(std::uint16_t format, std::uint16_t tracks, std::uint16_t division) {
    return Chunk("MThd", {static_cast<std::uint8_t>(format >> 8), static_cast<std::uint8_t>(format),
                          static_cast<std::uint8_t>(tracks >> 8), static_cast<std::uint8_t>(tracks),
                          static_cast<std::uint8_t>(division >> 8), static_cast<std::uint8_t>(division)});
}

inline Bytes Track(const Bytes& events) { return Chunk("MTrk", events); }

// A delta time as a variable-length quantity.
inline Bytes Vlq(std::uint32_t v) {
    Bytes groups;
    do {
        groups.insert(groups.begin(), static_cast<std::uint8_t>((v & 0x7F) | (groups.empty() ? 0 : 0x80)));
        v >>= 7;
    } while (v != 0);
    return groups;
}

// Meta tempo event body (status onwards), microseconds per quarter note.
inline Bytes Tempo(std::uint32_t us) {
    return {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(us >> 16), static_cast<std::uint8_t>(us >> 8),
            static_cast<std::uint8_t>(us)};
}

inline const Bytes kEndOfTrack = {0x00, 0xFF, 0x2F, 0x00};

}  // namespace smf
