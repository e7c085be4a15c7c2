#pragma once
// Bounds-checked big-endian cursor over a MIDI file's bytes. Every read
// answers false instead of stepping past the end, so the parser never has to
// trust a length it found in the file.
#include <cstddef>
#include <cstdint>
#include <span>

namespace engine {

class MidiByteReader {
public:
    explicit MidiByteReader(std::span<const std::uint8_t> bytes) : bytes(bytes) {}

    bool AtEnd() const { return position >= bytes.size(); }
    std::size_t Remaining() const { return bytes.size() - position; }
    std::size_t Position() const { return position; }

    bool ReadU8(std::uint8_t& out) {
        if (AtEnd()) return false;
        out = bytes[position++];
        return true;
    }

    bool PeekU8(std::uint8_t& out) const {
        if (AtEnd()) return false;
        out = bytes[position];
        return true;
    }

    bool ReadU16(std::uint16_t& out) {
        if (Remaining() < 2) return false;
        out = static_cast<std::uint16_t>((bytes[position] << 8) | bytes[position + 1]);
        position += 2;
        return true;
    }

    bool ReadU32(std::uint32_t& out) {
        if (Remaining() < 4) return false;
        out = 0;
        for (int i = 0; i < 4; ++i) out = (out << 8) | bytes[position++];
        return true;
    }

    // Variable-length quantity: 7 bits a byte, at most 4 bytes (28 bits).
    enum class VlqResult { Ok, Truncated, TooLong };
    VlqResult ReadVlq(std::uint32_t& out) {
        out = 0;
        for (int i = 0; i < 4; ++i) {
            std::uint8_t b = 0;
            if (!ReadU8(b)) return VlqResult::Truncated;
            out = (out << 7) | (b & 0x7Fu);
            if ((b & 0x80u) == 0) return VlqResult::Ok;
        }
        return VlqResult::TooLong;
    }

    bool Skip(std::size_t count) {
        if (Remaining() < count) return false;
        position += count;
        return true;
    }

    // Hands out the next `count` bytes as their own span and steps over them.
    bool Take(std::size_t count, std::span<const std::uint8_t>& out) {
        if (Remaining() < count) return false;
        out = bytes.subspan(position, count);
        position += count;
        return true;
    }

private:
    std::span<const std::uint8_t> bytes;
    std::size_t position = 0;
};

}  // namespace engine
